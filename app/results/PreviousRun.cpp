/*
 * Saves both run tables under fixed names in a folder, unless both are empty; in that case the
 * earlier files stay.
 */
#include "app/results/PreviousRun.h"

namespace lw::app {

bool KeepPreviousRun(const std::filesystem::path& folder, const tables::Table& results,
                     const tables::Table& failed) {
  if (results.IsEmpty() && failed.IsEmpty()) return false;
  results.SaveToFile(folder / kPreviousResultsFile);
  failed.SaveToFile(folder / kPreviousFailedFile);
  return true;
}

}  // namespace lw::app
