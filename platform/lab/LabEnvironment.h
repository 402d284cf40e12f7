#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/regfile/RegTree.h"

namespace lw::platform::lab {

/// The system environment a machine's registry defines: SYSTEMROOT and SYSTEMDRIVE from the
/// version key, the variables of the session manager's environment (expanded), PROGRAMFILES,
/// COMMONPROGRAMFILES, ALLUSERSPROFILE, PROGRAMDATA and COMPUTERNAME. Names are in capitals.
std::map<std::string, std::string> MachineEnvironment(const regfile::RegKey& hklm,
                                                      const std::string& computerName);

/// The text of a REG_SZ or REG_EXPAND_SZ value, up to its first NUL; empty for other types.
std::string RegValueText(const regfile::RegValue& value);

/// ExpandEnvironmentStrings with the given variables: "%NAME%" is replaced when NAME (ignoring
/// case) is known and left as written otherwise.
std::string ExpandWith(const std::map<std::string, std::string>& variables, std::string_view text);

}  // namespace lw::platform::lab
