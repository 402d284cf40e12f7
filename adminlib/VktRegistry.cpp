#include "adminlib/VktRegistry.h"

#include <algorithm>

#include "adminlib/LastError.h"
#include "adminlib/MachineNames.h"

namespace lw::adminlib {

TVktRegistry::TVktRegistry(platform::Platform& platform, std::uint32_t access)
    : TRegistry(*platform.registry, access), platform_(platform) {}

void TVktRegistry::Disconnect() {
  ReleaseConnectedRoot();
}

bool TVktRegistry::Connect(std::string_view machine) {
  connectError_ = platform::kErrorSuccess;
  if (IsLocalMachine(platform_, machine)) return true;
  platform::HKey connected = platform::kNoKey;
  if (platform::WinError error = Api().ConnectRegistry(machine, RootKey(), &connected)) {
    connectError_ = error;
    SetLastErrorCode(error);
    return false;
  }
  AdoptConnectedRoot(connected);
  return true;
}

bool TVktRegistry::ReadStringEx(std::string_view name, std::string& value) {
  value.clear();
  // One query: a value that cannot be read counts as missing, an empty one as "".
  platform::RegData& data = ValueBuffer();
  if (QueryCurrentValue(name, data) != platform::kErrorSuccess) return false;
  if (data.bytes.empty()) return true;
  if (data.type != platform::RegType::Sz && data.type != platform::RegType::ExpandSz) {
    SetLastErrorFmt("ReadStringEX Error: The data must be [rdString, rdExpandString] in \"%s\\%s\"",
                    {CurrentPath(), name});
    return false;
  }
  value.assign(data.bytes.begin(), std::find(data.bytes.begin(), data.bytes.end(), 0));
  return true;
}

bool TVktRegistry::ReadIntegerEx(std::string_view name, std::int32_t& value) {
  value = 0;
  platform::RegData data;
  if (QueryCurrentValue(name, data) != platform::kErrorSuccess) return false;
  if (data.type != platform::RegType::Dword) {
    SetLastErrorFmt("ReadIntegerEX Error: The data must be [rdInteger] in \"%s\\%s\"",
                    {CurrentPath(), name});
    return false;
  }
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(4, data.bytes.size()); ++i) {
    bits |= static_cast<std::uint32_t>(data.bytes[i]) << (8 * i);
  }
  value = static_cast<std::int32_t>(bits);
  return true;
}

platform::WinError TVktRegistry::OpenKeyWithSecurity(std::string_view key, bool create,
                                                     const platform::SecurityAttributes* security) {
  bool relative = true;
  const std::string_view name = SplitKeyName(key, relative);
  platform::HKey opened = platform::kNoKey;
  const platform::WinError error =
      create && !name.empty()
          ? Api().CreateKey(GetBaseKey(relative), name, Access(), security, &opened, nullptr)
          : Api().OpenKey(GetBaseKey(relative), name, Access(), &opened);
  if (error == platform::kErrorSuccess) ChangeKey(opened, PathOfOpenedKey(name, relative));
  return error;
}

}  // namespace lw::adminlib
