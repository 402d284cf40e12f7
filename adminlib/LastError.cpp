#include "adminlib/LastError.h"

#include <mutex>

#include "adminlib/ErrorMessageException.h"
#include "adminlib/ProgramLog.h"
#include "platform/api/WinError.h"

namespace lw::adminlib {
namespace {

std::mutex recordMutex;
std::uint32_t recordCode = 0;
std::string recordText;
// This thread's own latest failure: the shared record may hold another worker's by the time
// this one reports.
thread_local std::string threadText;

void Store(std::uint32_t code, std::string_view text) {
  threadText.assign(text.substr(0, kMaxLastErrorText));
  std::lock_guard lock(recordMutex);
  recordCode = code;
  recordText.assign(text.substr(0, kMaxLastErrorText));
}

// Recording must never fail its caller, which is usually reporting a failure of its own: a log
// that cannot be written loses this entry rather than turning the report into an exception.
void LogRecorded(std::uint32_t code, std::string_view text, bool forceLog) {
  try {
    if (!forceLog && !ForceLog()) return;
    WriteLogEntry(LogLevel::Error, "Error",
                  FormatText("ERROR %d: %s",
                             {static_cast<std::int32_t>(code), text.substr(0, kMaxLastErrorText)}));
  } catch (const std::exception&) {
  }
}

}  // namespace

void SetLastErrorCode(std::uint32_t code, bool forceLog) {
  if (code == 0) return;
  const char* own = VktErrorText(code);
  const std::string text = own ? std::string(own) : platform::WindowsErrorText(code);
  Store(code, text);
  LogRecorded(code, text, forceLog);
}

void SetLastOSError(bool forceLog) {
  SetLastErrorCode(platform::GetThreadLastError(), forceLog);
}

void SetLastErrorText(std::string_view text, bool forceLog, std::uint32_t code) {
  if (code == 0 || text.empty()) return;
  Store(code, text);
  LogRecorded(code, text, forceLog);
}

void SetLastErrorFmt(std::string_view format, std::initializer_list<FormatArg> args,
                     std::uint32_t code, bool forceLog) {
  SetLastErrorText(FormatText(format, args), forceLog, code);
}

std::string GetLastErrorText() {
  std::lock_guard lock(recordMutex);
  return recordText;
}

std::string GetThreadLastErrorText() {
  return threadText;
}

void ClearThreadLastErrorText() {
  threadText.clear();
}

std::uint32_t GetLastErrorCode() {
  std::lock_guard lock(recordMutex);
  return recordCode;
}

void RaiseLastError(std::string_view context1, std::string_view context2) {
  if (platform::GetThreadLastError() != 0) SetLastOSError();
  throw EErrorMessageException(GetLastErrorText(), context1, context2);
}

}  // namespace lw::adminlib
