/*
 * Shows fetched variables in a top-level window that stays above the others, as a flat list over a
 * four-column ResultListModel. StartFetch empties the model, centres the window on its parent and
 * shows it without blocking; rows then arrive through AddVariableRow. A context menu on the list
 * offers export and clear, and BuildPopupMenu hides both while the list is empty.
 */
#include "gui/window/fetch/FetchVariablesWindow.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "gui/window/PageHeader.h"
#include "gui/window/results/ResultExports.h"

namespace lw::app::ui {
namespace {

// Copies a view into an owned string, because the row keeps its texts after the caller's views are
// gone.
std::string Text(std::string_view text) {
  return std::string(text);
}

}  // namespace

FetchVariablesWindow::FetchVariablesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TMachineFetchVariables"));
  setWindowTitle(QStringLiteral("Fetch variables"));
  resize(950, 520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 0);
  layout->addWidget(new PageHeader(QStringLiteral("Fetch variables"),
                                   QStringLiteral("Fetch variables from remote computers."), this));
  model_ = new ResultListModel({QStringLiteral("Domain"), QStringLiteral("Computer"),
                                QStringLiteral("Variable"), QStringLiteral("Data")},
                               this);
  list_ = new QTreeView(this);
  list_->setObjectName(QStringLiteral("ListViewVariables"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAlternatingRowColors(true);
  // The first three columns get 125 pixels each, and the data column gets 563.
  for (int column = 0; column < 3; ++column)
    list_->header()->resizeSection(column, 125);
  list_->header()->resizeSection(3, 563);
  layout->addWidget(list_, 1);
  layout->addWidget(new QStatusBar(this));

  popup_ = new QMenu(this);
  export_ =
      popup_->addAction(QStringLiteral("&Export Data"), this, &FetchVariablesWindow::ExportData);
  popup_->addSeparator();
  // "&Clear" is connected straight to the model, so it empties the rows without going through this
  // window.
  clear_ = popup_->addAction(QStringLiteral("&Clear"), model_, &ResultListModel::Clear);
  connect(popup_, &QMenu::aboutToShow, this, &FetchVariablesWindow::BuildPopupMenu);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu receives the click point in viewport coordinates, which are mapped to global screen
  // coordinates for popup.
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(list_->viewport()->mapToGlobal(at)); });
}

void FetchVariablesWindow::AddVariableRow(std::string_view domain, std::string_view machine,
                                          std::string_view value, std::string_view variable) {
  // The parameters arrive as value before variable, but the row stores the variable first, to
  // match the Variable and Data columns; 0 is the image index.
  model_->Add({Text(domain), 0, {Text(machine), Text(variable), Text(value)}});
}

void FetchVariablesWindow::StartFetch() {
  model_->Clear();
  if (parentWidget()) {
    // Centred on the main window.
    const QRect owner = parentWidget()->frameGeometry();
    // The window's centre is placed on the owner's centre; for example, an owner centred at
    // (800,450) and this window at 950×520 give a top-left corner of (325,190).
    move(owner.center() - QPoint(width() / 2, height() / 2));
  }
  // Off and on again: it comes up above the other windows and stays there.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
}

void FetchVariablesWindow::BuildPopupMenu() {
  // The actions are hidden rather than disabled, so an empty list shows no "&Export Data" or
  // "&Clear".
  const bool rows = !model_->empty();
  export_->setVisible(rows);
  clear_->setVisible(rows);
}

void FetchVariablesWindow::ExportData() {
  // A call on an empty model does nothing.
  if (model_->empty()) return;
  ExportGridAdvanced(this, {{"Fetch variables", model_->Grid()}}, windowTitle());
}

}  // namespace lw::app::ui
