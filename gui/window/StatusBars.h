#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "gui/widgets/CancelPane.h"
#include "gui/widgets/MessagePane.h"

namespace lw::app::ui {

/// Under the right-hand pages: the processing cancel pane, "Queued: %d" and "Results: %d".
class RightStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit RightStatusBar(QWidget* parent = nullptr);
  widgets::MenuCancelPane* processingCancel() const { return cancel_; }
  QLabel* queued() const { return queued_; }
  QLabel* results() const { return results_; }
  void SetQueued(std::size_t rows);
  void SetResults(std::size_t rows);

 private:
  widgets::MenuCancelPane* cancel_;
  QLabel* queued_;
  QLabel* results_;
};

/// Across the bottom of the window: the progress bar (170 wide) and the message pane.
class BottomStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit BottomStatusBar(QWidget* parent = nullptr);
  QProgressBar* progress() const { return progress_; }
  widgets::MessagePane* message() const { return message_; }
  /// Back to 0, with or without the percentage text.
  void ResetProgress(bool percentShown);

 private:
  QProgressBar* progress_;
  widgets::MessagePane* message_;
};

}  // namespace lw::app::ui
