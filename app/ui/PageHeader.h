#pragma once

#include <QWidget>

namespace lw::app::ui {

/// The two-line header above a page or dialog: a bold title and a short description.
class PageHeader : public QWidget {
  Q_OBJECT

 public:
  PageHeader(const QString& title, const QString& description, QWidget* parent = nullptr);
};

}  // namespace lw::app::ui
