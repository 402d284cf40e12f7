/*
 * Builds a results tab from a page header, an export button with its menu, and a tree view over a
 * five-column ResultListModel whose third column is titled by the tab's kind. The live tab reuses
 * the export menu as the list's context menu. The multi-tasking tab adds a label and its own
 * pop-up with load, save, export and clear. Both menus are adjusted on aboutToShow, so what they
 * offer follows whether the model holds lines at that moment. Saving and loading use ".dat" list
 * files, and failures are shown in an error dialog.
 */
#include "gui/window/results/ResultListTab.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/PageHeader.h"
#include "gui/window/results/ResultExports.h"

namespace lw::app::ui {
namespace {

constexpr const char* kListFilter = "Result Data (*.dat)";

// Passes the length explicitly, so a view without a terminating null converts correctly; the bytes
// are read as UTF-8.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ResultListTab::ResultListTab(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  const bool live = kind == Kind::Live;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  header_ = new PageHeader({}, {}, this);
  // ResetHeader writes through header_, so it must come after header_ is created.
  ResetHeader();
  layout->addWidget(header_);
  auto* buttons = new QHBoxLayout;
  exportButton_ = new QPushButton(QStringLiteral("&Export Data"), this);
  exportMenu_ = new QMenu(exportButton_);
  exportMenu_->setObjectName(live ? QStringLiteral("PopupMenuExportLiveResult")
                                  : QStringLiteral("PopupMenuExportMultiTaskingResult"));
  exportButton_->setMenu(exportMenu_);
  // The menu's contents are decided each time it opens, not once here.
  connect(exportMenu_, &QMenu::aboutToShow, this, &ResultListTab::BuildExportMenu);
  buttons->addWidget(exportButton_);
  buttons->addStretch();
  layout->addLayout(buttons);

  // The change and the path come last, so list files of either layout load into the columns
  // they were written from.
  model_ = new ResultListModel({QStringLiteral("Domain"), QStringLiteral("Computer"),
                                live ? QStringLiteral("Action") : QStringLiteral("Status"),
                                QStringLiteral("Change"), QStringLiteral("Path")},
                               this);
  list_ = new QTreeView(this);
  list_->setObjectName(live ? QStringLiteral("ListViewStatus")
                            : QStringLiteral("ListViewMultiTasking"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAlternatingRowColors(true);
  list_->header()->resizeSection(0, 130);
  list_->header()->resizeSection(1, 150);
  // Wide enough for a step's text, narrow enough that the change stays in sight.
  list_->header()->resizeSection(2, live ? 420 : 224);
  list_->header()->resizeSection(3, 90);
  layout->addWidget(list_, 1);
  // New lines scroll into view, as a log does.
  connect(model_, &QAbstractItemModel::rowsInserted, list_, [this] { list_->scrollToBottom(); });

  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  if (live) {
    // The live tab has no pop-up of its own; right-clicking the list opens the same export menu.
    popup_ = exportMenu_;
  } else {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblSuccessfullProcessing"));
    layout->addWidget(label_);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenuListViewMultiTaskingResults"));
    load_ =
        popup_->addAction(QStringLiteral("&Load from File"), this, &ResultListTab::LoadFromFile);
    save_ = popup_->addAction(QStringLiteral("&Save to File"), this, &ResultListTab::SaveToFile);
    export_ =
        popup_->addAction(QStringLiteral("&Export Data"), this, &ResultListTab::ExportAdvanced);
    // Clear goes straight to the model; BuildPopupMenu hides it while there is nothing to clear.
    clear_ = popup_->addAction(QStringLiteral("&Clear"), model_, &ResultListModel::Clear);
    connect(popup_, &QMenu::aboutToShow, this, &ResultListTab::BuildPopupMenu);
  }
  // The position comes in viewport coordinates and is mapped to the screen before the menu pops
  // up.
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(list_->viewport()->mapToGlobal(at)); });
}

void ResultListTab::SetHeader(std::string_view title, std::string_view description) {
  header_->SetTexts(Text(title), Text(description));
}

void ResultListTab::ResetHeader() {
  if (kind_ == Kind::Live)
    SetHeader("Live Results of Program Actions",
              "Shows live results of all program actions, please be patient!");
  else
    SetHeader("Multi Tasking Results of all Program Actions",
              "Shows live results of all program actions in multi tasking, please be patient!");
}

void ResultListTab::BuildExportMenu() {
  if (model_->empty()) {
    SetNoDataMenu(*exportMenu_);
    return;
  }
  // Cleared first, so repeated openings do not pile up entries or keep the no-data notice.
  exportMenu_->clear();
  exportMenu_->addAction(QStringLiteral("&Export Advanced"), this, &ResultListTab::ExportAdvanced);
}

void ResultListTab::BuildPopupMenu() {
  // Load stays visible, because it is the only way to fill an empty list from a file. This runs
  // only on the multi-tasking tab, where these actions exist.
  const bool lines = !model_->empty();
  save_->setVisible(lines);
  export_->setVisible(lines);
  clear_->setVisible(lines);
}

void ResultListTab::ExportAdvanced() {
  if (model_->empty()) return;
  // Exports one section, titled by the current header title and holding every line, including
  // lines not yet flushed to the view.
  ExportGridAdvanced(this, {{header_->title().toStdString(), model_->Grid()}}, header_->title());
}

void ResultListTab::SaveToFile() {
  if (model_->empty()) return;
  QString file = widgets::CurrentFileDialogs().SaveFileName(
      this, {QStringLiteral("Save to File"), QLatin1String(kListFilter), QStringLiteral("dat"), {}},
      nullptr);
  if (file.isEmpty()) return;
  // The extension is added only when there is none: "results" becomes "results.dat", while
  // "results.txt" stays as typed.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".dat");
  // A write failure is reported in a dialog instead of escaping into the event loop.
  try {
    SaveListViewFile(file.toStdString(), model_->items());
  } catch (const std::exception& error) {
    adminlib::ShowError(error.what(), kListViewErrorCaption);
  }
}

void ResultListTab::LoadFromFile() {
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this,
      {QStringLiteral("Load from File"), QLatin1String(kListFilter), QStringLiteral("dat"), {}});
  if (file.isEmpty()) return;
  ListViewLoadResult loaded = LoadListViewFile(file.toStdString());
  // In every status except Loaded, the model keeps the lines it already had.
  switch (loaded.status) {
    case ListViewLoadStatus::Loaded:
      model_->SetItems(std::move(loaded.items));
      break;
    case ListViewLoadStatus::FileMissing:
    case ListViewLoadStatus::NotListView:
      adminlib::ShowError(loaded.message, kListViewErrorCaption);
      break;
    case ListViewLoadStatus::Unreadable:
      // An unreadable file is reported with its quoted path, not with the loader's message.
      adminlib::ShowError("\"" + file.toStdString() + "\" cannot be read!", kListViewErrorCaption);
      break;
  }
}

}  // namespace lw::app::ui
