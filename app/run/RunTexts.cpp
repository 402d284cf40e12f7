/*
 * Maps an action keyword to the texts its views show and to the captions given to its workers.
 * Each keyword is compared exactly against the three action keywords. Any other word gives empty
 * texts and an empty caption. The two shortcut actions share their headers and differ only in the
 * status text.
 */
#include "app/run/RunTexts.h"

#include "app/results/RunTables.h"

namespace lw::app {
namespace {

// The status text is left empty here because RunTextsFor sets it for each shortcut action.
constexpr RunTexts kShortcutTexts{
    "", "Live Results of Shortcut actions",
    "Shows live results of all Shortcut actions, please be patient!",
    "Multi Tasking Results of all Shortcut actions",
    "Shows live results of all Shortcut actions in multi tasking, please be patient!"};

}  // namespace

RunTexts RunTextsFor(std::string_view keyword) {
  // Value-initialized, so an unknown keyword returns all-empty views.
  RunTexts texts{};
  if (keyword == kCreateShortcutKeyword) {
    texts = kShortcutTexts;
    texts.statusText = "Creating Shortcut Action, please be patient!";
  } else if (keyword == kRemoveShortcutKeyword) {
    texts = kShortcutTexts;
    texts.statusText = "Removing Shortcuts Action, please be patient!";
  } else if (keyword == kFetchVariablesKeyword) {
    texts = {"Fetch Variables, please be patient!", "Live Results of Fetching Variables",
             "Shows live results of all Fetching Variables, please be patient!",
             "Multi Tasking Results of all Fetching Variables",
             "Shows live results of all Fetching Variables in multi tasking, please be patient!"};
  }
  return texts;
}

std::string_view FirstBatchCaption(std::string_view keyword) {
  // This differs from ActionCaption only in the letter case of the creation caption.
  if (keyword == kCreateShortcutKeyword) return "Creating ShortCut";
  return ActionCaption(keyword);
}

std::string_view ActionCaption(std::string_view keyword) {
  if (keyword == kCreateShortcutKeyword) return "Creating Shortcut";
  if (keyword == kRemoveShortcutKeyword) return "Removing ShortCut";
  if (keyword == kFetchVariablesKeyword) return "Fetching Variables";
  // With this empty caption, Reaped's fallback line becomes " - Finished".
  return {};
}

}  // namespace lw::app
