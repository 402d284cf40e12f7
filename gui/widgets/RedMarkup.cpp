/*
 * Splits a status text at the first "<RED>" and the first "</RED>" after it. For example,
 * "a<RED>b</RED>c" gives before "a", red "b", after "c", and marked true.
 */
#include "gui/widgets/RedMarkup.h"

namespace lw::widgets {

RedMarkup SplitRedMarkup(std::string_view text) {
  constexpr std::string_view kOpen = "<RED>";
  constexpr std::string_view kClose = "</RED>";
  RedMarkup parts;
  const std::size_t open = text.find(kOpen);
  if (open == std::string_view::npos) {
    parts.before = text;
    return parts;
  }
  parts.marked = true;
  parts.before = text.substr(0, open);
  const std::string_view rest = text.substr(open + kOpen.size());
  const std::size_t close = rest.find(kClose);
  parts.red = rest.substr(0, close);
  // The text after the closing marker is cut to 255 characters; with no closing marker, after
  // stays empty.
  if (close != std::string_view::npos) parts.after = rest.substr(close + kClose.size(), 255);
  return parts;
}

}  // namespace lw::widgets
