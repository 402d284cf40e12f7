#include "adminlib/MachineRegistry.h"

#include <cctype>
#include <functional>

namespace lw::adminlib {
namespace {

using platform::HKey;
using platform::WinError;

// The view bits of an access mask select a different key; the other bits only grant rights.
constexpr std::uint32_t kViewBits = 0x0300;  // KEY_WOW64_64KEY | KEY_WOW64_32KEY

bool Covers(std::uint32_t granted, std::uint32_t wanted) {
  return (granted & kViewBits) == (wanted & kViewBits) && (wanted & ~kViewBits & ~granted) == 0;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

/// `base` and the components of `subKey`, in capitals: the registry ignores letter case and
/// empty components.
std::string JoinPath(const std::string& base, std::string_view subKey) {
  std::string path = base;
  std::size_t start = 0;
  while (start <= subKey.size()) {
    std::size_t end = subKey.find('\\', start);
    if (end == std::string_view::npos) end = subKey.size();
    if (end > start) {
      if (!path.empty()) path += '\\';
      path += Upper(subKey.substr(start, end - start));
    }
    start = end + 1;
  }
  return path;
}

bool IsBelow(const std::string& path, const std::string& key) {
  return path == key ||
         (path.size() > key.size() && path.starts_with(key) && path[key.size()] == '\\');
}

}  // namespace

MachineRegistry::MachineRegistry(std::shared_ptr<platform::Registry> registry, std::string machine)
    : registry_(std::move(registry)) {
  std::string_view name = machine;
  while (name.starts_with('\\'))
    name.remove_prefix(1);
  machine_ = Upper(name);
}

MachineRegistry::~MachineRegistry() {
  Close();
}

void MachineRegistry::Close() {
  for (RootState& root : roots_) {
    for (auto& [path, state] : root.keys) {
      for (const OpenedKey& opened : state.opened)
        registry_->CloseKey(opened.handle);
    }
    root.keys.clear();
    root.answers.clear();
  }
  for (RootState& root : roots_) {
    if (root.connection != platform::kNoKey) registry_->CloseKey(root.connection);
    root.connection = platform::kNoKey;
  }
  kept_.clear();
}

bool MachineRegistry::Connected(HKey root) const {
  const Root which = root == platform::kHKeyUsers ? kUsersRoot : kMachineRoot;
  return roots_[which].connection != platform::kNoKey;
}

const MachineRegistry::Place* MachineRegistry::Kept(HKey key) const {
  auto it = kept_.find(key);
  return it == kept_.end() ? nullptr : &it->second;
}

void MachineRegistry::Forget(Root root) {
  roots_[root].answers.clear();
  for (auto& [path, state] : roots_[root].keys)
    state.missing = false;
}

WinError MachineRegistry::ConnectRegistry(std::string_view machine, HKey root, HKey* result) {
  std::string_view name = machine;
  while (name.starts_with('\\'))
    name.remove_prefix(1);
  const bool kept = (root == platform::kHKeyLocalMachine || root == platform::kHKeyUsers) &&
                    !machine_.empty() && Upper(name) == machine_;
  if (!kept) return registry_->ConnectRegistry(machine, root, result);
  const Root which = root == platform::kHKeyUsers ? kUsersRoot : kMachineRoot;
  RootState& state = roots_[which];
  // A failed connection is tried again next time: the machine may have come up meanwhile.
  if (state.connection == platform::kNoKey) {
    if (WinError error = registry_->ConnectRegistry(machine, root, result)) return error;
    state.connection = *result;
    kept_[*result] = {which, {}};
  }
  *result = state.connection;
  return platform::kErrorSuccess;
}

WinError MachineRegistry::OpenKey(HKey parent, std::string_view subKey, std::uint32_t access,
                                  HKey* result) {
  const Place* place = Kept(parent);
  if (!place) return registry_->OpenKey(parent, subKey, access, result);
  const Root root = place->root;
  const std::string path = JoinPath(place->path, subKey);
  KeyState& state = roots_[root].keys[path];
  for (const OpenedKey& opened : state.opened) {
    if (Covers(opened.access, access)) {
      *result = opened.handle;
      return platform::kErrorSuccess;
    }
  }
  if (state.missing) {
    *result = platform::kNoKey;
    return platform::kErrorFileNotFound;
  }
  const WinError error = registry_->OpenKey(parent, subKey, access, result);
  if (error == platform::kErrorSuccess) {
    state.opened.push_back({access, *result});
    kept_[*result] = {root, path};
  } else if (error == platform::kErrorFileNotFound) {
    state.missing = true;
  }
  return error;
}

WinError MachineRegistry::CloseKey(HKey key) {
  // A kept key stays open for the next one who asks; Close closes it.
  if (Kept(key)) return platform::kErrorSuccess;
  return registry_->CloseKey(key);
}

const MachineRegistry::Answer& MachineRegistry::Remembered(
    HKey key, const std::string& what, const std::function<WinError(Answer&)>& read) {
  const Place& place = kept_.at(key);
  auto& answers = roots_[place.root].answers;
  const std::string id = place.path + '\n' + what;
  if (auto it = answers.find(id); it != answers.end()) return it->second;
  Answer fresh;
  fresh.error = read(fresh);
  // Only a definite answer is kept; a failed call is made again next time.
  if (fresh.error != platform::kErrorSuccess && fresh.error != platform::kErrorFileNotFound) {
    transient_ = std::move(fresh);
    return transient_;
  }
  return answers.emplace(id, std::move(fresh)).first->second;
}

void MachineRegistry::CloseBelow(Root root, const std::string& path) {
  auto& keys = roots_[root].keys;
  for (auto it = keys.begin(); it != keys.end();) {
    if (!IsBelow(it->first, path)) {
      ++it;
      continue;
    }
    for (const OpenedKey& opened : it->second.opened) {
      registry_->CloseKey(opened.handle);
      kept_.erase(opened.handle);
    }
    it = keys.erase(it);
  }
  Forget(root);
}

WinError MachineRegistry::QueryValue(HKey key, std::string_view name, platform::RegData* data) {
  if (!Kept(key)) return registry_->QueryValue(key, name, data);
  const Answer& answer = Remembered(key, "V" + Upper(name), [&](Answer& fresh) {
    return registry_->QueryValue(key, name, &fresh.data);
  });
  if (answer.error == platform::kErrorSuccess) {
    // The caller's buffer grows only when the value does not fit.
    data->type = answer.data.type;
    data->bytes.assign(answer.data.bytes.begin(), answer.data.bytes.end());
  }
  return answer.error;
}

WinError MachineRegistry::EnumKeys(HKey key, std::vector<std::string>* names) {
  if (!Kept(key)) return registry_->EnumKeys(key, names);
  const Answer& answer =
      Remembered(key, "K", [&](Answer& fresh) { return registry_->EnumKeys(key, &fresh.names); });
  *names = answer.error == platform::kErrorSuccess ? answer.names : std::vector<std::string>();
  return answer.error;
}

WinError MachineRegistry::EnumValues(HKey key, std::vector<std::string>* names) {
  if (!Kept(key)) return registry_->EnumValues(key, names);
  const Answer& answer =
      Remembered(key, "N", [&](Answer& fresh) { return registry_->EnumValues(key, &fresh.names); });
  *names = answer.error == platform::kErrorSuccess ? answer.names : std::vector<std::string>();
  return answer.error;
}

WinError MachineRegistry::CreateKey(HKey parent, std::string_view subKey, std::uint32_t access,
                                    const platform::SecurityAttributes* security, HKey* result,
                                    bool* created) {
  const Place* place = Kept(parent);
  if (place) Forget(place->root);
  return registry_->CreateKey(parent, subKey, access, security, result, created);
}

WinError MachineRegistry::DeleteKey(HKey parent, std::string_view subKey) {
  // A deleted key's kept handles would answer for a key that is gone.
  if (const Place* place = Kept(parent)) CloseBelow(place->root, JoinPath(place->path, subKey));
  return registry_->DeleteKey(parent, subKey);
}

WinError MachineRegistry::SetValue(HKey key, std::string_view name, const platform::RegData& data) {
  const Place* place = Kept(key);
  if (place) Forget(place->root);
  return registry_->SetValue(key, name, data);
}

WinError MachineRegistry::DeleteValue(HKey key, std::string_view name) {
  const Place* place = Kept(key);
  if (place) Forget(place->root);
  return registry_->DeleteValue(key, name);
}

WinError MachineRegistry::LoadKey(HKey key, std::string_view subKey, std::string_view file) {
  const Place* place = Kept(key);
  if (place) Forget(place->root);
  return registry_->LoadKey(key, subKey, file);
}

WinError MachineRegistry::UnLoadKey(HKey key, std::string_view subKey) {
  // Windows keeps a hive with open keys loaded: the kept keys inside it are closed first.
  if (const Place* place = Kept(key)) CloseBelow(place->root, JoinPath(place->path, subKey));
  return registry_->UnLoadKey(key, subKey);
}

}  // namespace lw::adminlib
