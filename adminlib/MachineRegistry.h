#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/api/Registry.h"

namespace lw::adminlib {

/// The registry of one machine as one worker sees it while it processes the machine. The
/// library's operations connect, open and close as they always do; here the machine's
/// HKEY_LOCAL_MACHINE and HKEY_USERS connections and every key opened through them stay open
/// until Close, so the same key is opened once, and a value or key list read once is answered
/// again from what was read. Mounting or unmounting a hive forgets what was read below
/// HKEY_USERS; a write forgets what was read below its root. Calls about other machines go to
/// the platform's registry unchanged. One thread uses it.
class MachineRegistry final : public platform::Registry {
 public:
  MachineRegistry(std::shared_ptr<platform::Registry> registry, std::string machine);
  ~MachineRegistry() override;
  MachineRegistry(const MachineRegistry&) = delete;
  MachineRegistry& operator=(const MachineRegistry&) = delete;

  /// Closes every kept key, then both connections.
  void Close();
  /// Whether the connection to `root` (HKEY_LOCAL_MACHINE or HKEY_USERS) is open.
  bool Connected(platform::HKey root) const;

  platform::WinError ConnectRegistry(std::string_view machine, platform::HKey root,
                                     platform::HKey* result) override;
  platform::WinError OpenKey(platform::HKey parent, std::string_view subKey, std::uint32_t access,
                             platform::HKey* result) override;
  platform::WinError CreateKey(platform::HKey parent, std::string_view subKey, std::uint32_t access,
                               const platform::SecurityAttributes* security, platform::HKey* result,
                               bool* created) override;
  platform::WinError DeleteKey(platform::HKey parent, std::string_view subKey) override;
  platform::WinError CloseKey(platform::HKey key) override;
  platform::WinError QueryValue(platform::HKey key, std::string_view name,
                                platform::RegData* data) override;
  platform::WinError SetValue(platform::HKey key, std::string_view name,
                              const platform::RegData& data) override;
  platform::WinError DeleteValue(platform::HKey key, std::string_view name) override;
  platform::WinError EnumKeys(platform::HKey key, std::vector<std::string>* names) override;
  platform::WinError EnumValues(platform::HKey key, std::vector<std::string>* names) override;
  platform::WinError LoadKey(platform::HKey key, std::string_view subKey,
                             std::string_view file) override;
  platform::WinError UnLoadKey(platform::HKey key, std::string_view subKey) override;

 private:
  enum Root { kMachineRoot = 0, kUsersRoot = 1 };
  /// A kept handle: which connection it belongs to and its path below the root, in capitals.
  struct Place {
    Root root;
    std::string path;
  };
  struct OpenedKey {
    std::uint32_t access;
    platform::HKey handle;
  };
  /// What is known of one key path below a root.
  struct KeyState {
    std::vector<OpenedKey> opened;
    bool missing = false;  // an open answered "not found"
  };
  /// A value or a key list as it was read.
  struct Answer {
    platform::WinError error;
    platform::RegData data;
    std::vector<std::string> names;
  };
  struct RootState {
    platform::HKey connection = platform::kNoKey;
    std::map<std::string, KeyState> keys;
    std::map<std::string, Answer> answers;  // path + '\n' + kind + value name
  };

  const Place* Kept(platform::HKey key) const;
  /// Forgets the values, key lists and missing keys read below the root.
  void Forget(Root root);
  /// Closes the kept keys at and below `path`, and forgets.
  void CloseBelow(Root root, const std::string& path);
  /// The answer read before for the kept key, else `read`'s, kept when it is definite.
  const Answer& Remembered(platform::HKey key, const std::string& what,
                           const std::function<platform::WinError(Answer&)>& read);

  std::shared_ptr<platform::Registry> registry_;
  std::string machine_;  // without backslashes, in capitals
  RootState roots_[2];
  std::unordered_map<platform::HKey, Place> kept_;
  Answer transient_;  // an answer that is not kept, until the next one
};

}  // namespace lw::adminlib
