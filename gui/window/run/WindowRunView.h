#pragma once

#include <QTimer>
#include <optional>
#include <string>

#include "app/run/RunController.h"
#include "app/run/RunLedger.h"

namespace lw::app::ui {

class MainWindow;

/// What the main window shows of a run: the start steps (lists cleared, tabs shown and hidden,
/// the results page in front, the fetch window), every report in its view, the progress, the
/// "Successfull Processing" label and the end of the run. Every call comes on the user-interface
/// thread. Workers report far faster than anyone reads: the status pane, the progress bar and the
/// label change at most once per batch (each change costs a repaint, the progress bar's at once),
/// and they are exact when a run starts and ends.
class WindowRunView : public RunView {
 public:
  explicit WindowRunView(MainWindow& window);

  /// Machines reaped while this is set were abandoned by a hard cancel.
  void SetAbandoning(bool abandoning) { abandoning_ = abandoning; }
  /// The last "Successfull Processing" text of the run (the label is cleared when it ends).
  const std::string& lastProcessingLabel() const { return lastLabel_; }
  /// The machines of the current or last run, as the runner keeps them.
  const RunLedger& ledger() const { return ledger_; }

  void RunStarted(const RunStart& start) override;
  void StatusPane(std::string_view text) override;
  void LiveResult(std::string_view domain, std::string_view machine, int mark,
                  std::string_view text) override;
  void MultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                          std::string_view text) override;
  void VariableRow(std::string_view domain, std::string_view machine, std::string_view variable,
                   std::string_view value) override;
  void StatusRowAdded() override;
  void FailedComputerAdded() override;
  void LinkChanged(std::string_view domain, std::string_view machine,
                   const engine::LinkChange& change) override;
  void Progress(int percent) override;
  void ProcessingLabel(std::string_view text) override;
  void WorkerStarted(std::string_view domain, std::string_view machine) override;
  void WorkerReaped(std::string_view domain, std::string_view machine) override;
  void RunEnded() override;

 private:
  void Schedule();
  /// Shows the texts and the progress reported since the last batch.
  void ShowPending();
  /// A result line's texts: the machine, the text, then the machine's change and path once known.
  std::vector<std::string> LineTexts(std::string_view domain, std::string_view machine,
                                     std::string_view text);

  MainWindow& window_;
  QTimer batch_;
  std::optional<std::string> pane_;
  std::optional<int> progress_;
  std::optional<std::string> label_;
  bool abandoning_ = false;
  bool liveResults_ = false;  // the run reports to the live list, not the multi-tasking one
  std::string lastLabel_;
  RunLedger ledger_;
};

}  // namespace lw::app::ui
