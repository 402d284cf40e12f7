#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/api/Files.h"
#include "platform/api/System.h"

namespace lw::adminlib {

/// A log file that cannot be opened or written.
class LogFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The name of the named mutex that serialises every writer of one log file, in any thread or
/// process: the file's full name with each backslash replaced by "." and lower-cased.
std::string LogMutexName(std::string_view fullFileName);

/// A plain-text log file shared by threads and processes. Each Write appends its bytes as one
/// unit under the file's named mutex and reaches the disk before the mutex is released.
class TVktLog {
 public:
  /// Creation mode 0 empties the file when it is first opened; 1 appends to an existing file.
  static constexpr std::uint8_t kCreateNew = 0;
  static constexpr std::uint8_t kAppend = 1;
  /// Waiting longer than this for another writer is an error.
  static constexpr std::uint32_t kMutexWaitMs = 1000;

  /// Called before each Write with allow = true; leaving allow false drops the entry.
  using BeforeWriteEvent = std::function<void(TVktLog& sender, std::string_view text, bool& allow)>;

  TVktLog(std::shared_ptr<platform::Files> files, std::shared_ptr<platform::System> system,
          std::string fileName = {}, std::uint8_t creationMode = kCreateNew);
  ~TVktLog();
  TVktLog(const TVktLog&) = delete;
  TVktLog& operator=(const TVktLog&) = delete;

  std::string FileName() const;
  /// A different name closes the file; the next entry opens the new one.
  void SetFileName(std::string_view name);
  std::uint8_t CreationMode() const { return creationMode_; }
  bool IsOpen() const;
  void SetBeforeWrite(BeforeWriteEvent event);

  /// Opens the file and its mutex; nothing when already open. Throws LogFileError.
  void Open();
  /// Throws LogFileError when the file cannot be opened, locked or written.
  void Write(std::string_view bytes);
  void WriteText(std::string_view text) { Write(text); }
  /// The text followed by carriage return and line feed, written as one unit.
  void WriteLine(std::string_view text);
  /// Closes the file; the mutex stays until the next Open or destruction.
  void Close();

 private:
  void OpenLocked();
  void CloseLocked();

  const std::shared_ptr<platform::Files> files_;
  const std::shared_ptr<platform::System> system_;
  const std::uint8_t creationMode_;
  // Guards everything below and makes one writer at a time of this object, so two threads that
  // write the first entry together open the file once.
  mutable std::mutex stateMutex_;
  std::string fileName_;
  bool open_ = false;
  std::unique_ptr<platform::FileStream> stream_;
  std::unique_ptr<platform::NamedMutex> mutex_;
  BeforeWriteEvent beforeWrite_;
};

}  // namespace lw::adminlib
