#pragma once

#include <QLabel>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "app/results/ResultSummary.h"
#include "gui/widgets/FlowLayout.h"

namespace lw::app::ui {

/// The run at a glance: one button per outcome with its count ("Succeeded: 7", "Cannot Ping
/// Machine under 3000ms: 2", ...). Clicking an outcome narrows the results to its machines;
/// clicking it again, or "All", shows everything. The buttons wrap onto further lines, and a
/// long reason is shortened (whole in its tooltip), so every count is in sight.
class SummaryStrip : public QWidget {
  Q_OBJECT

 public:
  /// Widest a reason is shown before it is shortened.
  static constexpr int kMaxReasonWidth = 320;

  explicit SummaryStrip(QWidget* parent = nullptr);

  void SetCounts(std::vector<OutcomeCount> counts);
  const std::vector<OutcomeCount>& counts() const { return counts_; }
  const std::optional<std::string>& selected() const { return selected_; }
  /// Selects `outcome` (nothing: all), as a click does.
  void Select(std::optional<std::string> outcome);
  /// The outcome buttons, in the order of the counts.
  const std::vector<QPushButton*>& buttons() const { return buttons_; }

 signals:
  void filterChanged(const std::optional<std::string>& outcome);

 private:
  void Rebuild();

  std::vector<OutcomeCount> counts_;
  std::optional<std::string> selected_;
  widgets::FlowLayout* layout_;
  QLabel* title_;
  QPushButton* all_;
  std::vector<QPushButton*> buttons_;
};

}  // namespace lw::app::ui
