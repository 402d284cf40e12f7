/*
 * Enumerates network resources and manages connections through the WNet functions. OpenEnum starts
 * a native enumeration and stores it as a Walk in enums_ under an EnumHandle. EnumResource serves
 * entries from the Walk's pending queue and refills it through Fetch. CloseEnum removes the Walk
 * and closes the native handle. Each Walk has its own mutex, so calls on one handle run one at a
 * time while different handles proceed independently.
 */
#include "platform/win32/Win32Network.h"

#include <algorithm>

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

WinError Result(DWORD status) {
  return status == NO_ERROR ? kErrorSuccess : Fail(status);
}

// A wide copy of a secret that is wiped when it goes away.
class WideSecret {
 public:
  explicit WideSecret(std::string_view text) : text_(Widen(text)) {}
  // The wide copy of the secret is zeroed with SecureZeroMemory, which is not optimised away,
  // before the string releases its memory.
  ~WideSecret() { ::SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
  WideSecret(const WideSecret&) = delete;
  WideSecret& operator=(const WideSecret&) = delete;
  const wchar_t* c_str() const { return text_.c_str(); }

 private:
  std::wstring text_;
};

}  // namespace

WinError Win32Network::OpenEnum(const NetResource* container, EnumHandle* handle) {
  *handle = 0;
  // native points into these strings, so they must outlive the WNetOpenEnumW call; empty ones are
  // passed as null.
  std::wstring localName, remoteName, comment, provider;
  NETRESOURCEW native{};
  if (container) {
    localName = Widen(container->localName);
    remoteName = Widen(container->remoteName);
    comment = Widen(container->comment);
    provider = Widen(container->provider);
    native.dwScope = container->scope;
    native.dwType = container->type;
    native.dwDisplayType = container->displayType;
    native.dwUsage = container->usage;
    native.lpLocalName = localName.empty() ? nullptr : localName.data();
    native.lpRemoteName = remoteName.empty() ? nullptr : remoteName.data();
    native.lpComment = comment.empty() ? nullptr : comment.data();
    native.lpProvider = provider.empty() ? nullptr : provider.data();
  }
  HANDLE opened = nullptr;
  // Enumerates the whole network for any resource type; a null container starts at the top of the
  // network.
  if (WinError error = Result(::WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0,
                                              container ? &native : nullptr, &opened))) {
    return error;
  }
  auto walk = std::make_shared<Walk>();
  walk->native = opened;
  *handle = enums_.Add(std::move(walk));
  return kErrorSuccess;
}

WinError Win32Network::EnumResource(EnumHandle handle, std::uint32_t count,
                                    std::uint32_t bufferSize, std::vector<NetResource>* entries) {
  const auto found = enums_.Find(handle);
  if (!found) return Fail(ERROR_INVALID_HANDLE);
  Walk& walk = **found;
  std::lock_guard lock(walk.mutex);
  // Refills only the shortfall: with 3 entries pending and count 10, Fetch asks for 7 more. A
  // fetch error is returned only when nothing is pending; otherwise the pending entries are served
  // first.
  if (walk.pending.size() < count && !walk.ended) {
    if (WinError error = Fetch(walk, count - static_cast<std::uint32_t>(walk.pending.size()))) {
      if (walk.pending.empty()) return error;
    }
  }
  if (walk.pending.empty()) return Fail(ERROR_NO_MORE_ITEMS);
  // As WNetEnumResourceA fills its buffer: whole entries while they fit.
  std::uint32_t used = 0;
  std::uint32_t given = 0;
  // Example: with bufferSize 100 and pending entries of sizes 60 and 50, the first is given (used
  // 60), while the second would make 110 and stays queued for the next call.
  while (given < count && !walk.pending.empty()) {
    const std::uint32_t size = NetResourceSize(walk.pending.front());
    if (used + size > bufferSize) break;
    used += size;
    ++given;
    entries->push_back(std::move(walk.pending.front()));
    walk.pending.pop_front();
  }
  // Not even one entry fitted, so ERROR_MORE_DATA is returned with nothing removed from the queue,
  // and the caller can retry with a larger buffer.
  if (given == 0 && count > 0) return Fail(ERROR_MORE_DATA);
  return kErrorSuccess;
}

