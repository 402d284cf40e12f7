#include "platform/lab/LabEnvironment.h"

namespace lw::platform::lab {
namespace {

using regfile::UpperName;

std::string ReadText(const regfile::RegKey& hklm, std::string_view key, std::string_view name) {
  const auto found = hklm.FindPath(key);
  const regfile::RegValue* value = found ? found->FindValue(name) : nullptr;
  return value ? RegValueText(*value) : std::string();
}

}  // namespace

std::string RegValueText(const regfile::RegValue& value) {
  if (value.type != RegType::Sz && value.type != RegType::ExpandSz) return {};
  const RegData data = regfile::ToApiData(value);
  std::string text(data.bytes.begin(), data.bytes.end());
  return text.substr(0, text.find('\0'));
}

std::string ExpandWith(const std::map<std::string, std::string>& variables, std::string_view text) {
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('%', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    result.append(text.substr(pos, open - pos));
    auto it = variables.find(UpperName(text.substr(open + 1, close - open - 1)));
    if (it != variables.end() && close > open + 1) {
      result += it->second;
      pos = close + 1;
    } else {
      // Unknown: keep the first percent sign and look for a reference from the second one on.
      result += '%';
      pos = open + 1;
    }
  }
  result.append(text.substr(pos));
  return result;
}

std::map<std::string, std::string> MachineEnvironment(const regfile::RegKey& hklm,
                                                      const std::string& computerName) {
  std::map<std::string, std::string> variables;
  const std::string systemRoot =
      ReadText(hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
  if (!systemRoot.empty()) {
    variables["SYSTEMROOT"] = systemRoot;
    variables["SYSTEMDRIVE"] = systemRoot.substr(0, 2);
  }
  variables["COMPUTERNAME"] = computerName;
  const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  for (auto [name, value] : {std::pair{"PROGRAMFILES", "ProgramFilesDir"},
                             std::pair{"COMMONPROGRAMFILES", "CommonFilesDir"}}) {
    std::string text = ReadText(hklm, kVersionKey, value);
    if (!text.empty()) variables[name] = text;
  }
  const char* kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  const std::string profiles =
      ExpandWith(variables, ReadText(hklm, kProfileList, "ProfilesDirectory"));
  const std::string allUsers = ReadText(hklm, kProfileList, "AllUsersProfile");
  if (!profiles.empty() && !allUsers.empty())
    variables["ALLUSERSPROFILE"] = profiles + "\\" + allUsers;
  const std::string programData =
      ExpandWith(variables, ReadText(hklm, kProfileList, "ProgramData"));
  if (!programData.empty()) {
    variables["PROGRAMDATA"] = programData;
    variables.try_emplace("ALLUSERSPROFILE", programData);
  }

  const auto environment =
      hklm.FindPath("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
  if (environment) {
    for (const auto& value : environment->values()) {
      if (value.type != RegType::Sz && value.type != RegType::ExpandSz) continue;
      variables[UpperName(value.name)] = ExpandWith(variables, RegValueText(value));
    }
  }
  return variables;
}

}  // namespace lw::platform::lab
