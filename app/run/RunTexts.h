#pragma once

#include <string_view>

namespace lw::app {

inline constexpr std::string_view kEmptyQueueWarning =
    "Machine queue is empty!\r\rBefore you can execute registry merging\ryou need to scan your "
    "network for available\rmachines, then drag/drop machines from the\rmachine list to left "
    "over to machine queue.\r\rOperation aborted.";
inline constexpr std::string_view kMultiTaskingAdvice =
    "Currently the program is set to one thread.\rTo speed up processing on multiple "
    "computers\rwe recommend to enable multi tasking in settings.\r\rDo you want to enable this "
    "feature now?";

/// What the views show for a run of one action keyword.
struct RunTexts {
  std::string_view statusText;
  std::string_view liveHeader;
  std::string_view liveSubHeader;
  std::string_view multiTaskingHeader;
  std::string_view multiTaskingSubHeader;
};

/// The texts of CREATESHORTCUT, REMOVESHORTCUT or FETCHVARIABLES; empty texts for another word.
RunTexts RunTextsFor(std::string_view keyword);

/// The caption given to workers of the first batch, and to workers started as replacements
/// (the two differ for creation only); empty for another word.
std::string_view FirstBatchCaption(std::string_view keyword);
std::string_view ActionCaption(std::string_view keyword);

}  // namespace lw::app
