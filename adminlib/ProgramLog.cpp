#include "adminlib/ProgramLog.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "adminlib/LastError.h"
#include "platform/api/WinError.h"

namespace lw::adminlib {
namespace {

std::mutex installMutex;
std::shared_ptr<TVktLog> installedLog;
std::shared_ptr<platform::System> installedSystem;

// Held while the decision is taken and its trace entry written, so no other entry can come
// before that trace entry.
std::mutex forceLogMutex;
std::optional<bool> forceLogDecision;

std::shared_ptr<platform::System> InstalledSystem() {
  std::lock_guard lock(installMutex);
  return installedLog ? installedSystem : nullptr;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "Error";
    case LogLevel::Info:
      return "Info";
    case LogLevel::Trace:
      return "Trace";
    case LogLevel::Alert:
      return "Alert";
  }
  return "Error";
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t dot = path.find_last_of(".\\/:");
  const bool hasExtension = dot != std::string_view::npos && path[dot] == '.';
  std::string result(hasExtension ? path.substr(0, dot) : path);
  result += extension;
  return result;
}

void InstallProgramLog(platform::Platform& platform) {
  InstallProgramLog(platform, ChangeFileExt(platform.system->ModulePath(), ".Log"));
}

void InstallProgramLog(platform::Platform& platform, std::string fileName) {
  auto log = std::make_shared<TVktLog>(platform.files, platform.system, std::move(fileName),
                                       TVktLog::kCreateNew);
  std::lock_guard lock(installMutex);
  installedLog = std::move(log);
  installedSystem = platform.system;
}

void UninstallProgramLog() {
  // The log is closed outside the lock, after its last writer let go of it.
  std::shared_ptr<TVktLog> old;
  {
    std::lock_guard lock(installMutex);
    old = std::move(installedLog);
    installedSystem.reset();
  }
}

std::shared_ptr<TVktLog> ProgramLog() {
  std::lock_guard lock(installMutex);
  return installedLog;
}

bool HasForceLogSwitch(const std::vector<std::string>& commandLine) {
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    const std::string& argument = commandLine[i];
    if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
        EqualsIgnoringCase(std::string_view(argument).substr(1), "FORCELOG")) {
      return true;
    }
  }
  return false;
}

bool ForceLog() {
  std::lock_guard lock(forceLogMutex);
  if (forceLogDecision) return *forceLogDecision;
  const std::shared_ptr<platform::System> system = InstalledSystem();
  if (!system) return false;
  forceLogDecision = HasForceLogSwitch(system->CommandLine());
  if (*forceLogDecision) WriteLogEntry(LogLevel::Trace, FormatText("FORCELOG=%s", {"True"}));
  return *forceLogDecision;
}

void ResetForceLogForTesting() {
  std::lock_guard lock(forceLogMutex);
  forceLogDecision.reset();
}

void WriteLogEntry(LogLevel level, std::string_view title, std::string_view text1,
                   std::string_view text2, std::string_view text3) {
  const std::shared_ptr<TVktLog> log = ProgramLog();
  if (!log) return;
  std::string line = LogLevelName(level);
  line += ',';
  line += title;
  for (std::string_view text : {text1, text2, text3}) {
    if (text.empty()) continue;
    line += ',';
    line += text;
  }
  log->WriteLine(line);
}

void LogError(std::string_view title, std::string_view text1, std::string_view text2) {
  WriteLogEntry(LogLevel::Error, title, text1, text2);
}

void LogApiError(std::string_view text1, std::string_view text2) {
  const std::string system = platform::WindowsErrorText(platform::GetThreadLastError());
  WriteLogEntry(LogLevel::Error, "API Error", text1, text2, system);
}

void LogLastErrorText(std::string_view text1, std::string_view text2) {
  WriteLogEntry(LogLevel::Error, "Error", text1, text2, GetLastErrorText());
}

void LogTrace(std::string_view title, std::string_view text1, std::string_view text2) {
  if (!ForceLog()) return;
  WriteLogEntry(LogLevel::Trace, title, text1, text2);
}

void LogTraceFmt(std::string_view format, std::initializer_list<FormatArg> args,
                 std::string_view text1, std::string_view text2) {
  LogTrace(FormatText(format, args), text1, text2);
}

}  // namespace lw::adminlib
