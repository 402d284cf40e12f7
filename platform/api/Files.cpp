#include "platform/api/Files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

namespace lw::platform {
namespace {

// Distinct names for temporary files of every process and thread: a random start per process
// (two runs on one share do not meet) and a counter within it.
std::uint64_t NextTemporaryNumber() {
  static const std::uint64_t start = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  return start + counter.fetch_add(1);
}

}  // namespace

std::string Files::TemporarySibling(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  char name[32];
  std::snprintf(name, sizeof name, "~lw%016llx.tmp",
                static_cast<unsigned long long>(NextTemporaryNumber()));
  return std::string(folder) + name;
}

WinError Files::ReadWholeFile(std::string_view path, std::size_t maxBytes,
                              std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  std::unique_ptr<FileStream> stream;
  OpenFileOptions options;
  options.disposition = CreateDisposition::OpenExisting;
  if (WinError error = OpenFile(path, options, &stream)) return error;
  std::uint8_t buffer[65536];
  while (true) {
    std::size_t read = 0;
    // One byte more than allowed tells a file that is too long from one that just fits.
    const std::size_t room = maxBytes + 1 - bytes->size();
    if (WinError error = stream->Read(std::span(buffer, std::min(sizeof buffer, room)), &read))
      return error;
    if (read == 0) return kErrorSuccess;
    bytes->insert(bytes->end(), buffer, buffer + read);
    if (bytes->size() > maxBytes) {
      bytes->clear();
      SetThreadLastError(kErrorFileTooLarge);
      return kErrorFileTooLarge;
    }
  }
}

WinError Files::WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes) {
  const std::string temporary = TemporarySibling(path);
  WinError error = kErrorSuccess;
  {
    std::unique_ptr<FileStream> stream;
    OpenFileOptions options;
    // A new name only: an existing file (or a link planted under the name) is never opened.
    options.disposition = CreateDisposition::CreateNew;
    options.read = false;
    options.write = true;
    options.shareRead = false;
    options.shareWrite = false;
    if ((error = OpenFile(temporary, options, &stream))) return error;
    // A plain close, no flush to disk: these are files of other machines (links), and the
    // program's own files go through their atomic saves.
    error = stream->Write(bytes);
  }
  if (!error) error = MoveFileReplacing(temporary, path);
  if (error) {
    DeleteFile(temporary);
    SetThreadLastError(error);
  }
  return error;
}

}  // namespace lw::platform
