#pragma once

#include <string>
#include <string_view>

namespace lw::widgets {

/// A status text split at its "<RED>" ... "</RED>" markers (the markers are dropped).
struct RedMarkup {
  std::string before;
  std::string red;
  std::string after;  // at most 255 characters
  bool marked = false;
};

/// Without "<RED>" the whole text is `before`. A "<RED>" without its "</RED>" marks the rest.
RedMarkup SplitRedMarkup(std::string_view text);

}  // namespace lw::widgets
