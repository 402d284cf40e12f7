#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include "gui/window/results/ResultListModel.h"

namespace lw::app::ui {

class PageHeader;

/// The "Live Results" or "Multi Tasking Results" tab: a header, the list of lines with their
/// images and the "&Export Data" button. The multi-tasking tab also has the "Successfull
/// Processing" label and a pop-up menu that loads, saves (".dat" list files), exports and clears.
class ResultListTab : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Live, MultiTasking };
  explicit ResultListTab(Kind kind, QWidget* parent = nullptr);

  ResultListModel* model() const { return model_; }
  QTreeView* list() const { return list_; }
  PageHeader* header() const { return header_; }
  /// The multi-tasking tab's progress label; null on the live tab.
  QLabel* processingLabel() const { return label_; }
  QMenu* exportMenu() const { return exportMenu_; }
  /// The list's pop-up menu (the export menu on the live tab).
  QMenu* popupMenu() const { return popup_; }
  QAction* saveAction() const { return save_; }
  QAction* clearAction() const { return clear_; }

  void SetHeader(std::string_view title, std::string_view description);
  /// Back to the header the tab has between runs.
  void ResetHeader();

  // The commands.
  void BuildExportMenu();
  void BuildPopupMenu();
  void ExportAdvanced();
  /// Asks for a ".dat" name and writes the lines; a failed write is shown.
  void SaveToFile();
  void LoadFromFile();

 private:
  const Kind kind_;
  ResultListModel* model_;
  QTreeView* list_;
  PageHeader* header_;
  QLabel* label_ = nullptr;
  QPushButton* exportButton_;
  QMenu* exportMenu_;
  QMenu* popup_;
  QAction* load_ = nullptr;
  QAction* save_ = nullptr;
  QAction* export_ = nullptr;
  QAction* clear_ = nullptr;
};

}  // namespace lw::app::ui
