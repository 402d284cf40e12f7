#pragma once

#include <QFrame>
#include <QMenu>
#include <QTimer>

namespace lw::widgets {

/// A status pane that turns into a blinking red "Cancel" button while a thread runs. While the
/// button shows, setting the caption only changes the caption shown when it is hidden again.
class CancelPane : public QFrame {
  Q_OBJECT

 public:
  explicit CancelPane(const QString& caption = {}, QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  /// The caption, whether it shows now or after the button is hidden.
  const QString& caption() const { return caption_; }
  /// What the pane shows now: "Cancel" while the button shows, else the caption.
  QString shownText() const;

  void setShowButton(bool show);
  bool showButton() const { return showButton_; }
  bool pressed() const { return pressed_; }
  QSize sizeHint() const override;

 signals:
  /// The shown button was clicked (the pane is then disabled until the button is hidden).
  void buttonClicked();

 protected:
  /// What a click on the shown button does: press, disable, report.
  virtual void ButtonClick(const QPoint& at);
  void Press();
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString caption_;
  bool showButton_ = false;
  bool pressed_ = false;
  bool blinkRed_ = false;
  QTimer blink_;
};

/// A cancel pane whose button opens "Terminate - Normal" and "Terminate - Hard".
class MenuCancelPane : public CancelPane {
  Q_OBJECT

 public:
  explicit MenuCancelPane(const QString& caption = {}, QWidget* parent = nullptr);
  QMenu* menu() { return &menu_; }
  QAction* terminateNormal() const { return normal_; }
  QAction* terminateHard() const { return hard_; }

 signals:
  void terminateNormalClicked();
  void terminateHardClicked();

 protected:
  void ButtonClick(const QPoint& at) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QMenu menu_;
  QAction* normal_;
  QAction* hard_;
};

}  // namespace lw::widgets
