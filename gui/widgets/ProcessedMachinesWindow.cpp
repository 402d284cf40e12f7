/*
 * Implements the shared machine-tool window. A descendant calls SetSource to create the table and
 * its TableModel, and every refresh of that model rebuilds a QStandardItemModel copy for the tree
 * view, grouped by the chosen column and with an optional preview child under each row. Showing
 * the window queues StartWork, which takes a thread from CreateThread, sets busy and shows the
 * cancel button. The thread reports through ProcessProgress, ProcessMessage and ProcessFinished,
 * and the last of these joins it and calls WorkFinished to refresh the model and clear busy. Save
 * As and printing read the table, not the grid.
 */
#include "gui/widgets/ProcessedMachinesWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "adminlib/MessageDialogs.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/GridPrinting.h"

namespace lw::widgets {
namespace {

/// The table row a grid row shows, kept on its first item.
constexpr int kTableRowRole = Qt::UserRole + 1;

// One Save As choice: the filter text the dialog lists and the extension written. SaveAs matches
// the chosen filter by exact text and falls back to the first entry.
struct SaveType {
  const char* filter;
  const char* suffix;
};
constexpr SaveType kSaveTypes[] = {{"Text Document (*.txt)", "txt"},
                                   {"HTML Document (*.html)", "html"},
                                   {"XML Document (*.xml)", "xml"},
                                   {"Microsoft Excel Worksheet (*.xlsx)", "xlsx"}};

}  // namespace

// Builds the window top to bottom: the descendant's area, the Group by row, the grid, and the
// button row ending in Close. Then it adds the File menu and the status bar with progress, cancel
// pane and a message pane that takes the spare width.
ProcessedMachinesWindow::ProcessedMachinesWindow(QWidget* parent) : QMainWindow(parent) {
  resize(640, 420);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  top_ = new QVBoxLayout;
  top_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top_);
  auto* groupRow = new QHBoxLayout;
  groupRow->addWidget(new QLabel(QStringLiteral("Group by:"), central));
  groupBy_ = new QComboBox(central);
  // Index 0 is "(none)", so combo index i groups by column i - 1 in Rebuild.
  groupBy_->addItem(QStringLiteral("(none)"));
  groupRow->addWidget(groupBy_);
  groupRow->addStretch();
  layout->addLayout(groupRow);
  view_ = new QStandardItemModel(this);
  grid_ = new QTreeView(central);
  grid_->setModel(view_);
  grid_->setSortingEnabled(true);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setAlternatingRowColors(true);
  grid_->header()->setSectionsMovable(true);
  layout->addWidget(grid_);
  buttons_ = new QHBoxLayout;
  buttons_->addStretch();
  close_ = new QPushButton(QStringLiteral("&Close"), central);
  buttons_->addWidget(close_);
  layout->addLayout(buttons_);
  setCentralWidget(central);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  // Any change of grouping rebuilds the whole grid; SetSource blocks this signal while it refills
  // the combo.
  connect(groupBy_, &QComboBox::currentIndexChanged, this, &ProcessedMachinesWindow::Rebuild);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  saveAs_ = file->addAction(QStringLiteral("Save &As..."), this, [this] { SaveAs(); });
  print_ = file->addAction(QStringLiteral("&Print..."), this, [this] { Print(false); });
  preview_ = file->addAction(QStringLiteral("P&rint Preview"), this, [this] { Print(true); });
  file->addSeparator();
  file->addAction(QStringLiteral("&Close"), this, &QWidget::close);

  progress_ = new QProgressBar(this);
  progress_->setFixedWidth(170);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  // The idle caption; Rebuild replaces it with the record count whenever the window is not busy.
  cancel_ = new CancelPane(QStringLiteral("0 Records"), this);
  cancel_->setMinimumWidth(90);
  message_ = new MessagePane(this);
  statusBar()->addWidget(progress_);
  statusBar()->addWidget(cancel_);
  statusBar()->addWidget(message_, 1);
  // Cancel only asks the thread to stop and clears the message; the window stays busy until
  // ProcessFinished arrives.
  connect(cancel_, &CancelPane::buttonClicked, this, [this] {
    StopWork();
    message_->setText({});
  });
}

