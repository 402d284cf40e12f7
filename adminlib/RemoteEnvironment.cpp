#include "adminlib/RemoteEnvironment.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "adminlib/LastError.h"
#include "adminlib/Profiles.h"
#include "adminlib/VktRegistry.h"

namespace lw::adminlib {
namespace {

constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kEnvironmentKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// A value that refers to itself, directly or through others, would be replaced for ever; no
// real environment nests anywhere near this deep.
constexpr int kMaxReplacements = 100;

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Upper(x) == Upper(y); });
}

void ReplaceAllIgnoringCase(std::string& text, std::string_view name, std::string_view value) {
  std::size_t at = 0;
  while (at + name.size() <= text.size()) {
    if (EqualsIgnoringCase(std::string_view(text).substr(at, name.size()), name)) {
      text.replace(at, name.size(), value);
      at += value.size();
    } else {
      ++at;
    }
  }
}

bool FindValue(const std::vector<std::string>& list, std::string_view name, std::string& value) {
  for (const std::string& line : list) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos &&
        EqualsIgnoringCase(std::string_view(line).substr(0, equals), name)) {
      value = line.substr(equals + 1);
      return true;
    }
  }
  return false;
}

void RecordKeyNotOpened(const TVktRegistry& registry, std::string_view key) {
  SetLastErrorFmt("The registry key \"%s\\%s\" cannot be opened or does not exist.",
                  {registry.CurrentPath(), key});
}

bool ReadValue(TVktRegistry& registry, std::string_view name, std::string& value) {
  if (registry.ReadStringEx(name, value)) return true;
  if (!registry.ValueExists(name)) {
    SetLastErrorFmt("The Registry Value \"%s\\%s\" does not exist", {registry.CurrentPath(), name});
  }
  return false;
}

/// Reads `name`, expands it with the list so far and adds it as `variable`.
bool AddExpanded(TVktRegistry& registry, std::string_view name, std::string_view variable,
                 std::vector<std::string>& list) {
  std::string value;
  if (!ReadValue(registry, name, value) || !ExpandWithEnvironment(list, value)) return false;
  list.push_back(std::string(variable) + "=" + value);
  return true;
}

/// How an expansion with a list ended.
enum class Expansion { kDone, kUnknownName, kTooDeep };

/// Expands the trimmed text with the list, leaving the replacements made so far; records nothing.
Expansion Expand(const std::vector<std::string>& list, std::string& text) {
  text = TrimText(text);
  for (int replacements = 0;; ++replacements) {
    const std::size_t first = text.find('%');
    const std::size_t second = first == std::string::npos ? first : text.find('%', first + 1);
    if (second == std::string::npos) return Expansion::kDone;
    std::string name = text.substr(first, second - first + 1);
    std::transform(name.begin(), name.end(), name.begin(), Upper);
    std::string value;
    if (!FindValue(list, name, value)) return Expansion::kUnknownName;
    if (replacements == kMaxReplacements) return Expansion::kTooDeep;
    ReplaceAllIgnoringCase(text, name, value);
  }
}

/// The machine's variables in their order: the four that SystemRoot gives, then, unless
/// `enough` says those serve, WINDIR and COMSPEC from the Environment key. True when every
/// variable read was found.
bool ReadRemoteEnvironment(platform::Platform& p, std::string_view machine,
                           std::vector<std::string>& list,
                           const std::function<bool(const std::vector<std::string>&)>& enough) {
  list.clear();
  platform::HKey root = platform::kNoKey;
  if (platform::WinError error = OpenRemoteRootKey(p, machine, platform::kHKeyLocalMachine, root)) {
    SetLastErrorCode(error);
    return false;
  }
  // The connected root is closed however this ends, also when a read throws.
  struct CloseOnExit {
    platform::Platform& p;
    platform::HKey key;
    ~CloseOnExit() { p.registry->CloseKey(key); }
  } closeRoot{p, root};
  TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  std::string systemRoot;
  if (!registry.OpenKeyReadOnly(kVersionKey)) {
    RecordKeyNotOpened(registry, kVersionKey);
    return false;
  }
  if (!ReadValue(registry, "SystemRoot", systemRoot)) return false;
  const bool hasDrive = systemRoot.size() >= 2 && systemRoot[1] == ':';
  list.push_back("%SYSTEMROOT%=" + systemRoot);
  list.push_back("%SYSTEMDRIVE%=" + (hasDrive ? systemRoot.substr(0, 2) : std::string()));
  list.push_back("%TMP%=" + systemRoot + "\\Temp");
  list.push_back("%TEMP%=" + systemRoot + "\\Temp");
  if (enough(list)) return true;
  if (!registry.OpenKeyReadOnly("\\" + std::string(kEnvironmentKey))) {
    RecordKeyNotOpened(registry, kEnvironmentKey);
    return false;
  }
  return AddExpanded(registry, "windir", "%WINDIR%", list) &&
         AddExpanded(registry, "comspec", "%COMSPEC%", list);
}

}  // namespace

bool GetRemoteEnvironment(platform::Platform& p, std::string_view machine,
                          std::vector<std::string>& list) {
  return ReadRemoteEnvironment(p, machine, list,
                               [](const std::vector<std::string>&) { return false; });
}

bool ExpandWithEnvironment(const std::vector<std::string>& list, std::string& text) {
  switch (Expand(list, text)) {
    case Expansion::kDone:
      return true;
    case Expansion::kUnknownName:
      SetLastErrorCode(platform::kErrorNoToken);
      return false;
    case Expansion::kTooDeep:
      break;
  }
  SetLastErrorCode(kVktErrorCannotExpandVariable);
  return false;
}

bool ExpandRemoteEnvironment(platform::Platform& p, std::string_view machine, std::string& text) {
  // Stored paths mostly need only the system drive: the Environment key (an open, two reads and
  // a close) is read only for a variable that SystemRoot does not give. The expansion walks the
  // same names in the same order with either list, so it ends the same.
  const auto servesText = [&text](const std::vector<std::string>& partial) {
    std::string trial = text;
    return Expand(partial, trial) != Expansion::kUnknownName;
  };
  std::vector<std::string> list;
  return ReadRemoteEnvironment(p, machine, list, servesText) && ExpandWithEnvironment(list, text);
}

}  // namespace lw::adminlib
