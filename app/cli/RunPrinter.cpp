/*
 * Turns run events into terminal output. Each finished machine becomes one tagged line, plus one
 * tab-separated line per variable, on the output stream. A one-line progress bar is redrawn in
 * place on the error stream. The bar is erased before any machine line is written, so the two
 * never share a line.
 */
#include "app/cli/RunPrinter.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace lw::app::cli {
namespace {

constexpr int kBarWidth = 30;

std::string_view Tag(MachineState state) {
  switch (state) {
    case MachineState::Succeeded:
      // All three tags are eight characters wide, so the names after them line up.
      return "[ok]    ";
    case MachineState::Failed:
      return "[failed]";
    default:
      return "[cancel]";
  }
}

}  // namespace

void RunPrinter::MachineFinished(const MachineOutcome& outcome) {
  ++finished_;
  if (machineLines_) {
    ClearProgress();
    out_ << Tag(outcome.state) << ' ' << outcome.domain << '\\' << outcome.machine << "  "
         << outcome.text << '\n';
    for (const auto& [variable, value] : outcome.variables)
      out_ << outcome.domain << '\t' << outcome.machine << '\t' << variable << '\t' << value
           << '\n';
    out_.flush();
  }
  DrawBar();
}

void RunPrinter::Progress(int percent, int finished, int total) {
  // The run resets the bar to 0 when it ends; the last drawn state is the one worth keeping.
  if (percent == 0 && finished > 0) return;
  percent_ = std::clamp(percent, 0, 100);
  // The larger count is kept because MachineFinished counts on its own, and a progress report
  // arriving late must not move the count back.
  finished_ = std::max(finished_, finished);
  total_ = total;
  DrawBar();
}

void RunPrinter::DrawBar() {
  if (!progressBar_ || total_ == 0) return;
  // With 30 cells, 45% gives 45 * 30 / 100 = 13 filled cells and 17 blanks.
  const int filled = percent_ * kBarWidth / 100;
  err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent_ << "% "
       << finished_ << '/' << total_ << std::flush;
  barShown_ = true;
}

void RunPrinter::ClearProgress() {
  if (!barShown_) return;
  err_ << "\r\x1b[K" << std::flush;
  barShown_ = false;
}

}  // namespace lw::app::cli