ProcessedMachinesWindow::~ProcessedMachinesWindow() {
  thread_.reset();  // stops and waits; its late reports are dropped
}

tables::Table& ProcessedMachinesWindow::SetSource(const std::vector<tables::FieldDef>& fields,
                                                  std::vector<TableColumn> columns,
                                                  const std::string& previewField) {
  // The old model goes first because it refers to the old table, which the next line destroys.
  source_.reset();
  table_ = std::make_unique<tables::Table>(fields);
  // With signals blocked, clearing and refilling does not rebuild against the old model. Grouping
  // goes back to "(none)" at index 0, and column i sits at index i + 1.
  groupBy_->blockSignals(true);
  groupBy_->clear();
  groupBy_->addItem(QStringLiteral("(none)"));
  for (const TableColumn& column : columns)
    groupBy_->addItem(column.header);
  groupBy_->blockSignals(false);
  previewField_ = previewField;
  // GridContents uses this copy, since `columns` itself is moved into the model below.
  columns_ = columns;
  source_ = std::make_unique<TableModel>(*table_, std::move(columns));
  connect(source_.get(), &TableModel::refreshed, this, &ProcessedMachinesWindow::Rebuild);
  Rebuild();
  return *table_;
}

void ProcessedMachinesWindow::Rebuild() {
  // clear() drops the rows, headers and group items of the last pass, so each rebuild starts
  // empty.
  view_->clear();
  if (!source_) return;
  const int columns = source_->columnCount();
  QStringList headers;
  for (int c = 0; c < columns; ++c)
    headers << source_->headerData(c, Qt::Horizontal).toString();
  view_->setHorizontalHeaderLabels(headers);
  const tables::Table& table = source_->table();
  // -1 means "(none)" is chosen and rows are not grouped.
  const int groupColumn = groupBy_->currentIndex() - 1;
  // Groups are keyed by the shown text of the group column and appended in order of first
  // appearance; rows with A, B, A give group A with two rows, then group B.
  std::map<QString, QStandardItem*> groups;
  const int rows = source_->rowCount();
  for (int r = 0; r < rows; ++r) {
    QList<QStandardItem*> items;
    for (int c = 0; c < columns; ++c) {
      const QModelIndex index = source_->index(r, c);
      // A cell is one line; a text of several lines shows them side by side.
      QString text = index.data().toString();
      text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
      text.replace(QLatin1Char('\n'), QStringLiteral(", "));
      auto* item = new QStandardItem(text);
      // The model's edit value is kept under UserRole beside the flattened display text.
      item->setData(index.data(Qt::EditRole), Qt::UserRole);
      item->setData(index.data(Qt::DecorationRole), Qt::DecorationRole);
      items << item;
    }
    // Only a machine row's first item carries its table row; group and preview items have none,
    // which SelectedTableRows relies on.
    items.front()->setData(r, kTableRowRole);
    // The bound check skips the preview for any model row past the table's record count.
    if (!previewField_.empty() && static_cast<std::size_t>(r) < table.RecordCount()) {
      const QString text = PreviewText(
          QString::fromStdString(table.TextAt(static_cast<std::size_t>(r), previewField_)));
      // A preview that is only whitespace adds no child row.
      if (!text.trimmed().isEmpty()) {
        auto* preview = new QStandardItem(text);
        preview->setForeground(QColor(0x30, 0x50, 0xA0));
        items.front()->appendRow(preview);
      }
    }
    if (groupColumn >= 0) {
      const QString key = items[groupColumn]->text();
      // This is a reference into the map, so a new group item is stored in place for later rows
      // with the same key.
      QStandardItem*& group = groups[key];
      if (!group) {
        // A header "Name" and a key "M1" give the title "Name: M1".
        group = new QStandardItem(headers[groupColumn] + QStringLiteral(": ") + key);
        view_->appendRow(group);
      }
      group->appendRow(items);
    } else {
      view_->appendRow(items);
    }
  }
  grid_->expandAll();
  // When grouped, each group title spans its row, and the previews are grandchildren under machine
  // rows. When not grouped, the top level holds machine rows, so their previews are the children
  // spanned on the next level.
  for (int g = 0; g < view_->rowCount(); ++g) {
    const QModelIndex top = view_->index(g, 0);
    if (groupColumn >= 0) grid_->setFirstColumnSpanned(g, {}, true);
    for (int child = 0; child < view_->rowCount(top); ++child) {
      if (groupColumn < 0) grid_->setFirstColumnSpanned(child, top, true);
      const QModelIndex row = view_->index(child, 0, top);
      for (int preview = 0; preview < view_->rowCount(row); ++preview)
        grid_->setFirstColumnSpanned(preview, row, true);
    }
  }
  // Columns as wide as their texts; the first one holds the spanned preview and group rows too.
  const bool spanned = !previewField_.empty() || groupColumn >= 0;
  for (int c = spanned ? 1 : 0; c < columns; ++c)
    grid_->resizeColumnToContents(c);
  // While busy the caption is left alone. WorkFinished clears busy before refreshing, so the
  // rebuild that follows sets the count.
  if (!busy_) cancel_->setCaption(QString::number(rows) + QStringLiteral(" Records"));
}

