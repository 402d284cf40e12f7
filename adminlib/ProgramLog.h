#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adminlib/TextFormat.h"
#include "adminlib/VktLog.h"
#include "platform/Platform.h"

namespace lw::adminlib {

// The program's log: one TVktLog beside the executable, emptied by the first entry of a run.
// Every helper below does nothing while no log is installed.

enum class LogLevel { Error = 0, Info = 1, Trace = 2, Alert = 3 };

/// "Error", "Info", "Trace" or "Alert".
const char* LogLevelName(LogLevel level);

/// The path with its extension replaced by `extension` (added when it has none).
std::string ChangeFileExt(std::string_view path, std::string_view extension);

/// Installs the program's log: the executable's path with the extension ".Log", creation mode 0.
/// The file is not touched until the first entry.
void InstallProgramLog(platform::Platform& platform);
/// Installs a log of the given file (creation mode 0), for tests and tools.
void InstallProgramLog(platform::Platform& platform, std::string fileName);
void UninstallProgramLog();
/// The installed log, or null.
std::shared_ptr<TVktLog> ProgramLog();

/// True when the command line (after the program itself) holds "-FORCELOG" or "/FORCELOG" in any
/// letter case.
bool HasForceLogSwitch(const std::vector<std::string>& commandLine);

/// Whether every recorded error and trace entry is logged. Decided once, at the first call while
/// a log is installed, from that platform's command line; when true, the entry
/// "Trace,FORCELOG=True" is written at that moment.
bool ForceLog();
/// Forgets the decision of ForceLog, so a test can decide again with another command line.
void ResetForceLogForTesting();

/// One line: level, title, then each non-empty text, separated by commas.
void WriteLogEntry(LogLevel level, std::string_view title, std::string_view text1 = {},
                   std::string_view text2 = {}, std::string_view text3 = {});
void LogError(std::string_view title, std::string_view text1 = {}, std::string_view text2 = {});
/// Error entry titled "API Error" with the system's message for the thread's last Windows error.
void LogApiError(std::string_view text1 = {}, std::string_view text2 = {});
/// Error entry titled "Error" with the last-error record's text.
void LogLastErrorText(std::string_view text1 = {}, std::string_view text2 = {});
/// Trace entry, written only when ForceLog().
void LogTrace(std::string_view title, std::string_view text1 = {}, std::string_view text2 = {});
void LogTraceFmt(std::string_view format, std::initializer_list<FormatArg> args,
                 std::string_view text1 = {}, std::string_view text2 = {});

}  // namespace lw::adminlib
