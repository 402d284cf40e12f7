/*
 * Shows the library's message-dialog requests as Qt message boxes and returns which button closed
 * each one. ShowOnThisThread builds the box, maps its buttons back to library buttons, runs the
 * optional countdown that closes it as Ignore, and reads the remember check box. A call from
 * another thread goes through DialogCourier instead. The asker puts a pointer to a record on its
 * own stack into a locked queue, queues one ShowNext call, and blocks on the condition variable.
 * ShowNext runs on the courier's thread, shows the box, writes the answer into the record under
 * the lock and wakes the waiters.
 */
#include "gui/widgets/QtMessageDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace lw::widgets {
namespace {

using adminlib::DialogButton;
using adminlib::DialogType;
using adminlib::ModalResult;

QMessageBox::ButtonRole RoleOf(DialogButton button) {
  switch (button) {
    case DialogButton::Yes:
    case DialogButton::YesToAll:
    case DialogButton::Ok:
    case DialogButton::All:
      return QMessageBox::AcceptRole;
    case DialogButton::No:
    case DialogButton::NoToAll:
      return QMessageBox::NoRole;
    case DialogButton::Cancel:
    case DialogButton::Abort:
      return QMessageBox::RejectRole;
    case DialogButton::Help:
      return QMessageBox::HelpRole;
    case DialogButton::Retry:
    case DialogButton::Ignore:
      return QMessageBox::ActionRole;
  }
  // Reached only for a value outside the enumerators; such a button is still added, as an action.
  return QMessageBox::ActionRole;
}

QMessageBox::Icon IconOf(DialogType type) {
  switch (type) {
    case DialogType::Warning:
      return QMessageBox::Warning;
    case DialogType::Error:
      return QMessageBox::Critical;
    case DialogType::Information:
      return QMessageBox::Information;
    case DialogType::Confirmation:
      return QMessageBox::Question;
    case DialogType::Custom:
      return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

// Every button is added in the request's order. The map turns Qt's clicked-button pointer back
// into the library button, since a role alone cannot tell Yes from All.
adminlib::MessageDialogAnswer ShowOnThisThread(const adminlib::MessageDialogRequest& request) {
  QMessageBox box(IconOf(request.type), QString::fromStdString(request.caption),
                  DialogText(request.message), QMessageBox::NoButton, QApplication::activeWindow());
  if (request.flags & adminlib::kDialogStayOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  std::map<QAbstractButton*, DialogButton> buttons;
  for (DialogButton button : request.buttons) {
    QPushButton* added = box.addButton(adminlib::DialogButtonCaption(button), RoleOf(button));
    buttons[added] = button;
    // If a button appears twice, the later copy becomes the default.
    if (button == request.defaultButton) box.setDefaultButton(added);
    if (request.escapeButton && button == *request.escapeButton) box.setEscapeButton(added);
  }
  QCheckBox* remember = nullptr;
  if (request.offerSaveResponse) {
    // Every '&' is removed, so the caption shows no accelerator marker. The box takes ownership of
    // the check box through setCheckBox.
    remember = new QCheckBox(QString(adminlib::kSaveResponseCheckBoxCaption).remove('&'));
    box.setCheckBox(remember);
  }
  bool timedOut = false;
  QTimer tick;
  QElapsedTimer elapsed;
  if (request.timeoutMs > 0) {
    const auto update = [&] {
      // Seconds are rounded up for the caption. At 1500 ms left it shows 2, at 1 ms left it shows
      // 1, and at 0 or less the box closes instead.
      const qint64 left = request.timeoutMs - elapsed.elapsed();
      if (left <= 0) {
        timedOut = true;
        box.done(0);
        return;
      }
      box.setWindowTitle(QString::fromStdString(
          adminlib::TimeoutCaption(request.caption, static_cast<int>((left + 999) / 1000))));
    };
    elapsed.start();
    // With the box as context, the tick stops reaching update once the box is gone. The lambda
    // holds references to locals that live only until this function returns.
    QObject::connect(&tick, &QTimer::timeout, &box, update);
    tick.start(250);
    // One call now, so the caption counts down before the first 250 ms tick.
    update();
  }
  if (request.flags & adminlib::kDialogBringToFront) box.raise();
  box.exec();
  adminlib::MessageDialogAnswer answer;
  // Read even on a time-out, so a ticked box is reported either way.
  answer.saveResponse = remember && remember->isChecked();
  if (timedOut) {
    answer.result = ModalResult::Ignore;
    return answer;
  }
  // clickedButton is null when the box was closed without a button, which is not in the map. The
  // escape button's result is used then, or Cancel when there is none.
  const auto chosen = buttons.find(box.clickedButton());
  answer.result = chosen == buttons.end()
                      ? (request.escapeButton ? adminlib::DialogButtonResult(*request.escapeButton)
                                              : ModalResult::Cancel)
                      : adminlib::DialogButtonResult(chosen->second);
  return answer;
}

}  // namespace

/// Carries dialogs asked on other threads to the user-interface thread and their answers back.
/// The hand-over goes through a lock of our own, where a race detector sees it (it cannot see
/// inside a blocking queued call). Each request gets its own queued call, so a dialog asked while
/// another is open shows on top of it, as a modal dialog's own event loop lets it.
class DialogCourier : public QObject {
  Q_OBJECT

 public:
  // The record lives on the asker's stack. That is safe only because Ask returns after ShowNext
  // has set answered. The predicate wait also survives spurious wake-ups and notify_all calls
  // meant for other askers.
  adminlib::MessageDialogAnswer Ask(const adminlib::MessageDialogRequest& request) {
    Asked asked{&request, {}, false};
    std::unique_lock lock(mutex_);
    waiting_.push_back(&asked);
    // Called by name, so nothing of ours crosses threads outside the lock.
    QMetaObject::invokeMethod(this, "ShowNext", Qt::QueuedConnection);
    answered_.wait(lock, [&asked] { return asked.answered; });
    return asked.answer;
  }

 private slots:
  // Each queued call takes just one record, so a box open in a nested event loop can show the next
  // request on top of it. The lock is not held while the box is open, so other threads can keep
  // asking.
  void ShowNext() {
    Asked* asked = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) return;
      asked = waiting_.front();
      waiting_.pop_front();
    }
    const adminlib::MessageDialogAnswer answer = ShowOnThisThread(*asked->request);
    {
      std::lock_guard lock(mutex_);
      asked->answer = answer;
      asked->answered = true;
    }
    answered_.notify_all();
  }

 private:
  struct Asked {
    const adminlib::MessageDialogRequest* request = nullptr;
    adminlib::MessageDialogAnswer answer;
    bool answered = false;
  };

  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<Asked*> waiting_;
};

// Pairs go first: "a\r\nb\rc" becomes "a\nb\nc", whereas lone '\r' first would turn "\r\n" into
// two breaks.
QString DialogText(std::string_view text) {
  QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

// The courier belongs to the constructing thread, which Show treats as the thread that may open
// boxes directly.
QtMessageDialogs::QtMessageDialogs() : courier_(std::make_unique<DialogCourier>()) {}

QtMessageDialogs::~QtMessageDialogs() = default;

adminlib::MessageDialogAnswer QtMessageDialogs::Show(
    const adminlib::MessageDialogRequest& request) {
  // Asking the courier from its own thread would wait for a call that can only run after the wait
  // ends.
  if (QThread::currentThread() == courier_->thread()) return ShowOnThisThread(request);
  return courier_->Ask(request);
}

void QtMessageDialogs::Beep() {
  QApplication::beep();
}

}  // namespace lw::widgets

#include "QtMessageDialogs.moc"