std::vector<std::size_t> ProcessedMachinesWindow::SelectedTableRows() const {
  // The set drops duplicates and sorts, so each table row appears once in ascending order; group
  // and preview rows lack the role and are skipped.
  std::set<std::size_t> rows;
  for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) {
    const QVariant row = index.data(kTableRowRole);
    if (row.isValid()) rows.insert(static_cast<std::size_t>(row.toInt()));
  }
  return {rows.begin(), rows.end()};
}

QString ProcessedMachinesWindow::PreviewText(const QString& fieldText) const {
  // Keeps at most the first three lines and strips a trailing carriage return from each;
  // "a\r\nb\r\nc\r\nd" gives "a\nb\nc".
  QStringList lines = fieldText.split(QLatin1Char('\n'));
  while (lines.size() > 3)
    lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return lines.join(QLatin1Char('\n'));
}

app::GridText ProcessedMachinesWindow::GridContents() const {
  // From the table itself: a save never waits for the grid's next batch.
  app::GridText grid;
  // With no source yet, the result has no headers and no rows.
  if (!source_) return grid;
  for (const TableColumn& column : columns_)
    grid.headers.push_back(column.header.toStdString());
  // Every table record is written, whatever the grid's grouping or sort order.
  for (std::size_t r = 0; r < table_->RecordCount(); ++r) {
    std::vector<std::string> row;
    for (const TableColumn& column : columns_)
      row.push_back(table_->TextAt(r, column.field));
    grid.rows.push_back(std::move(row));
  }
  return grid;
}

bool ProcessedMachinesWindow::SaveAs() {
  QStringList filters;
  for (const SaveType& type : kSaveTypes)
    filters << QString::fromLatin1(type.filter);
  QString chosenFilter;
  // The request is caption, filters, default suffix "txt" and no starting directory.
  QString name = CurrentFileDialogs().SaveFileName(
      this,
      {QStringLiteral("Save As"), filters.join(QStringLiteral(";;")), QStringLiteral("txt"), {}},
      &chosenFilter);
  // An empty name is a cancel.
  if (name.isEmpty()) return false;
  // This is the fallback when the chosen filter matches no entry, for example when an answerer
  // leaves it empty.
  const SaveType* type = &kSaveTypes[0];
  for (const SaveType& candidate : kSaveTypes) {
    if (chosenFilter == QLatin1String(candidate.filter)) type = &candidate;
  }
  // The file gets the extension of the chosen type.
  const QFileInfo info(name);
  // The comparison ignores case, so "report.TXT" stays as it is, while "report.csv" with HTML
  // chosen becomes "report.csv.html".
  if (info.suffix().compare(QLatin1String(type->suffix), Qt::CaseInsensitive) != 0)
    name += QLatin1Char('.') + QLatin1String(type->suffix);
  const app::GridText grid = GridContents();
  std::string bytes;
  const std::string suffix = type->suffix;
  // suffix comes from kSaveTypes, so exactly one of these four lines matches.
  if (suffix == "txt") bytes = app::GridToText(grid);
  if (suffix == "html") bytes = app::GridToHtml(grid, windowTitle().toStdString());
  if (suffix == "xml") bytes = app::GridToXml(grid);
  if (suffix == "xlsx") bytes = app::GridToXlsx(grid);
  // Truncate keeps a shorter file from ending in the old file's tail.
  QFile out(name);
  // A failed open, a short write or a failed flush each show the error and make SaveAs return
  // false.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !out.flush()) {
    adminlib::ShowError("Cannot write " + name.toStdString() + ": " +
                        out.errorString().toStdString());
    return false;
  }
  return true;
}

