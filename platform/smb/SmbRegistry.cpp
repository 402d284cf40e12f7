#include "platform/smb/SmbRegistry.h"

#include "platform/regfile/TextCodec.h"
#include "platform/smb/SmbPath.h"
#include "platform/smb/ThreadBoundHandles.h"
#include "platform/smb/rpc/RpcChannel.h"
#include "platform/smb/rpc/Winreg.h"

namespace lw::platform::smb {
namespace {

using rpc::ContextHandle;
using rpc::WinregClient;

constexpr std::uint32_t kMaximumAllowed = 0x02000000;
// Key names are at most 255 characters, value names 16383, each with its NUL.
constexpr std::uint16_t kKeyNameBytes = 512;
constexpr std::uint16_t kValueNameBytes = 32768;

bool IsStringType(RegType type) {
  return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz;
}

// UTF-16 data as the "A" functions hand it out: UTF-8 with the terminating NULs the type wants,
// whether or not the stored data had them.
RegData FromWire(std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
  RegData data;
  data.type = static_cast<RegType>(type);
  if (!IsStringType(data.type)) {
    data.bytes = bytes;
    return data;
  }
  std::string text = regfile::codec::Utf16LeToUtf8(bytes.data(), bytes.size());
  if (data.type == RegType::MultiSz) {
    while (!text.empty() && text.back() == '\0')
      text.pop_back();
    if (!text.empty()) text.push_back('\0');
    text.push_back('\0');
  } else {
    text = text.substr(0, text.find('\0'));
    text.push_back('\0');
  }
  data.bytes.assign(text.begin(), text.end());
  return data;
}

std::vector<std::uint8_t> ToWire(const RegData& data) {
  if (!IsStringType(data.type)) return data.bytes;
  std::vector<std::uint8_t> units;
  regfile::codec::AppendUtf16Le(
      units, std::string_view(reinterpret_cast<const char*>(data.bytes.data()), data.bytes.size()));
  return units;
}

std::string_view WithoutBackslashes(std::string_view machine) {
  while (!machine.empty() && (machine.front() == '\\' || machine.front() == '/'))
    machine.remove_prefix(1);
  return machine;
}

class SmbRegistry final : public Registry {
 public:
  explicit SmbRegistry(std::shared_ptr<SmbClient> client) : client_(std::move(client)) {}

  WinError ConnectRegistry(std::string_view machineName, HKey root, HKey* result) override {
    *result = kNoKey;
    if (root != kHKeyLocalMachine && root != kHKeyUsers) return kErrorInvalidHandle;
    const std::string machine(WithoutBackslashes(machineName));
    if (machine.empty()) return kErrorNotSupported;
    if (!IsValidMachineName(machine)) return kErrorBadNetPath;
    rpc::RpcChannel* channel = nullptr;
    if (WinError error = client_->Channel(machine, "winreg", rpc::WinregInterface(), &channel)) {
      return error;
    }
    WinregClient winreg(*channel);
    ContextHandle handle;
    const WinError error = root == kHKeyUsers ? winreg.OpenUsers(kMaximumAllowed, &handle)
                                              : winreg.OpenLocalMachine(kMaximumAllowed, &handle);
    if (error) return error;
    *result = Add(machine, handle);
    return kErrorSuccess;
  }

  WinError OpenKey(HKey parent, std::string_view subKey, std::uint32_t access,
                   HKey* result) override {
    *result = kNoKey;
    Key key;
    if (WinError error = Find(parent, &key)) return error;
    WinregClient winreg(*key.channel);
    ContextHandle handle;
    if (WinError error = winreg.OpenKey(key.handle, subKey, access & ~kKeyWow64_64Key, &handle)) {
      return error;
    }
    *result = Add(key.machine, handle);
    return kErrorSuccess;
  }

