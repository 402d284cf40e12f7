#include "app/ui/ResultsPage.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableView>

#include "app/results/RunTables.h"
#include "widgets/TableModel.h"

namespace lw::app::ui {

ResultsPage::ResultsPage(tables::Table& statusQueue, QWidget* parent) : QTabWidget(parent) {
  auto* detailed = new QTableView(this);
  detailed->setObjectName(QStringLiteral("grdStatusQueue"));
  detailed->setModel(
      new widgets::TableModel(statusQueue,
                              {{std::string(kMachineNameField), QStringLiteral("Machine")},
                               {std::string(kStatusField), QStringLiteral("Status")},
                               {std::string(kDescriptionsField), QStringLiteral("Descriptions")}},
                              detailed));
  detailed->verticalHeader()->hide();
  detailed->horizontalHeader()->setStretchLastSection(true);
  detailed->setEditTriggers(QAbstractItemView::NoEditTriggers);
  detailed_ = addTab(detailed, QStringLiteral("Detailed Results"));
  live_ = addTab(new QListWidget(this), QStringLiteral("Live Results"));
  multiTasking_ = addTab(new QListWidget(this), QStringLiteral("Multi Tasking Results"));
}

void ResultsPage::ShowTabs(ResultTabs tabs) {
  setTabVisible(detailed_, true);
  setTabVisible(live_, tabs.liveResults);
  setTabVisible(multiTasking_, tabs.multiTaskingResults);
}

}  // namespace lw::app::ui
