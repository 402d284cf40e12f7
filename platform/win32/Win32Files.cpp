/*
 * Implements the Files interface over the wide-character Win32 file functions. Each method widens
 * its UTF-8 paths, makes one Win32 call and turns a FALSE result into a WinError from the thread's
 * last error. All methods except the attribute read and the search first check each path with
 * RefuseShareLinks. Replacing copies and moves go through MoveReplacing, which retries briefly
 * while another writer holds the destination. OpenFile hands back a HandleStream that owns the
 * opened handle and splits reads and writes into DWORD-sized calls.
 */
#include "platform/win32/Win32Files.h"

#include "platform/win32/WinHeaders.h"

#include <limits>

#include "platform/win32/ShareLinkGuard.h"
#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

// Turns a Win32 BOOL into a WinError; on FALSE the last error set by the call just made becomes
// the result, so nothing may run between that call and Check.
WinError Check(BOOL ok) {
  return ok ? kErrorSuccess : FailWithLastError();
}

// Converts a FILETIME to Unix seconds: dividing the ticks by 10^7 gives whole seconds since 1601,
// then the gap between the two epochs is subtracted; e.g. 116444736000000000 ticks gives
// 11644473600 - 11644473600 = 0. Sub-second parts are dropped.
std::int64_t UnixSeconds(const FILETIME& time) {
  // FILETIME counts 100-ns intervals since 1601-01-01.
  constexpr std::int64_t kEpochDifference = 11644473600LL;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ULL) - kEpochDifference;
}

// A FileStream over one open disk-file handle; it owns the handle and closes it on destruction,
// and copying is deleted so the handle is closed exactly once.
class HandleStream final : public FileStream {
 public:
  explicit HandleStream(HANDLE handle) : handle_(handle) {}
  ~HandleStream() override { ::CloseHandle(handle_); }
  HandleStream(const HandleStream&) = delete;
  HandleStream& operator=(const HandleStream&) = delete;

  // Makes a single ReadFile call of at most DWORD max bytes, so it may return fewer bytes than
  // asked; *read is 0 at end of file, and is reset first so a failure leaves no stale count.
  WinError Read(std::span<std::uint8_t> buffer, std::size_t* read) override {
    *read = 0;
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer.data(), wanted, &got, nullptr)) return FailWithLastError();
    *read = got;
    return kErrorSuccess;
  }

  // Loops until every byte is written, because WriteFile may write less than asked and one call
  // takes at most a DWORD count; e.g. a 5 GiB span goes out as 4294967295 bytes and then the rest.
  WinError Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(
          std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) {
        return FailWithLastError();
      }
      // A call that succeeds but writes nothing would otherwise loop forever, so it becomes
      // ERROR_WRITE_FAULT.
      if (written == 0) return Fail(ERROR_WRITE_FAULT);
      bytes = bytes.subspan(written);
    }
    return kErrorSuccess;
  }

  WinError SeekToEnd() override {
    LARGE_INTEGER zero{};
    // A zero offset from FILE_END puts the next write at the current end, as an append needs.
    return Check(::SetFilePointerEx(handle_, zero, nullptr, FILE_END));
  }

  WinError Flush() override { return Check(::FlushFileBuffers(handle_)); }

 private:
  HANDLE handle_;
};

// Maps the portable disposition to CreateFileW's; a value outside the four cases falls back to
// OPEN_EXISTING, which never creates a file.
DWORD Disposition(CreateDisposition disposition) {
  switch (disposition) {
    case CreateDisposition::CreateNew:
      return CREATE_NEW;
    case CreateDisposition::CreateAlways:
      return CREATE_ALWAYS;
    case CreateDisposition::OpenExisting:
      return OPEN_EXISTING;
    case CreateDisposition::OpenAlways:
      return OPEN_ALWAYS;
  }
  return OPEN_EXISTING;
}

// MoveFileEx over a file that another writer is replacing at the same moment is refused for a
// moment (access denied or a sharing violation); a few short retries let both writes land whole.
BOOL MoveReplacing(const std::wstring& from, const std::wstring& to) {
  // Makes up to 21 attempts with 5 ms sleeps between them, about 100 ms in all, and retries only
  // on the two transient errors; any other error returns at once with the last error left set for
  // the caller.
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return TRUE;
    const DWORD error = ::GetLastError();
    if (attempt == 20 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
      return FALSE;
    ::Sleep(5);
    ::SetLastError(error);
  }
}

}  // namespace

WinError Win32Files::CreateDirectory(std::string_view path) {
  const std::wstring folder = Widen(path);
  if (WinError error = RefuseShareLinks(folder)) return error;
  return Check(::CreateDirectoryW(folder.c_str(), nullptr));
}

WinError Win32Files::RemoveDirectory(std::string_view path) {
  const std::wstring folder = Widen(path);
  if (WinError error = RefuseShareLinks(folder)) return error;
  return Check(::RemoveDirectoryW(folder.c_str()));
}