void ProcessedMachinesWindow::Print(bool preview) {
  // One section with an empty caption: the printout is the window title over one table.
  PrintGridsWithDialog(this, {{std::string(), GridContents()}}, windowTitle(), preview);
}

std::unique_ptr<app::ProcessThread> ProcessedMachinesWindow::CreateThread() {
  // The base has no work, so StartWork stays idle.
  return nullptr;
}

void ProcessedMachinesWindow::StartWork() {
  // Showing the window again while a pass runs starts nothing.
  if (threadRunning()) return;
  thread_ = CreateThread();
  // With no thread, the window never goes busy.
  if (!thread_) return;
  SetBusy(true);
  cancel_->setShowButton(true);
  // Start comes last, after busy state and the cancel button are already set.
  thread_->Start();
}

void ProcessedMachinesWindow::WorkFinished() {
  SetBusy(false);
  // Zero resets the bar and hides its percentage.
  ProcessProgress(0);
  // busy_ is already false here, so the Rebuild this refresh triggers updates the record count.
  if (source_) source_->Refresh();
  cancel_->setShowButton(false);
  message_->setText({});
}

bool ProcessedMachinesWindow::StopQuery() {
  if (!threadRunning()) return false;
  // Answering No refuses the close; answering Yes stops the thread, waits for it, and lets the
  // close continue.
  if (!adminlib::ConfirmYesNo("Stop process?")) return true;
  thread_->RequestStop();
  // Join blocks the GUI thread until the work thread has ended.
  thread_->Join();
  return false;
}

void ProcessedMachinesWindow::SetBusy(bool busy) {
  busy_ = busy;
  // Override cursors stack, so each SetBusy(true) needs one SetBusy(false) to bring the normal
  // cursor back.
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  // Save As and both print actions stay off for the whole pass.
  saveAs_->setEnabled(!busy);
  print_->setEnabled(!busy);
  preview_->setEnabled(!busy);
}

void ProcessedMachinesWindow::StopWork() {
  // This only asks for a stop; cleanup waits for the finish report.
  if (thread_) thread_->RequestStop();
}

void ProcessedMachinesWindow::ProcessProgress(int percent) {
  progress_->setValue(percent);
  // A value of 0 counts as idle, so the bar shows no percentage.
  progress_->setTextVisible(percent != 0);
}

void ProcessedMachinesWindow::ProcessMessage(const std::string& text) {
  message_->setText(QString::fromStdString(text));
}

void ProcessedMachinesWindow::ProcessFinished() {
  // Joined before WorkFinished, so the thread has ended before the table is refreshed.
  if (thread_) thread_->Join();
  WorkFinished();
}

void ProcessedMachinesWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous show, such as a restore from minimised, starts nothing. Otherwise StartWork is
  // queued to run after this event returns.
  if (!event->spontaneous()) QTimer::singleShot(0, this, [this] { StartWork(); });
}

void ProcessedMachinesWindow::closeEvent(QCloseEvent* event) {
  // True means the user chose not to stop, so the window stays open.
  if (StopQuery()) {
    event->ignore();
    return;
  }
  // After StopQuery has joined the thread, busy may still be set if no finish report has come, so
  // it is cleared here.
  if (thread_ && busy_) WorkFinished();
  // The thread is destroyed before the close is accepted.
  thread_.reset();
  event->accept();
}

}  // namespace lw::widgets
