#pragma once

#include <QLabel>
#include <QWidget>

namespace lw::app::ui {

/// The two-line header above a page or dialog: a bold title and a short description.
class PageHeader : public QWidget {
  Q_OBJECT

 public:
  PageHeader(const QString& title, const QString& description, QWidget* parent = nullptr);
  void SetTexts(const QString& title, const QString& description);
  QString title() const;
  QString description() const;

 private:
  QLabel* heading_;
  QLabel* text_;
};

}  // namespace lw::app::ui
