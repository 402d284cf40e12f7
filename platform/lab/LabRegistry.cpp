#include <fstream>
#include <unordered_map>

#include "platform/lab/Lab.h"
#include "platform/regfile/RegFile.h"

namespace lw::platform::lab {
namespace {

using regfile::NamesEqual;
using regfile::RegKey;
using regfile::UpperName;

bool IsSingleName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos;
}

std::string JoinPath(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) path += '\\';
    path += parts[i];
  }
  return path;
}

// The registry of every machine of the lab, behind the Win32 registry calls.
class LabRegistry final : public Registry {
 public:
  explicit LabRegistry(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WinError ConnectRegistry(std::string_view machineName, HKey root, HKey* result) override {
    *result = kNoKey;
    if (root != kHKeyLocalMachine && root != kHKeyUsers) return kErrorInvalidHandle;
    LabMachine* machine =
        machineName.empty() ? &lab_->LocalMachine() : lab_->FindMachine(machineName);
    if (!machine) return kErrorBadNetPath;
    if (WinError error = lab_->Reach(*machine, Facility::Registry)) return error;
    if (machine != &lab_->LocalMachine()) {
      // NT 4 serves its registry without the service; later systems need RemoteRegistry running.
      const bool nt4 = machine->config().os.rfind("4.", 0) == 0;
      if (!nt4 && machine->ServiceState("RemoteRegistry") != ServiceStateConfig::Running) {
        return kErrorBadNetPath;
      }
      if (!lab_->HasAdminRights(*machine)) return kErrorAccessDenied;
    }
    std::lock_guard lock(machine->registryMutex());
    *result = Add({machine, root == kHKeyUsers ? machine->Users(*lab_) : machine->Hklm(),
                   root == kHKeyUsers, true});
    return kErrorSuccess;
  }

  WinError OpenKey(HKey parent, std::string_view subKey, std::uint32_t, HKey* result) override {
    *result = kNoKey;
    Handle handle;
    if (WinError error = Use(parent, &handle)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    auto key = Find(handle, subKey);
    if (!key) return kErrorFileNotFound;
    *result = Add({handle.machine, key, false, false});
    return kErrorSuccess;
  }

  WinError CreateKey(HKey parent, std::string_view subKey, std::uint32_t, const SecurityAttributes*,
                     HKey* result, bool* created) override {
    *result = kNoKey;
    Handle handle;
    if (WinError error = Use(parent, &handle)) return error;
    const auto parts = SplitWindowsPath(subKey);
    std::lock_guard lock(handle.machine->registryMutex());
    if (handle.usersRoot && !parts.empty() && !handle.key->FindSubKey(parts.front())) {
      return kErrorAccessDenied;  // only hives live directly under HKEY_USERS
    }
    auto existing = Find(handle, subKey);
    if (created) *created = !existing;
    auto key = existing ? existing : handle.key->CreatePath(JoinPath(parts, parts.size()));
    *result = Add({handle.machine, key, false, false});
    return kErrorSuccess;
  }

  WinError DeleteKey(HKey parent, std::string_view subKey) override {
    Handle handle;
    if (WinError error = Use(parent, &handle)) return error;
    const auto parts = SplitWindowsPath(subKey);
    if (parts.empty()) return kErrorAccessDenied;
    std::lock_guard lock(handle.machine->registryMutex());
    auto owner =
        parts.size() == 1 ? handle.key : handle.key->FindPath(JoinPath(parts, parts.size() - 1));
    auto key = owner ? owner->FindSubKey(parts.back()) : nullptr;
    if (!key) return kErrorFileNotFound;
    if (!key->subKeys().empty()) return kErrorAccessDenied;
    if (handle.usersRoot && parts.size() == 1) return kErrorAccessDenied;  // a hive's root
    owner->DetachSubKey(parts.back());
    return kErrorSuccess;
  }

  WinError CloseKey(HKey key) override {
    if (IsPredefinedKey(key)) return kErrorSuccess;
    std::lock_guard lock(handlesMutex_);
    return handles_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
  }

  WinError QueryValue(HKey key, std::string_view name, RegData* data) override {
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    const regfile::RegValue* value = handle.key->FindValue(name);
    if (!value) return kErrorFileNotFound;
    *data = regfile::ToApiData(*value);
    return kErrorSuccess;
  }

  WinError SetValue(HKey key, std::string_view name, const RegData& data) override {
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    handle.key->SetValue(regfile::FromApiData(std::string(name), data));
    return kErrorSuccess;
  }

  WinError DeleteValue(HKey key, std::string_view name) override {
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    return handle.key->DeleteValue(name) ? kErrorSuccess : kErrorFileNotFound;
  }

  WinError EnumKeys(HKey key, std::vector<std::string>* names) override {
    names->clear();
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    for (const auto& sub : handle.key->subKeys())
      names->push_back(sub->name());
    return kErrorSuccess;
  }

  WinError EnumValues(HKey key, std::vector<std::string>* names) override {
    names->clear();
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    for (const auto& value : handle.key->values())
      names->push_back(value.name);
    return kErrorSuccess;
  }

  WinError LoadKey(HKey key, std::string_view subKey, std::string_view file) override {
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    if (!handle.machineRoot || !IsSingleName(subKey)) return kErrorInvalidParameter;
    LabMachine& machine = *handle.machine;
    std::filesystem::path real;
    if (WinError error = lab_->MapDrivePath(machine, file, &real)) return error;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(real, ignored)) {
      return std::filesystem::is_directory(real.parent_path(), ignored) ? kErrorFileNotFound
                                                                        : kErrorPathNotFound;
    }

    std::lock_guard lock(machine.registryMutex());
    if (handle.key->FindSubKey(subKey)) return kErrorAlreadyExists;
    if (lab_->IsFileInUse(real)) return kErrorSharingViolation;
    std::shared_ptr<RegKey> hive;
    if (auto cached = machine.hiveCache().find(real); cached != machine.hiveCache().end()) {
      hive = cached->second;  // what an earlier mount of this file wrote is still there
    } else {
      std::vector<std::uint8_t> bytes;
      if (ReadFile(real, &bytes) != kErrorSuccess) return kErrorRegistryIoFailed;
      try {
        auto document = regfile::ParseRegFile(bytes);
        if (!NamesEqual(document.rootName, "HKEY_CURRENT_USER")) return kErrorBadDbConfig;
        hive = document.root;
      } catch (const regfile::RegFileError&) {
        return kErrorBadDbConfig;
      }
    }
    auto mounted = std::make_shared<RegKey>(std::string(subKey));
    for (const auto& sub : hive->subKeys())
      mounted->AttachSubKey(sub);
    for (const auto& value : hive->values())
      mounted->SetValue(value);
    handle.key->AttachSubKey(mounted);
    machine.hiveCache()[real] = mounted;
    machine.mountedFiles()[UpperName(subKey)] = real;
    lab_->MarkInUse(real, true);
    return kErrorSuccess;
  }

  WinError UnLoadKey(HKey key, std::string_view subKey) override {
    Handle handle;
    if (WinError error = Use(key, &handle)) return error;
    if (!handle.machineRoot || !IsSingleName(subKey)) return kErrorInvalidParameter;
    LabMachine& machine = *handle.machine;
    std::lock_guard lock(machine.registryMutex());
    if (!handle.key->FindSubKey(subKey)) return kErrorFileNotFound;
    auto mount = machine.mountedFiles().find(UpperName(subKey));
    if (mount == machine.mountedFiles().end()) return kErrorInvalidParameter;  // not a hive
    if (IsSystemHive(machine, subKey)) return kErrorAccessDenied;  // in use by Windows itself
    if (!mount->second.empty()) lab_->MarkInUse(mount->second, false);
    machine.mountedFiles().erase(mount);
    handle.key->DetachSubKey(subKey);
    return kErrorSuccess;
  }

 private:
  struct Handle {
    LabMachine* machine = nullptr;
    std::shared_ptr<RegKey> key;
    bool usersRoot = false;
    bool machineRoot = false;
  };

  HKey Add(Handle handle) {
    std::lock_guard lock(handlesMutex_);
    const HKey id = nextHandle_++;
    handles_.emplace(id, std::move(handle));
    return id;
  }

  // Looks the handle up and pays the round trip of its machine.
  WinError Use(HKey key, Handle* handle) {
    if (IsPredefinedKey(key)) {
      LabMachine& local = lab_->LocalMachine();
      lab_->Reach(local, Facility::Registry);
      std::lock_guard lock(local.registryMutex());
      switch (key) {
        case kHKeyLocalMachine:
          *handle = {&local, local.Hklm(), false, true};
          return kErrorSuccess;
        case kHKeyUsers:
          *handle = {&local, local.Users(*lab_), true, true};
          return kErrorSuccess;
        case kHKeyCurrentUser: {
          auto hive = local.Users(*lab_)->FindSubKey(lab_->IdentityAccount().sid.ToString());
          if (!hive) return kErrorFileNotFound;
          *handle = {&local, hive, false, false};
          return kErrorSuccess;
        }
        default:
          return kErrorFileNotFound;
      }
    }
    {
      std::lock_guard lock(handlesMutex_);
      auto it = handles_.find(key);
      if (it == handles_.end()) return kErrorInvalidHandle;
      *handle = it->second;
    }
    if (WinError error = lab_->Reach(*handle->machine, Facility::Registry)) {
      // The machine dropped off after the connection was made: the RPC call fails.
      return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
    }
    return kErrorSuccess;
  }

  static std::shared_ptr<RegKey> Find(const Handle& handle, std::string_view subKey) {
    const auto parts = SplitWindowsPath(subKey);
    return parts.empty() ? handle.key : handle.key->FindPath(JoinPath(parts, parts.size()));
  }

  bool IsSystemHive(LabMachine& machine, std::string_view name) const {
    if (NamesEqual(name, ".DEFAULT") || NamesEqual(name, "S-1-5-18")) return true;
    if (!machine.config().interactiveUser) return false;
    const LabAccount* user = lab_->accounts().FindQualified(*machine.config().interactiveUser);
    const std::string sid = user->sid.ToString();
    return NamesEqual(name, sid) || NamesEqual(name, sid + "_Classes");
  }

  static WinError ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return kErrorFileNotFound;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
      bytes->insert(bytes->end(), buffer, buffer + file.gcount());
    }
    return file.bad() ? kErrorReadFault : kErrorSuccess;
  }

  std::shared_ptr<Lab> lab_;
  std::mutex handlesMutex_;
  std::unordered_map<HKey, Handle> handles_;
  HKey nextHandle_ = 1;
};

}  // namespace

std::shared_ptr<Registry> Lab::CreateRegistry() {
  return std::make_shared<LabRegistry>(shared_from_this());
}

}  // namespace lw::platform::lab