WinError Win32Files::CopyFile(std::string_view source, std::string_view destination,
                              bool failIfExists) {
  const std::wstring from = Widen(source);
  const std::wstring to = Widen(destination);
  if (WinError error = RefuseShareLinks(from)) return error;
  if (WinError error = RefuseShareLinks(to)) return error;
  // When an existing destination must make the copy fail, CopyFileW refuses by itself, so no
  // temporary file is needed.
  if (failIfExists) return Check(::CopyFileW(from.c_str(), to.c_str(), TRUE));
  // A copy over an existing file is built beside it and moved over it, so a failure part way
  // never leaves half a destination.
  const std::wstring temporary = Widen(TemporarySibling(destination));
  // The temporary is written with fail-if-exists, so a stray file of that name is never
  // overwritten.
  if (!::CopyFileW(from.c_str(), temporary.c_str(), TRUE)) return FailWithLastError();
  if (MoveReplacing(temporary, to)) return kErrorSuccess;
  // The move's error is saved before the clean-up calls, which can replace the thread's last
  // error.
  const DWORD error = ::GetLastError();
  ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only source's copy
  ::DeleteFileW(temporary.c_str());
  return Fail(error);
}

WinError Win32Files::MoveFile(std::string_view source, std::string_view destination) {
  const std::wstring from = Widen(source);
  const std::wstring to = Widen(destination);
  if (WinError error = RefuseShareLinks(from)) return error;
  if (WinError error = RefuseShareLinks(to)) return error;
  // MoveFileW refuses when the destination exists; MoveFileReplacing is the overwriting form.
  return Check(::MoveFileW(from.c_str(), to.c_str()));
}

WinError Win32Files::MoveFileReplacing(std::string_view source, std::string_view destination) {
  const std::wstring from = Widen(source);
  const std::wstring to = Widen(destination);
  if (WinError error = RefuseShareLinks(from)) return error;
  if (WinError error = RefuseShareLinks(to)) return error;
  return Check(MoveReplacing(from, to));
}

WinError Win32Files::DeleteFile(std::string_view path) {
  const std::wstring file = Widen(path);
  if (WinError error = RefuseShareLinks(file)) return error;
  return Check(::DeleteFileW(file.c_str()));
}

// Has no share-link check, and on failure hands INVALID_FILE_ATTRIBUTES back, so callers must test
// for that value.
std::uint32_t Win32Files::GetFileAttributes(std::string_view path) {
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) FailWithLastError();
  return attributes;
}

WinError Win32Files::SetFileAttributes(std::string_view path, std::uint32_t attributes) {
  const std::wstring file = Widen(path);
  if (WinError error = RefuseShareLinks(file)) return error;
  return Check(::SetFileAttributesW(file.c_str(), attributes));
}

// Clears entries and then gathers every match of the pattern; a pattern that matches nothing fails
// in FindFirstFileW with the list left empty.
WinError Win32Files::FindFiles(std::string_view pattern, std::vector<FindData>* entries) {
  entries->clear();
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(Widen(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return FailWithLastError();
  do {
    FindData entry;
    entry.name = Narrow(found.cFileName);
    entry.attributes = found.dwFileAttributes;
    // Joins the two 32-bit halves: high 1 and low 5 give 4294967301 bytes.
    entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entry.lastWriteUnixSeconds = UnixSeconds(found.ftLastWriteTime);
    entries->push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  // The loop ends when FindNextFileW fails, and ERROR_NO_MORE_FILES means the listing is complete.
  // The error is read before FindClose can change it; any other error returns with the entries
  // gathered so far left in place.
  const DWORD end = ::GetLastError();
  ::FindClose(search);
  return end == ERROR_NO_MORE_FILES ? kErrorSuccess : Fail(end);
}

// Options with neither read nor write open with access 0. Sharing never includes delete, so no one
// else can delete or rename the file while the stream is open.
WinError Win32Files::OpenFile(std::string_view path, const OpenFileOptions& options,
                              std::unique_ptr<FileStream>* stream) {
  const DWORD access = (options.read ? GENERIC_READ : 0) | (options.write ? GENERIC_WRITE : 0);
  const DWORD share =
      (options.shareRead ? FILE_SHARE_READ : 0) | (options.shareWrite ? FILE_SHARE_WRITE : 0);
  const std::wstring file = Widen(path);
  if (WinError error = RefuseShareLinks(file)) return error;
  HANDLE handle = ::CreateFileW(file.c_str(), access, share, nullptr,
                                Disposition(options.disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailWithLastError();
  // Only plain files: a pipe or device never ends or blocks a read.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return Fail(ERROR_CANT_ACCESS_FILE);
  }
  *stream = std::make_unique<HandleStream>(handle);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
