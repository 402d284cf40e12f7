/*
 * Shows one caption and drop-down for each pick field of the machine filter, writes each pick into
 * the tree pane's filter and colours the captions of filtered fields blue. Each drop-down's list
 * is read from the machine table, under its guard, every time it opens. A pick only sets rebuild_;
 * leaving the filter tab rebuilds the tree and updates the machines tab's title and colour, so
 * several picks cost one rebuild.
 */
#include "gui/window/tree/FilterPage.h"

#include <QAction>
#include <QGridLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include "discovery/filters/MachineFilter.h"
#include "gui/window/PageHeader.h"
#include "gui/window/TreePane.h"
#include "gui/window/tree/CustomFilterDialog.h"

namespace lw::app::ui {
namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

/// A pick row's drop-down: its list is read from the table each time it opens.
class PickBox : public QComboBox {
 public:
  PickBox(TreePane& pane, std::string fieldName, QWidget* parent)
      : QComboBox(parent), pane_(pane), fieldName_(std::move(fieldName)) {}

  void showPopup() override {
    std::vector<std::string> values;
    {
      // The braces hold the guard only while the values are read, releasing it before any widget
      // changes.
      const auto guard = pane_.machines().Guard();
      values = discovery::FilterPickValues(pane_.machines().Table(), fieldName_);
    }
    const QString shown = currentText();
    clear();
    for (const std::string& value : values)
      addItem(QString::fromStdString(value));
    // The shown text survives the refill; if the table no longer has it, findText gives -1 and the
    // box shows nothing.
    setCurrentIndex(findText(shown));
    QComboBox::showPopup();
  }

 private:
  TreePane& pane_;
  std::string fieldName_;
};

}  // namespace

FilterPage::FilterPage(TreePane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new PageHeader(QStringLiteral("Machine Filters"),
                                   QStringLiteral("Show only the machines that match."), this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QWidget(scroll);
  auto* grid = new QGridLayout(inner);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(2);
  grid->setColumnStretch(1, 1);
  int line = 0;
  for (const discovery::FilterPickField& field : discovery::FilterPickFields()) {
    auto* caption = new QLabel(QString::fromStdString(field.caption), inner);
    auto* values = new PickBox(pane_, field.fieldName, inner);
    values->setObjectName(QString::fromStdString(field.fieldName));
    // Each box stays at least eight characters wide whatever its contents.
    values->setMinimumContentsLength(8);
    values->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(caption, line, 0);
    grid->addWidget(values, line, 1);
    ++line;
    rows_.push_back({field.fieldName, caption, values});
    // activated fires only on a user's choice, not on the setCurrentIndex calls in Pick, so Pick
    // is not re-entered.
    connect(values, &QComboBox::activated, this, [this, values, name = field.fieldName](int index) {
      Pick(name, values->itemText(index));
    });
  }
  // The stretch below the last row keeps the rows at the top.
  grid->setRowStretch(line, 1);
  scroll->setWidget(inner);
  layout->addWidget(scroll, 1);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* clearAll = new QAction(QStringLiteral("&Clear All Filters"), this);
  clearAll->setObjectName(QStringLiteral("ClearAllFilters"));
  connect(clearAll, &QAction::triggered, this, &FilterPage::ClearAllFilters);
  addAction(clearAll);

  // inside_ makes Entered and Left run only on the switch into or out of this page, not between
  // other tabs.
  connect(pane_.pages(), &QTabWidget::currentChanged, this, [this](int) {
    const bool inside = pane_.pages()->currentWidget() == this;
    if (inside && !inside_) Entered();
    if (!inside && inside_) Left();
    inside_ = inside;
  });
}

QComboBox* FilterPage::pickRow(const std::string& fieldName) const {
  for (const Row& row : rows_)
    if (row.fieldName == fieldName) return row.values;
  return nullptr;
}

QLabel* FilterPage::captionOf(const std::string& fieldName) const {
  for (const Row& row : rows_)
    if (row.fieldName == fieldName) return row.caption;
  return nullptr;
}

void FilterPage::Pick(const std::string& fieldName, const QString& value) {
  // Every pick, even a cancelled custom one, marks the tree for a rebuild when the tab is left.
  rebuild_ = true;
  discovery::FilterConditions custom;
  // Choosing the custom item opens the dialog; on cancel, custom stays empty and is passed as it
  // is.
  if (value == Text(discovery::kFilterCustom)) {
    const QLabel* caption = captionOf(fieldName);
    // The dialog shows the row's caption, or the field name when no row has it.
    CustomFilterDialog dialog(caption ? caption->text() : QString::fromStdString(fieldName), this);
    if (dialog.exec() == QDialog::Accepted) custom = dialog.Conditions(fieldName);
  }
  discovery::PickFilterValue(pane_.filter(), fieldName, value.toStdString(), custom);
  // The box follows the filter rather than the pick: no condition empties it, otherwise the value
  // is added if missing and selected.
  if (QComboBox* row = pickRow(fieldName)) {
    const bool shown = discovery::FieldHasCondition(pane_.filter(), fieldName);
    if (!shown) row->setCurrentIndex(-1);
    if (shown && row->findText(value) < 0) row->addItem(value);
    if (shown) row->setCurrentIndex(row->findText(value));
  }
  ShowConditions();
}

void FilterPage::ClearAllFilters() {
  for (const Row& row : rows_) {
    // Clearing drops the items too; the next opening refills them from the table.
    row.values->clear();
    row.values->setCurrentIndex(-1);
  }
  rebuild_ = true;
  pane_.filter().clear();
  ShowConditions();
}

void FilterPage::ShowConditions() {
  for (const Row& row : rows_) {
    QPalette palette = row.caption->palette();
    // A field with a condition gets a blue caption; any other gets the page's normal text colour.
    palette.setColor(QPalette::WindowText,
                     discovery::FieldHasCondition(pane_.filter(), row.fieldName)
                         ? QColor(Qt::blue)
                         : this->palette().color(QPalette::WindowText));
    row.caption->setPalette(palette);
  }
}

void FilterPage::Entered() {
  rebuild_ = false;
}

void FilterPage::Left() {
  // The machines tab's title and its blue or black colour follow whether any condition remains.
  const bool filtered = !pane_.filter().empty();
  QTabWidget* pages = pane_.pages();
  const int machines = pages->indexOf(pane_.machinesPage());
  pages->setTabText(machines, Text(discovery::MachinesTabTitle(filtered)));
  pages->tabBar()->setTabTextColor(machines, filtered ? QColor(Qt::blue) : QColor(Qt::black));
  // The tree is rebuilt only after picks made since entering, and the flag is reset for the next
  // visit.
  if (rebuild_) pane_.Rebuild();
  rebuild_ = false;
}

}  // namespace lw::app::ui
