#pragma once

#include <string_view>

namespace lw::platform::posix {

/// True when `name` matches the FindFirstFile mask `mask`, with the rules Windows applies:
/// letter case is ignored, "*.*" and "*" match every name, "*." matches names without an
/// extension, a "?" before a dot or at the end may match nothing ("a?.txt" finds "a.txt"), and
/// a "." before a wildcard or at the end may match the end of the name ("a.*" finds "a").
bool MatchesDosMask(std::string_view mask, std::string_view name);

}  // namespace lw::platform::posix
