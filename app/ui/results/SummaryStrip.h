#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "app/results/ResultSummary.h"

namespace lw::app::ui {

/// The run at a glance: one button per outcome with its count ("Succeeded: 7", "Cannot Ping
/// Machine under 3000ms: 2", ...). Clicking an outcome narrows the results to its machines;
/// clicking it again, or "All", shows everything.
class SummaryStrip : public QWidget {
  Q_OBJECT

 public:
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
  QHBoxLayout* layout_;
  QLabel* title_;
  QPushButton* all_;
  std::vector<QPushButton*> buttons_;
};

}  // namespace lw::app::ui
