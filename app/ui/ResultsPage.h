#pragma once

#include <QTabWidget>

#include "app/settings/SettingsRules.h"
#include "tables/Table.h"

namespace lw::app::ui {

/// The "&Results" page: "Detailed Results" (always shown), "Live Results" and "Multi Tasking
/// Results" (shown by the settings). The result views and their commands fill these tabs later.
class ResultsPage : public QTabWidget {
  Q_OBJECT

 public:
  ResultsPage(tables::Table& statusQueue, QWidget* parent = nullptr);
  void ShowTabs(ResultTabs tabs);
  bool liveResultsShown() const { return isTabVisible(live_); }
  bool multiTaskingResultsShown() const { return isTabVisible(multiTasking_); }

 private:
  int detailed_;
  int live_;
  int multiTasking_;
};

}  // namespace lw::app::ui
