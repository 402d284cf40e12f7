#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <map>
#include <string>
#include <string_view>

#include "definitions/DefinitionEditing.h"

namespace lw::app::ui {

/// "Add / Update ShortCut Information": the editor of one kind of definition (Normal, File Copy
/// or Directory Copy). "&Add / Update" stores the values when the editing rules accept them and
/// closes; otherwise it shows the rule's message and stays open.
class DefinitionEditor : public QDialog {
  Q_OBJECT

 public:
  DefinitionEditor(definitions::DefinitionKind kind, definitions::FolderExists folderExists,
                   QWidget* parent = nullptr);

  /// Shows the editor modally on `table`: empty for a new definition, or with the current
  /// record's values. True when the values were stored.
  bool Edit(tables::Table& table, definitions::EditorMode mode);

  definitions::DefinitionKind kind() const { return kind_; }
  definitions::EditorMode mode() const { return mode_; }
  /// The text box of a field (null for the location and the window state).
  QLineEdit* edit(std::string_view field) const;
  QComboBox* location() const { return location_; }
  QComboBox* showWindow() const { return showWindow_; }  // Normal only
  QPushButton* addUpdateButton() const { return addUpdate_; }
  QPushButton* demoButton() const { return demo_; }      // Normal only
  QToolButton* browseButton() const { return browse_; }  // the copy editors only

  definitions::DefinitionValues Values() const;
  void SetValues(const definitions::DefinitionValues& values);

 private:
  void AddEdit(std::string_view field, const char* objectName);
  void AddUpdate();
  void Browse();

  definitions::DefinitionKind kind_;
  definitions::FolderExists folderExists_;
  definitions::EditorMode mode_ = definitions::EditorMode::Add;
  tables::Table* table_ = nullptr;
  std::map<std::string, QLineEdit*, std::less<>> edits_;
  QComboBox* location_ = nullptr;
  QComboBox* showWindow_ = nullptr;
  QPushButton* addUpdate_ = nullptr;
  QPushButton* demo_ = nullptr;
  QToolButton* browse_ = nullptr;
};

}  // namespace lw::app::ui
