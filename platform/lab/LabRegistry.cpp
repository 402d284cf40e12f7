#include <fstream>
#include <unordered_map>

#include "platform/lab/Lab.h"

#include "platform/api/LocalFile.h"
#include "platform/regfile/RegFile.h"

namespace lw::platform::lab {
namespace {

using regfile::NamesEqual;
using regfile::RegKey;
using regfile::UpperName;

bool IsSingleName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos;
}

// A subkey path as the registry reads it: names between backslashes, taken as written (a slash
// is part of a name). A doubled backslash, "." and ".." name no key: the path is refused.
bool SplitKeyPath(std::string_view path, std::vector<std::string>* parts) {
  parts->clear();
  if (path.starts_with('\\')) path.remove_prefix(1);
  if (path.ends_with('\\')) path.remove_suffix(1);
  if (path.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    parts->emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// What an access mask allows, with the generic rights spelt out.
std::uint32_t EffectiveAccess(std::uint32_t access) {
  constexpr std::uint32_t kGenericRead = 0x80000000, kGenericWrite = 0x40000000,
                          kGenericAll = 0x10000000, kMaximumAllowed = 0x02000000;
  constexpr std::uint32_t kKeyWrite = 0x20006;
  if (access & (kGenericAll | kMaximumAllowed)) access |= kKeyAllAccess;
  if (access & kGenericRead) access |= kKeyRead;
  if (access & kGenericWrite) access |= kKeyWrite;
  return access;
}

// The round trip a registry call is charged as, by the name lab.json's call faults give it.
std::string_view ChargedAs(std::string_view call) {
  static const std::pair<std::string_view, std::string_view> kCharges[] = {
      {"OpenKey", calls::kRegOpenKey},     {"CreateKey", calls::kRegCreateKey},
      {"DeleteKey", calls::kRegDeleteKey}, {"QueryValue", calls::kRegQueryValue},
      {"SetValue", calls::kRegSetValue},   {"DeleteValue", calls::kRegDeleteValue},
      {"EnumKeys", calls::kRegEnumKey},    {"EnumValues", calls::kRegEnumValue},
      {"LoadKey", calls::kRegLoadKey},     {"UnLoadKey", calls::kRegUnLoadKey}};
  for (const auto& [name, charge] : kCharges) {
    if (name == call) return charge;
  }
  return call;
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
    if (WinError error = lab_->Reach(*machine, Facility::Registry, calls::kRegPipeOpen)) {
      return error;
    }
    std::shared_ptr<Lab::SessionHold> session;
    if (machine != &lab_->LocalMachine()) {
      // The pipe's session is set up before the server refuses anything; a refused connection
      // leaves nothing holding it.
      session = lab_->HoldSession(*machine);
      if (WinError error = lab_->CallFault(*machine, "ConnectRegistry")) return error;
      // NT 4 serves its registry without the service; later systems need RemoteRegistry running
      // (a service still starting is not running yet).
      const bool nt4 = machine->config().os.rfind("4.", 0) == 0;
      if (!nt4 && machine->ServiceState("RemoteRegistry") != ServiceStateConfig::Running) {
        return kErrorBadNetPath;
      }
      if (!lab_->HasAdminRights(*machine)) return kErrorAccessDenied;
    }
    for (std::string_view call : {calls::kRegBind, calls::kRegRootOpen}) {
      if (WinError error = lab_->Reach(*machine, Facility::Registry, call)) return error;
    }
    std::lock_guard lock(machine->registryMutex());
    *result = Add({machine,
                   root == kHKeyUsers ? machine->Users(*lab_) : machine->Hklm(),
                   root == kHKeyUsers,
                   true,
                   kKeyAllAccess,
                   {},
                   std::move(session)});
    return kErrorSuccess;
  }

  WinError OpenKey(HKey parent, std::string_view subKey, std::uint32_t access,
                   HKey* result) override {
    *result = kNoKey;
    Handle handle;
    if (WinError error = Use(parent, &handle, "OpenKey", subKey)) return error;
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, &parts)) return kErrorBadPathname;
    std::lock_guard lock(handle.machine->registryMutex());
    auto key = Find(handle, parts);
    if (!key) return kErrorFileNotFound;
    *result = Add(Opened(handle, key, parts, access));
    return kErrorSuccess;
  }

