#pragma once

#include <QFrame>
#include <QString>

namespace lw::widgets {

/// The status pane that draws the part of its text between "<RED>" and "</RED>" in red (the
/// markers are not drawn); a disabled pane draws its text engraved.
class MessagePane : public QFrame {
  Q_OBJECT

 public:
  explicit MessagePane(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return text_; }
  /// The text as drawn, without the markers.
  QString plainText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace lw::widgets
