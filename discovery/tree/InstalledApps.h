#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lw::discovery {

/// The lines of a memo text: split at CR LF, LF or CR; a line end at the very end starts no
/// further line, so "a\r\nb\r\n" is two lines and "" none.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace lw::discovery
