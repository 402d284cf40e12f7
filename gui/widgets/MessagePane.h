#pragma once

#include <QFrame>
#include <QString>

namespace lw::widgets {

/// The status pane that draws the part of its text between "<RED>" and "</RED>" in red (the
/// markers are not drawn); a disabled pane draws its text engraved. A hint (the long help of the
/// control under the mouse) is drawn in place of the text while it is set.
class MessagePane : public QFrame {
  Q_OBJECT

 public:
  explicit MessagePane(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return text_; }
  /// Shows `hint` over the text; an empty hint shows the text again.
  void setHint(const QString& hint);
  const QString& hint() const { return hint_; }
  /// What the pane draws: the hint while there is one, else the text.
  const QString& shownText() const { return hint_.isEmpty() ? text_ : hint_; }
  /// The text as drawn, without the markers.
  QString plainText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QString hint_;
};

}  // namespace lw::widgets
