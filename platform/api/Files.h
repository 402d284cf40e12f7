#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

// File attributes, with their Windows values.
inline constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kFileAttributeHidden = 0x02;
inline constexpr std::uint32_t kFileAttributeSystem = 0x04;
inline constexpr std::uint32_t kFileAttributeVolumeLabel = 0x08;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeArchive = 0x20;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
/// A symbolic link or junction: GetFileAttributes reports the link itself, not what it names.
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

/// One entry of a folder listing (WIN32_FIND_DATA, the fields the program reads).
struct FindData {
  std::string name;
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::int64_t lastWriteUnixSeconds = 0;
};

/// CreateFileA creation dispositions the program uses.
enum class CreateDisposition {
  CreateNew,
  CreateAlways,
  OpenExisting,
  OpenAlways,
};

/// An open file (a handle from CreateFileA).
class FileStream {
 public:
  virtual ~FileStream() = default;
  virtual WinError Read(std::span<std::uint8_t> buffer, std::size_t* read) = 0;
  virtual WinError Write(std::span<const std::uint8_t> bytes) = 0;
  virtual WinError SeekToEnd() = 0;
  virtual WinError Flush() = 0;
};

struct OpenFileOptions {
  CreateDisposition disposition = CreateDisposition::OpenExisting;
  bool read = true;
  bool write = false;
  /// Share mode: false asks for exclusive use (FILE_SHARE_NONE), as IsFileInUse does.
  bool shareRead = true;
  bool shareWrite = true;
};

/// Reads of a file whose size someone else decides stop here: no shell link comes near it.
inline constexpr std::size_t kMaxLinkFileBytes = 256 * 1024;

/// The file and folder functions of Win32 on local paths ("C:\...") and administrative-share
/// paths ("\\MACHINE\C$\..."). Names are compared ignoring letter case and created as written.
/// On another machine's share nothing is done through a symbolic link or junction, nor to a file
/// that is no plain file: a path that passes through one fails with ERROR_CANT_ACCESS_FILE, so a
/// planted link cannot send a write, copy or delete elsewhere.
class Files {
 public:
  virtual ~Files() = default;

  virtual WinError CreateDirectory(std::string_view path) = 0;
  virtual WinError RemoveDirectory(std::string_view path) = 0;
  /// CopyFileA; with failIfExists an existing destination gives ERROR_FILE_EXISTS.
  virtual WinError CopyFile(std::string_view source, std::string_view destination,
                            bool failIfExists) = 0;
  virtual WinError MoveFile(std::string_view source, std::string_view destination) = 0;
  /// MoveFileEx with MOVEFILE_REPLACE_EXISTING: an existing destination file is replaced in one
  /// step (a folder or a read-only file is not: ERROR_ACCESS_DENIED).
  virtual WinError MoveFileReplacing(std::string_view source, std::string_view destination) = 0;
  virtual WinError DeleteFile(std::string_view path) = 0;
  /// GetFileAttributesA; kInvalidFileAttributes with the thread's last error set on failure.
  virtual std::uint32_t GetFileAttributes(std::string_view path) = 0;
  virtual WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) = 0;
  /// FindFirstFile/FindNextFile over `pattern` (a folder path, a backslash and a mask with * and
  /// ?). No match gives ERROR_FILE_NOT_FOUND; a missing folder ERROR_PATH_NOT_FOUND. The entries
  /// "." and ".." are listed for a folder's "*" as Windows lists them.
  virtual WinError FindFiles(std::string_view pattern, std::vector<FindData>* entries) = 0;
  virtual WinError OpenFile(std::string_view path, const OpenFileOptions& options,
                            std::unique_ptr<FileStream>* stream) = 0;

  /// Whole-file helpers over OpenFile, for the many callers that read or write a file at once.
  /// A file longer than `maxBytes` is not read: ERROR_FILE_TOO_LARGE.
  WinError ReadWholeFile(std::string_view path, std::size_t maxBytes,
                         std::vector<std::uint8_t>* bytes);
  /// Writes a temporary file beside `path` and moves it over `path`, so a failure at any step
  /// (or a process killed part way) leaves the old file whole or no file; the temporary file is
  /// removed on every failure that lets it be. Closed without a flush to disk.
  WinError WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes);
  /// The name of a new temporary file in the folder of `path` (same separator), for a write or
  /// copy that is moved into place.
  static std::string TemporarySibling(std::string_view path);
};

}  // namespace lw::platform
