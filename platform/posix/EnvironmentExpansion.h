#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lw::platform::posix {

using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

/// ExpandEnvironmentStringsA's rules: each %NAME% of a variable that exists is replaced by its
/// value; a reference to a missing variable stays as written and its closing percent sign may
/// open the next reference; a lone percent sign stays.
std::string ExpandPercentReferences(std::string_view text, const VariableLookup& lookup);

/// The value of the process's environment variable `name`, its name compared ignoring letter
/// case as Windows compares it.
std::optional<std::string> EnvironmentVariableIgnoringCase(std::string_view name);

}  // namespace lw::platform::posix
