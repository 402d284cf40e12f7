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

#include "definitions/DefinitionStore.h"
#include "gui/window/PageHeader.h"
#include "gui/window/run/ShortCutChooser.h"

namespace lw::app::ui {

/// "Available ShortCuts": the kind list, one page of names per kind, "&Execute" and "&Close",
/// and the "&Shortcut Database" menu. Every change of kind (and every opening) rereads the
/// definition files, so the lists show what is saved.
class DefinitionPicker : public QDialog, public ShortCutChooser {
  Q_OBJECT

 public:
  using Purpose = ChooserPurpose;

  /// `openDatabase` opens the database window on a kind's page (modally).
  DefinitionPicker(definitions::DefinitionStore& store,
                   std::function<void(definitions::DefinitionKind)> openDatabase,
                   QWidget* parent = nullptr);
  ~DefinitionPicker() override;

  /// Shows the picker modally for a create or a remove; the choice when left with "&Execute".
  std::optional<ShortCutChoice> Pick(Purpose purpose);
  std::optional<ShortCutChoice> Choose(const ChooserRequest& request) override {
    return Pick(request.purpose);
  }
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
  std::optional<ShortCutChoice> picked_;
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
