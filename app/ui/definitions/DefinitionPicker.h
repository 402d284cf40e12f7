#pragma once

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/PageHeader.h"
#include "definitions/DefinitionStore.h"

namespace lw::app::ui {

/// What the picker hands over to the action that follows.
struct PickedDefinition {
  definitions::DefinitionKind kind = definitions::DefinitionKind::Normal;
  std::string shortcutName;
  std::string specialFolder;
  /// The chosen definition as a one-record table, as a run hands it to its workers.
  std::shared_ptr<const tables::Table> record;
};

/// "Available ShortCuts": the kind list, one page of names per kind, "&Execute" and "&Close",
/// and the "&Shortcut Database" menu. Every change of kind (and every opening) rereads the
/// definition files, so the lists show what is saved.
class DefinitionPicker : public QDialog {
  Q_OBJECT

 public:
  enum class Purpose { Create, Remove };

  /// `openDatabase` opens the database window on a kind's page (modally).
  DefinitionPicker(definitions::DefinitionStore& store,
                   std::function<void(definitions::DefinitionKind)> openDatabase,
                   QWidget* parent = nullptr);
  ~DefinitionPicker() override;

  /// Shows the picker modally for a create or a remove; the choice when left with "&Execute".
  std::optional<PickedDefinition> Pick(Purpose purpose);
  /// The steps of Pick before the picker shows.
  void Prepare(Purpose purpose);

  QComboBox* kinds() const { return kinds_; }
  QStackedWidget* pages() const { return pages_; }
  QComboBox* names(definitions::DefinitionKind kind) const;
  QPushButton* executeButton() const { return execute_; }
  QPushButton* closeButton() const { return close_; }
  QToolButton* databaseButton() const { return database_; }
  PageHeader* header() const { return header_; }

 private:
  void KindChanged();
  void NameChosen(definitions::DefinitionKind kind, int index);
  void Refill(definitions::DefinitionKind kind, const std::vector<std::string>& names);
  void Execute();
  definitions::DefinitionKind CurrentKind() const;

  definitions::DefinitionStore& store_;
  std::function<void(definitions::DefinitionKind)> openDatabase_;
  std::optional<PickedDefinition> picked_;
  PageHeader* header_;
  QComboBox* kinds_;
  QStackedWidget* pages_;
  std::array<QComboBox*, 3> names_{};
  QPushButton* execute_;
  QPushButton* close_;
  QToolButton* database_;
  bool filling_ = false;
};

}  // namespace lw::app::ui
