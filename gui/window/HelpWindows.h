#pragma once

#include <QDialog>
#include <QTextBrowser>

namespace lw::app::ui {

/// The help page that ships inside the program, in a browser window.
class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

/// The program's version as the window shows it.
QString ProgramVersionText();

/// The About box's text: version, license and the libraries the program uses.
QString AboutText();

}  // namespace lw::app::ui
