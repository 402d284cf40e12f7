/*
 * Turns what a loader reports into the status pane's texts and the progress bar's percentage.
 */
#include "discovery/loaders/LoaderReports.h"

#include <algorithm>

namespace lw::discovery {

std::string_view StageText(LoaderStage stage) {
  switch (stage) {
    case LoaderStage::Starting:
      return "starting...";
    case LoaderStage::ExtraInformation:
      return "fetching extra information...";
    case LoaderStage::WmiInformation:
      return "fetching WMI information...";
    case LoaderStage::InstalledApps:
      return "collecting Installed Applications...";
    case LoaderStage::IpRange:
      return "refreshing via IP Range...";
  }
  return {};
}

std::string MachineStageStatus(LoaderStage stage, std::string_view text) {
  return "Processing Machine: <RED>" + std::string(text) + "</RED> " +
         std::string(StageText(stage));
}

std::string LoaderEndStatus(const LoaderSummary& summary, std::string_view what) {
  // A refusal or an empty network takes precedence over a stop, and a run that neither stopped nor
  // was abandoned gives no text. A stop after 3 of 10 gives "Cancelled: scan of whole network, 3
  // of 10 machines written." The singular is used only when 1 was written and the total is 0 or 1.
  if (summary.nothingFound) return summary.error;
  if (!summary.stopped && !summary.abandoned) return {};
  std::string text =
      std::string(summary.abandoned ? "Stopped at once (hard cancel): " : "Cancelled: ") +
      "scan of " + std::string(what) + ", " + std::to_string(summary.written);
  if (summary.total > 0) text += " of " + std::to_string(summary.total);
  return text +
         (summary.written == 1 && summary.total <= 1 ? " machine written." : " machines written.");
}

std::string NetworkStatusText(std::string_view provider) {
  if (provider.empty()) return {};
  return "Building " + std::string(provider) + " Network Information";
}

int ProgressPercent(std::int64_t done, std::int64_t total) {
  // Computed in 64 bits and capped at 100: done 3 of 7 gives 300 / 7 = 42.
  if (done < 1 || total <= 0) return 0;
  return static_cast<int>(std::min<std::int64_t>(done * 100 / total, 100));
}

}  // namespace lw::discovery
