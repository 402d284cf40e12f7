#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {

// A machine's own system variables, read from its registry, to expand paths the machine stores
// (profile folders written as "%SystemDrive%\Documents and Settings\...").

/// Lines "%NAME%=value" for SYSTEMROOT, SYSTEMDRIVE, TMP, TEMP, WINDIR and COMSPEC, in this
/// order. True when all six were found; the list keeps those found before a failure.
bool GetRemoteEnvironment(platform::Platform& p, std::string_view machine,
                          std::vector<std::string>& list);

/// Expands every reference "%name%" in the trimmed text with the list's values (names compared
/// ignoring case). A name not in the list records Windows error 1008 and fails, leaving the text
/// with the replacements made so far.
bool ExpandWithEnvironment(const std::vector<std::string>& list, std::string& text);

/// GetRemoteEnvironment, then ExpandWithEnvironment.
bool ExpandRemoteEnvironment(platform::Platform& p, std::string_view machine, std::string& text);

}  // namespace lw::adminlib