  WinError CreateKey(HKey parent, std::string_view subKey, std::uint32_t access,
                     const SecurityAttributes*, HKey* result, bool* created) override {
    *result = kNoKey;
    Handle handle;
    if (WinError error = Use(parent, &handle, "CreateKey", subKey)) return error;
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, &parts)) return kErrorBadPathname;
    std::lock_guard lock(handle.machine->registryMutex());
    if (handle.usersRoot && !parts.empty() && !handle.key->FindSubKey(parts.front())) {
      return kErrorAccessDenied;  // only hives live directly under HKEY_USERS
    }
    auto existing = Find(handle, parts);
    if (!existing && !(handle.access & kKeyCreateSubKey)) return kErrorAccessDenied;
    if (created) *created = !existing;
    auto key = existing ? existing : handle.key->CreatePath(JoinPath(parts, parts.size()));
    *result = Add(Opened(handle, key, parts, access));
    return kErrorSuccess;
  }

  WinError DeleteKey(HKey parent, std::string_view subKey) override {
    Handle handle;
    if (WinError error = Use(parent, &handle, "DeleteKey", subKey)) return error;
    std::vector<std::string> parts;
    if (!SplitKeyPath(subKey, &parts)) return kErrorBadPathname;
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
    Handle handle;
    {
      std::lock_guard lock(handlesMutex_);
      auto it = handles_.find(key);
      if (it == handles_.end()) return kErrorInvalidHandle;
      handle = std::move(it->second);
      handles_.erase(it);
    }
    // The handle is gone whatever the machine answers. Closing a connection's root ends the
    // connection, which the lab charged when it was made.
    if (handle.machineRoot) return kErrorSuccess;
    const WinError error = lab_->Reach(*handle.machine, Facility::Registry, calls::kRegCloseKey);
    return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
  }

  WinError QueryValue(HKey key, std::string_view name, RegData* data) override {
    Handle handle;
    if (WinError error = Use(key, &handle, "QueryValue", name, kKeyQueryValue)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    const regfile::RegValue* value = handle.key->FindValue(name);
    if (!value) return kErrorFileNotFound;
    *data = regfile::ToApiData(*value);
    return kErrorSuccess;
  }

  WinError SetValue(HKey key, std::string_view name, const RegData& data) override {
    Handle handle;
    if (WinError error = Use(key, &handle, "SetValue", name, kKeySetValue)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    handle.key->SetValue(regfile::FromApiData(std::string(name), data));
    return kErrorSuccess;
  }

  WinError DeleteValue(HKey key, std::string_view name) override {
    Handle handle;
    if (WinError error = Use(key, &handle, "DeleteValue", name, kKeySetValue)) return error;
    std::lock_guard lock(handle.machine->registryMutex());
    return handle.key->DeleteValue(name) ? kErrorSuccess : kErrorFileNotFound;
  }

  WinError EnumKeys(HKey key, std::vector<std::string>* names) override {
    names->clear();
    Handle handle;
    if (WinError error = Use(key, &handle, "EnumKeys", {}, kKeyEnumerateSubKeys)) return error;
    {
      std::lock_guard lock(handle.machine->registryMutex());
      for (const auto& sub : handle.key->subKeys())
        names->push_back(sub->name());
    }
    return PayEnumeration(handle, names, "EnumKeys");
  }

  WinError EnumValues(HKey key, std::vector<std::string>* names) override {
    names->clear();
    Handle handle;
    if (WinError error = Use(key, &handle, "EnumValues", {}, kKeyQueryValue)) return error;
    {
      std::lock_guard lock(handle.machine->registryMutex());
      for (const auto& value : handle.key->values())
        names->push_back(value.name);
    }
    return PayEnumeration(handle, names, "EnumValues");
  }

  WinError LoadKey(HKey key, std::string_view subKey, std::string_view file) override {
    Handle handle;
    if (WinError error = Use(key, &handle, "LoadKey", subKey)) return error;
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
    if (WinError error = Use(key, &handle, "UnLoadKey", subKey)) return error;
    if (!handle.machineRoot || !IsSingleName(subKey)) return kErrorInvalidParameter;
    LabMachine& machine = *handle.machine;
    std::lock_guard lock(machine.registryMutex());
    if (!handle.key->FindSubKey(subKey)) return kErrorFileNotFound;
    auto mount = machine.mountedFiles().find(UpperName(subKey));
    if (mount == machine.mountedFiles().end()) return kErrorInvalidParameter;  // not a hive
    if (IsSystemHive(machine, subKey)) return kErrorAccessDenied;  // in use by Windows itself
    if (HasOpenKeyIn(machine, subKey)) return kErrorAccessDenied;  // a key inside is still open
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
    std::uint32_t access = kKeyAllAccess;
    std::string hive;  // upper-case name of the HKEY_USERS hive the key lies in, if any
    std::shared_ptr<Lab::SessionHold> session;  // what keeps the connection's session
  };

  // The handle of a key opened below `parent` by the path `parts`.
  static Handle Opened(const Handle& parent, std::shared_ptr<RegKey> key,
                       const std::vector<std::string>& parts, std::uint32_t access) {
    std::string hive = parent.hive;
    if (parent.usersRoot && !parts.empty()) hive = UpperName(parts.front());
    return {parent.machine,          std::move(key),  false,         false,
            EffectiveAccess(access), std::move(hive), parent.session};
  }

  bool HasOpenKeyIn(const LabMachine& machine, std::string_view hive) {
    const std::string name = UpperName(hive);
    std::lock_guard lock(handlesMutex_);
    for (const auto& [id, handle] : handles_) {
      if (handle.machine == &machine && handle.hive == name) return true;
    }
    return false;
  }

  HKey Add(Handle handle) {
    std::lock_guard lock(handlesMutex_);
    const HKey id = nextHandle_++;
    handles_.emplace(id, std::move(handle));
    return id;
  }

  // Looks the handle up, pays the round trip of its machine, answers the lab's call faults and
  // checks that the handle was opened with the access the call needs.
  WinError Use(HKey key, Handle* handle, std::string_view call, std::string_view name,
               std::uint32_t needed = 0) {
    if (WinError error = Reach(key, handle, ChargedAs(call))) return error;
    if (WinError error = lab_->CallFault(*handle->machine, call, name)) return error;
    if ((handle->access & needed) != needed) return kErrorAccessDenied;
    return kErrorSuccess;
  }

  WinError Reach(HKey key, Handle* handle, std::string_view charge) {
    if (IsPredefinedKey(key)) {
      LabMachine& local = lab_->LocalMachine();
      lab_->Reach(local, Facility::Registry, charge);
      std::lock_guard lock(local.registryMutex());
      switch (key) {
        case kHKeyLocalMachine:
          *handle = {&local, local.Hklm(), false, true, kKeyAllAccess, {}, nullptr};
          return kErrorSuccess;
        case kHKeyUsers:
          *handle = {&local, local.Users(*lab_), true, true, kKeyAllAccess, {}, nullptr};
          return kErrorSuccess;
        case kHKeyCurrentUser: {
          const std::string sid = lab_->IdentityAccount().sid.ToString();
          auto hive = local.Users(*lab_)->FindSubKey(sid);
          if (!hive) return kErrorFileNotFound;
          *handle = {&local, hive, false, false, kKeyAllAccess, UpperName(sid), nullptr};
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
    if (WinError error = lab_->Reach(*handle->machine, Facility::Registry, charge)) {
      // The machine dropped off after the connection was made: the RPC call fails.
      return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
    }
    return kErrorSuccess;
  }

  // An enumeration is one call per item after the first (paid by Use) and one more that answers
  // "no more items".
  WinError PayEnumeration(const Handle& handle, std::vector<std::string>* names,
                          std::string_view call) {
    for (std::size_t i = 0; i < names->size(); ++i) {
      if (WinError error = lab_->Reach(*handle.machine, Facility::Registry, ChargedAs(call))) {
        names->clear();
        return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
      }
    }
    return kErrorSuccess;
  }

  static std::shared_ptr<RegKey> Find(const Handle& handle, const std::vector<std::string>& parts) {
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
    std::string text;
    switch (ReadLocalFile(path, kMaxHiveFileBytes, &text)) {
      case LocalReadStatus::Ok:
        bytes->assign(text.begin(), text.end());
        return kErrorSuccess;
      case LocalReadStatus::Missing:
        return kErrorFileNotFound;
      case LocalReadStatus::NotAFile:
        return kErrorCantAccessFile;
      case LocalReadStatus::TooLarge:
        return kErrorFileTooLarge;
      case LocalReadStatus::Unreadable:
        break;
    }
    return kErrorReadFault;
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
