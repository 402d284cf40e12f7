/*
 * Builds the Options tab's check list from the detail option table and keeps the rows and the
 * pane's DetailOptions in step both ways. A tick from the user goes through itemChanged into the
 * pane's options, is written to the preferences when there are any, and then ShowOptions redraws
 * every row from the options, so whatever the options changed in turn (such as locking the last
 * row) shows at once. The showing_ flag marks ShowOptions' own writes so they are not taken for
 * user edits.
 */
#include "gui/window/tree/OptionsPage.h"

#include <QAction>
#include <QVBoxLayout>

#include "discovery/filters/DetailOptions.h"
#include "gui/window/PageHeader.h"
#include "gui/window/TreePane.h"

namespace lw::app::ui {

OptionsPage::OptionsPage(TreePane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new PageHeader(QStringLiteral("Details Options"),
                                   QStringLiteral("What a scan collects of each machine."), this));
  rows_ = new QListWidget(this);
  rows_->setObjectName(QStringLiteral("DetailOptionRows"));
  rows_->setSpacing(1);
  // Rows are added in table order, so a row's index is the option index that SetChecked and
  // Checked use; ShowOptions expects exactly kDetailOptionCount rows to exist.
  for (const discovery::DetailOption& option : discovery::DetailOptionRows()) {
    auto* row = new QListWidgetItem(
        QString::fromLatin1(option.label.data(), static_cast<int>(option.label.size())), rows_);
    row->setData(Qt::UserRole, QString::fromLatin1(option.fieldName.data(),
                                                   static_cast<int>(option.fieldName.size())));
  }
  layout->addWidget(rows_, 1);
  rows_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // One loop makes both menu actions: true gives "&Check All", false "&Uncheck All", and each sets
  // every option and then stores.
  for (const bool checked : {true, false}) {
    auto* action =
        new QAction(checked ? QStringLiteral("&Check All") : QStringLiteral("&Uncheck All"), rows_);
    connect(action, &QAction::triggered, this, [this, checked] {
      pane_.detailOptions().CheckAll(checked);
      Store();
    });
    rows_->addAction(action);
  }
  connect(rows_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // setCheckState in ShowOptions fires itemChanged; without this guard each redraw would write
    // its rows back into the options and store them again.
    if (showing_) return;
    pane_.detailOptions().SetChecked(static_cast<std::size_t>(rows_->row(item)),
                                     item->checkState() == Qt::Checked);
    Store();
  });
  ShowOptions();
}

void OptionsPage::Store() {
  if (pane_.platform().preferences)
    discovery::WriteDetailOptions(*pane_.platform().preferences, pane_.detailOptions());
  ShowOptions();
}

void OptionsPage::ShowOptions() {
  showing_ = true;
  const discovery::DetailOptions& options = pane_.detailOptions();
  // Only the last row of the table can be locked; every other row stays checkable whatever the
  // options hold.
  const std::size_t wmiRow = discovery::kDetailOptionCount - 1;
  for (std::size_t i = 0; i < discovery::kDetailOptionCount; ++i) {
    QListWidgetItem* row = rows_->item(static_cast<int>(i));
    const bool locked = i == wmiRow && options.UseWmiLocked();
    // A locked row is drawn grey and cannot be changed.
    row->setFlags(locked ? Qt::ItemIsSelectable
                         : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    row->setCheckState(options.Checked(i) ? Qt::Checked : Qt::Unchecked);
  }
  showing_ = false;
}

}  // namespace lw::app::ui
