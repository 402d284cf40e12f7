#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a loader thread tells the owner of the machine table while it works.
namespace lw::discovery {

/// The stage of a machine-status report, with its text (StageText).
enum class LoaderStage {
  Starting = 0,
  ExtraInformation = 1,
  WmiInformation = 2,
  InstalledApps = 3,
  IpRange = 9,
};

/// How a loader's work ended.
struct LoaderSummary {
  /// The work ended early on a stop request (or abandonment).
  bool stopped = false;
  /// Stopped hard: the owner reported the end at once and no longer listens to the loader.
  bool abandoned = false;
  /// Machines the network gave (the loader's total) and machines written to the table.
  std::int32_t total = 0;
  std::int32_t written = 0;
  /// The input was refused (a bad address range, no sockets) or the network gave nothing, so
  /// the table was left as it was; `error` says why.
  bool nothingFound = false;
  std::string error;
  /// Batches of changed record IDs posted to the owner.
  std::size_t batchesPosted = 0;
  /// Names the network gave that are not valid machine names, each with why; left out.
  std::vector<std::string> refusedNames;
};

/// What the status pane says once a loader has ended: why it found nothing, or that it was
/// cancelled and how far it came ("" when it simply finished). `what` is its Description().
std::string LoaderEndStatus(const LoaderSummary& summary, std::string_view what);

/// Called on the loader's thread. An implementation must not block on the owner: it posts.
class LoaderReports {
 public:
  virtual ~LoaderReports() = default;
  virtual void Progress(int percent) = 0;
  /// The network status: the provider being walked, or "" to clear it.
  virtual void NetworkStatus(std::string_view provider) = 0;
  /// The machine (\\NAME) or address being worked on, and the stage.
  virtual void MachineStage(LoaderStage stage, std::string_view text) = 0;
  /// IDs of records the loader appended, rewrote or deleted since its last report, in batches.
  virtual void RecordsChanged(std::vector<std::int32_t> ids) = 0;
  /// The loader's last report, exactly once.
  virtual void Finished(const LoaderSummary& summary) = 0;
};

/// "starting...", "fetching extra information...", ... by stage.
std::string_view StageText(LoaderStage stage);
/// "Processing Machine: <RED>" text "</RED> " and the stage's text.
std::string MachineStageStatus(LoaderStage stage, std::string_view text);
/// "Building %s Network Information", or "" for an empty provider.
std::string NetworkStatusText(std::string_view provider);
/// Integer part of done / total x 100; 0 while done is below 1 (or total is 0).
int ProgressPercent(std::int64_t done, std::int64_t total);

}  // namespace lw::discovery
