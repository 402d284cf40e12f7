#include "adminlib/VktLog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "adminlib/TextFormat.h"
#include "platform/api/WinError.h"

namespace lw::adminlib {
namespace {

[[noreturn]] void Fail(const char* format, platform::WinError error) {
  throw LogFileError(FormatText(format, {platform::WindowsErrorText(error)}));
}

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// The same file must give the same mutex name whichever way it was named, so a relative name is
// made full first.
std::string FullName(const std::string& name) {
  if (HasDrive(name) || name.starts_with('\\') || name.starts_with('/')) return name;
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(name, error);
  return error ? name : full.string();
}

}  // namespace

std::string LogMutexName(std::string_view fullFileName) {
  std::string name(fullFileName);
  std::replace(name.begin(), name.end(), '\\', '.');
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

TVktLog::TVktLog(std::shared_ptr<platform::Files> files, std::shared_ptr<platform::System> system,
                 std::string fileName, std::uint8_t creationMode)
    : files_(std::move(files)),
      system_(std::move(system)),
      creationMode_(creationMode),
      fileName_(std::move(fileName)) {}

TVktLog::~TVktLog() {
  std::lock_guard lock(stateMutex_);
  CloseLocked();
  mutex_.reset();
}

std::string TVktLog::FileName() const {
  std::lock_guard lock(stateMutex_);
  return fileName_;
}

void TVktLog::SetFileName(std::string_view name) {
  std::lock_guard lock(stateMutex_);
  if (name == fileName_) return;
  fileName_ = name;
  CloseLocked();
}

bool TVktLog::IsOpen() const {
  std::lock_guard lock(stateMutex_);
  return open_;
}

void TVktLog::SetBeforeWrite(BeforeWriteEvent event) {
  std::lock_guard lock(stateMutex_);
  beforeWrite_ = std::move(event);
}

void TVktLog::Open() {
  std::lock_guard lock(stateMutex_);
  OpenLocked();
}

void TVktLog::OpenLocked() {
  if (open_) return;
  if (fileName_.empty()) throw LogFileError("No log file name specified.");
  mutex_.reset();
  platform::OpenFileOptions options;
  options.disposition = creationMode_ == kCreateNew ? platform::CreateDisposition::CreateAlways
                                                    : platform::CreateDisposition::OpenAlways;
  options.read = true;
  options.write = true;
  options.shareRead = true;
  options.shareWrite = true;
  std::unique_ptr<platform::FileStream> stream;
  if (platform::WinError error = files_->OpenFile(fileName_, options, &stream)) {
    Fail("LogVkt CreateFile, Error: %s", error);
  }
  std::unique_ptr<platform::NamedMutex> mutex;
  // The file is dropped with a failed mutex, so a later Open starts cleanly instead of leaving
  // a handle behind.
  if (platform::WinError error =
          system_->CreateNamedMutex(LogMutexName(FullName(fileName_)), &mutex)) {
    Fail("LogVkt CreateMutex, Error: %s", error);
  }
  stream_ = std::move(stream);
  mutex_ = std::move(mutex);
  open_ = true;
}

void TVktLog::Write(std::string_view bytes) {
  BeforeWriteEvent event;
  {
    std::lock_guard lock(stateMutex_);
    event = beforeWrite_;
  }
  if (event) {
    bool allow = true;
    event(*this, bytes, allow);
    if (!allow) return;
  }
  std::lock_guard lock(stateMutex_);
  OpenLocked();
  if (platform::WinError error = mutex_->Wait(kMutexWaitMs)) {
    Fail("LogVkt WaitForSingleObject, Error: %s", error);
  }
  // From here on the mutex is released on every path: a failed write must not block every other
  // writer of the file.
  if (platform::WinError error = stream_->SeekToEnd()) {
    mutex_->Release();
    Fail("LogVkt SetFilePointer, Error: %s", error);
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  platform::WinError error = stream_->Write(std::span<const std::uint8_t>(data, bytes.size()));
  if (error == platform::kErrorSuccess) error = stream_->Flush();
  if (error != platform::kErrorSuccess) {
    mutex_->Release();
    Fail("LogVkt WriteFile, Error: %s", error);
  }
  if (platform::WinError released = mutex_->Release()) {
    Fail("LogVkt ReleaseMutex, Error: %s", released);
  }
}

void TVktLog::WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void TVktLog::Close() {
  std::lock_guard lock(stateMutex_);
  CloseLocked();
}

void TVktLog::CloseLocked() {
  stream_.reset();
  open_ = false;
}

}  // namespace lw::adminlib