  WinError CreateKey(HKey parent, std::string_view subKey, std::uint32_t access,
                     const SecurityAttributes* /*security*/, HKey* result, bool* created) override {
    *result = kNoKey;
    Key key;
    if (WinError error = Find(parent, &key)) return error;
    WinregClient winreg(*key.channel);
    ContextHandle handle;
    bool isNew = false;
    if (WinError error =
            winreg.CreateKey(key.handle, subKey, access & ~kKeyWow64_64Key, &handle, &isNew)) {
      return error;
    }
    if (created) *created = isNew;
    *result = Add(key.machine, handle);
    return kErrorSuccess;
  }

  WinError DeleteKey(HKey parent, std::string_view subKey) override {
    Key key;
    if (WinError error = Find(parent, &key)) return error;
    return WinregClient(*key.channel).DeleteKey(key.handle, subKey);
  }

  WinError CloseKey(HKey handle) override {
    if (IsPredefinedKey(handle)) return kErrorSuccess;
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    handles_.Remove(handle);
    return WinregClient(*key.channel).CloseKey(&key.handle);
  }

  WinError QueryValue(HKey handle, std::string_view name, RegData* data) override {
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
    if (WinError error = WinregClient(*key.channel).QueryValue(key.handle, name, &type, &bytes)) {
      return error;
    }
    *data = FromWire(type, bytes);
    return kErrorSuccess;
  }

  WinError SetValue(HKey handle, std::string_view name, const RegData& data) override {
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    return WinregClient(*key.channel)
        .SetValue(key.handle, name, static_cast<std::uint32_t>(data.type), ToWire(data));
  }

  WinError DeleteValue(HKey handle, std::string_view name) override {
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    return WinregClient(*key.channel).DeleteValue(key.handle, name);
  }

  WinError EnumKeys(HKey handle, std::vector<std::string>* names) override {
    names->clear();
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    WinregClient winreg(*key.channel);
    for (std::uint32_t index = 0;; ++index) {
      std::string name;
      const WinError error = winreg.EnumKey(key.handle, index, kKeyNameBytes, &name);
      if (error == kErrorNoMoreItems) return kErrorSuccess;
      if (error) return error;
      names->push_back(std::move(name));
    }
  }

  WinError EnumValues(HKey handle, std::vector<std::string>* names) override {
    names->clear();
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    WinregClient winreg(*key.channel);
    for (std::uint32_t index = 0;; ++index) {
      std::string name;
      const WinError error = winreg.EnumValue(key.handle, index, kValueNameBytes, &name);
      if (error == kErrorNoMoreItems) return kErrorSuccess;
      if (error) return error;
      names->push_back(std::move(name));
    }
  }

  WinError LoadKey(HKey handle, std::string_view subKey, std::string_view file) override {
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    return WinregClient(*key.channel).LoadKey(key.handle, subKey, file);
  }

  WinError UnLoadKey(HKey handle, std::string_view subKey) override {
    Key key;
    if (WinError error = Find(handle, &key)) return error;
    return WinregClient(*key.channel).UnLoadKey(key.handle, subKey);
  }

 private:
  struct Key {
    std::string machine;
    ContextHandle handle;
    rpc::RpcChannel* channel = nullptr;
  };

  HKey Add(const std::string& machine, const ContextHandle& handle) {
    return handles_.Add(machine, handle);
  }

  // The key's machine handle and this thread's channel to its machine.
  WinError Find(HKey handle, Key* key) {
    ThreadBoundHandles::Entry entry;
    if (WinError error = handles_.Find(handle, &entry)) return error;
    key->machine = entry.machine;
    key->handle = entry.handle;
    return client_->Channel(key->machine, "winreg", rpc::WinregInterface(), &key->channel);
  }

  std::shared_ptr<SmbClient> client_;
  ThreadBoundHandles handles_;
};

}  // namespace

std::shared_ptr<Registry> CreateSmbRegistry(std::shared_ptr<SmbClient> client) {
  return std::make_shared<SmbRegistry>(std::move(client));
}

}  // namespace lw::platform::smb
