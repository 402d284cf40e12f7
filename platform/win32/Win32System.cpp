/*
 * Supplies the process's view of Windows: computer and user names, environment expansion, the real
 * OS version, the command line given at construction, the executable path and kernel named
 * mutexes. The getters fall back to a fixed value instead of failing: "LOCALHOST", an empty user
 * name, the unexpanded text, a default version or the first command-line argument. Named mutexes
 * are handed out as KernelMutex objects that own their handle.
 */
#include "platform/win32/Win32System.h"

#include "platform/win32/WideText.h"
#include "platform/win32/WinHeaders.h"

namespace lw::platform::win32 {
namespace {

// Owns one kernel mutex handle and closes it on destruction; copying is disabled so the handle is
// closed once.
class KernelMutex final : public NamedMutex {
 public:
  explicit KernelMutex(HANDLE handle) : handle_(handle) {}
  ~KernelMutex() override { ::CloseHandle(handle_); }
  KernelMutex(const KernelMutex&) = delete;
  KernelMutex& operator=(const KernelMutex&) = delete;

  WinError Wait(std::uint32_t milliseconds) override {
    switch (::WaitForSingleObject(handle_, milliseconds)) {
      case WAIT_OBJECT_0:
      // An abandoned wait still grants ownership, so it is reported as a normal acquisition.
      case WAIT_ABANDONED:  // the previous owner ended without releasing: ours now
        return kErrorSuccess;
      case WAIT_TIMEOUT:
        // A timeout is a distinct failure the caller can tell from other errors.
        return Fail(WAIT_TIMEOUT);
      default:
        return FailWithLastError();
    }
  }

  WinError Release() override {
    // Fails unless the calling thread owns the mutex.
    return ::ReleaseMutex(handle_) ? kErrorSuccess : FailWithLastError();
  }

 private:
  HANDLE handle_;
};

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

}  // namespace

Win32System::Win32System(std::vector<std::string> commandLine)
    : commandLine_(std::move(commandLine)) {}

std::string Win32System::ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success `size` holds the name's length without the terminator.
  if (!::GetComputerNameW(name, &size)) return "LOCALHOST";
  return Narrow(std::wstring_view(name, size));
}

std::string Win32System::UserName() {
  wchar_t name[UNLEN + 1] = {};
  DWORD size = UNLEN + 1;
  if (!::GetUserNameW(name, &size)) return "";
  return Narrow(name);
}

std::string Win32System::ExpandEnvironmentStrings(std::string_view text) {
  const std::wstring source = Widen(text);
  // The returned size counts the terminator, and zero means the call failed.
  DWORD size = ::ExpandEnvironmentStringsW(source.c_str(), nullptr, 0);
  while (size > 0) {
    std::wstring expanded(size, L'\0');
    const DWORD needed = ::ExpandEnvironmentStringsW(source.c_str(), expanded.data(), size);
    if (needed == 0) break;
    // A larger `needed` means the variables changed between calls; the loop retries with the new
    // size.
    if (needed <= size) return Narrow(expanded.c_str());
    size = needed;
  }
  // Any failure returns the text unexpanded.
  return std::string(text);
}

OsVersionInfo Win32System::OsVersion() {
  // GetVersionEx reports what the executable's manifest claims; ntdll tells the truth.
  OsVersionInfo info;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(
                                   ::GetProcAddress(ntdll, "RtlGetVersion")))
                             : nullptr;
  // When the function is missing or fails, `info` keeps its default values.
  if (rtlGetVersion && rtlGetVersion(&version) == 0) {
    info.platform = static_cast<OsVersionInfo::PlatformId>(version.dwPlatformId);
    info.major = version.dwMajorVersion;
    info.minor = version.dwMinorVersion;
    info.build = version.dwBuildNumber;
  }
  return info;
}

std::vector<std::string> Win32System::CommandLine() {
  return commandLine_;
}

std::string Win32System::ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // On failure the first command-line argument stands in, or an empty string when there is none.
    if (length == 0) return commandLine_.empty() ? "" : commandLine_.front();
    // A length equal to the buffer size means truncation; with 260 characters a 260-character
    // result doubles the buffer to 520 and tries again.
    if (length < path.size()) return Narrow(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

WinError Win32System::CreateNamedMutex(std::string_view name, std::unique_ptr<NamedMutex>* mutex) {
  // Not requesting initial ownership means the caller must Wait to own it; an existing mutex of
  // the same name is opened rather than created.
  HANDLE handle = ::CreateMutexW(nullptr, FALSE, Widen(name).c_str());
  if (!handle) return FailWithLastError();
  *mutex = std::make_unique<KernelMutex>(handle);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
