#pragma once

#include <string_view>

namespace lw::discovery {

/// Orders texts the way the desktop's locale sorts them: blanks and punctuation before digits,
/// digits before letters, letters alphabetically whatever their case; only texts equal but for
/// case are then told apart, lower case first. Answers <0, 0 or >0.
int CompareCaptions(std::string_view a, std::string_view b);

/// The same order without the final case test (equal texts but for case compare equal).
int CompareCaptionsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace lw::discovery
