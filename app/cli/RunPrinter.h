#pragma once

#include <iosfwd>

#include "app/cli/RunRecorder.h"

namespace lw::app::cli {

/// Prints each machine as it finishes (and, for a fetch, its variables) on `out`, and keeps a
/// progress bar on `err` when asked to. In JSON mode `out` receives nothing here.
class RunPrinter : public RunListener {
 public:
  RunPrinter(std::ostream& out, std::ostream& err, bool machineLines, bool progressBar)
      : out_(out), err_(err), machineLines_(machineLines), progressBar_(progressBar) {}

  void MachineFinished(const MachineOutcome& outcome) override;
  void Progress(int percent, int finished, int total) override;
  /// Removes the bar so what follows starts on a clean line.
  void ClearProgress();

 private:
  void DrawBar();

  std::ostream& out_;
  std::ostream& err_;
  const bool machineLines_;
  const bool progressBar_;
  bool barShown_ = false;
  int percent_ = 0;
  int finished_ = 0;
  int total_ = 0;
};

}  // namespace lw::app::cli
