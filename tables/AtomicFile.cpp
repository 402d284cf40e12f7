#include "tables/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <system_error>

#include "platform/NewFile.h"

namespace lw::tables {
namespace {

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An output buffer over a C stream: the one portable way to write to a file that was created
// exclusively ("x"), which std::ofstream cannot ask for.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(std::FILE* file) : file_(file) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  /// Writes what is buffered; false (with errno) when the disk refused it.
  bool Drain() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (size != 0 && std::fwrite(pbase(), 1, size, file_) != size) return false;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  std::FILE* file_;
  std::array<char, 64 * 1024> buffer_{};
};

// `<file>.<16 random hex digits>.tmp`: nobody can plant something under a name not yet chosen.
std::filesystem::path TemporaryName(const std::filesystem::path& file) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t tag = generator();
  std::string suffix = ".";
  for (int shift = 60; shift >= 0; shift -= 4)
    suffix += "0123456789abcdef"[(tag >> shift) & 15];
  std::filesystem::path temporary = file;
  temporary += suffix + ".tmp";
  return temporary;
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& file,
                           const std::function<void(std::ostream&)>& write) {
  const std::string prefix = "cannot save " + file.string() + ": ";
  std::filesystem::path temporary;
  FilePtr out;
  std::error_code createError;
  // The temporary file is new or nothing: a name that exists, even as a dangling link, is skipped.
  for (int attempt = 0; attempt < 8 && !out; ++attempt) {
    temporary = TemporaryName(file);
    out.reset(platform::CreateNewFileForWriting(temporary, createError));
    if (!out && createError != std::errc::file_exists) break;
  }
  if (!out) {
    throw FileSaveError(prefix + "cannot create a temporary file beside it (" +
                        createError.message() + ")");
  }

  std::error_code ignored;
  const auto discard = [&] {
    out.reset();
    std::filesystem::remove(temporary, ignored);
  };
  int error = 0;
  try {
    FileBuffer buffer(out.get());
    std::ostream stream(&buffer);
    write(stream);
    stream.flush();
    if (!stream || !buffer.Drain() || std::fflush(out.get()) != 0) error = errno ? errno : EIO;
  } catch (...) {
    discard();
    throw;
  }
  if (std::fclose(out.release()) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) {
    std::filesystem::remove(temporary, ignored);
    throw FileSaveError(prefix + "write error (" + ErrnoText(error) + ")");
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, file, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    throw FileSaveError(prefix + renameError.message());
  }
}

void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  ReplaceFileAtomically(file, [&](std::ostream& out) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  });
}

}  // namespace lw::tables
