#include "platform/api/Files.h"

namespace lw::platform {

WinError Files::ReadWholeFile(std::string_view path, std::vector<std::uint8_t>* bytes) {
  std::unique_ptr<FileStream> stream;
  OpenFileOptions options;
  options.disposition = CreateDisposition::OpenExisting;
  if (WinError error = OpenFile(path, options, &stream)) return error;
  bytes->clear();
  std::uint8_t buffer[65536];
  while (true) {
    std::size_t read = 0;
    if (WinError error = stream->Read(buffer, &read)) return error;
    if (read == 0) return kErrorSuccess;
    bytes->insert(bytes->end(), buffer, buffer + read);
  }
}

WinError Files::WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes) {
  std::unique_ptr<FileStream> stream;
  OpenFileOptions options;
  options.disposition = CreateDisposition::CreateAlways;
  options.read = false;
  options.write = true;
  options.shareRead = false;
  options.shareWrite = false;
  if (WinError error = OpenFile(path, options, &stream)) return error;
  // A plain close, no flush to disk: these are files of other machines (links), and the
  // program's own files go through their atomic saves.
  return stream->Write(bytes);
}

}  // namespace lw::platform