// Reads up to count entries from the native enumeration into walk.pending; EnumResource calls it
// with the walk's mutex held.
WinError Win32Network::Fetch(Walk& walk, std::uint32_t count) {
  std::vector<std::uint8_t> buffer(16384);
  while (true) {
    DWORD wanted = count;
    DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD status = ::WNetEnumResourceW(walk.native, &wanted, buffer.data(), &size);
    // Grows the buffer to at least the reported size, or to double its size (16 KiB to 32 KiB and
    // so on), but only while it is under 16 MiB; beyond that, ERROR_MORE_DATA is returned as an
    // error.
    if (status == ERROR_MORE_DATA && buffer.size() < (1u << 24)) {
      // Not even one entry fitted: `size` says how much one needs.
      buffer.resize(std::max<std::size_t>(size, buffer.size() * 2));
      continue;
    }
    // Reaching the end marks the walk ended, so later calls stop fetching, and ERROR_NO_MORE_ITEMS
    // is still returned; EnumResource reports it only when nothing is pending.
    if (status == ERROR_NO_MORE_ITEMS) walk.ended = true;
    if (status != NO_ERROR) return Fail(status);
    // The records' string pointers point into buffer, so each string is converted before the
    // buffer goes away; wanted now holds how many records came back.
    const auto* resources = reinterpret_cast<const NETRESOURCEW*>(buffer.data());
    for (DWORD i = 0; i < wanted; ++i) {
      NetResource entry;
      entry.scope = resources[i].dwScope;
      entry.type = resources[i].dwType;
      entry.displayType = resources[i].dwDisplayType;
      entry.usage = resources[i].dwUsage;
      entry.localName = Narrow(resources[i].lpLocalName);
      entry.remoteName = Narrow(resources[i].lpRemoteName);
      entry.comment = Narrow(resources[i].lpComment);
      entry.provider = Narrow(resources[i].lpProvider);
      walk.pending.push_back(std::move(entry));
    }
    return kErrorSuccess;
  }
}

// Removes the walk first so that no new call can find it, then takes its mutex to wait for any
// running EnumResource before closing the native handle.
WinError Win32Network::CloseEnum(EnumHandle handle) {
  const auto walk = enums_.Remove(handle);
  if (!walk) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock((*walk)->mutex);
  return Result(::WNetCloseEnum((*walk)->native));
}

WinError Win32Network::GetLastExtendedError(std::string* description, std::string* provider) {
  wchar_t text[1024] = {};
  wchar_t name[256] = {};
  DWORD providerCode = 0;  // the provider's own code; the callers read the texts
  if (WinError error = Result(::WNetGetLastErrorW(&providerCode, text, 1024, name, 256))) {
    return error;
  }
  *description = Narrow(text);
  *provider = Narrow(name);
  return kErrorSuccess;
}

WinError Win32Network::AddConnection(std::string_view remoteName, const std::string* password,
                                     std::string_view user, std::uint32_t flags) {
  std::wstring remote = Widen(remoteName);
  const std::wstring wideUser = Widen(user);
  NETRESOURCEW resource{};
  resource.dwType = RESOURCETYPE_ANY;
  resource.lpRemoteName = remote.data();
  // A null password is passed to the call as null. A given password, even an empty one, is widened
  // into a WideSecret that is wiped when this block ends.
  if (password) {
    const WideSecret secret(*password);
    return Result(::WNetAddConnection2W(&resource, secret.c_str(),
                                        wideUser.empty() ? nullptr : wideUser.c_str(), flags));
  }
  return Result(::WNetAddConnection2W(&resource, nullptr,
                                      wideUser.empty() ? nullptr : wideUser.c_str(), flags));
}

WinError Win32Network::CancelConnection(std::string_view remoteName, std::uint32_t flags,
                                        bool force) {
  // With force set, the connection is closed even while files or jobs are open on it.
  return Result(::WNetCancelConnection2W(Widen(remoteName).c_str(), flags, force ? TRUE : FALSE));
}

WinError Win32Network::GetLanmanProviderName(std::string* name) {
  wchar_t buffer[256] = {};
  DWORD size = 256;
  if (WinError error = Result(::WNetGetProviderNameW(WNNC_NET_LANMAN, buffer, &size))) {
    return error;
  }
  *name = Narrow(buffer);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
