/*
 * Shows adminlib message dialog requests as a QMessageBox on the application thread and blocks the
 * caller until it closes. Show runs the dialog directly when called on that thread and otherwise
 * hands it over with a blocking queued call. ShowOnThisThread adds the requested buttons and keeps
 * a map from each Qt button back to its DialogButton. It can add a save-response check box and a
 * countdown in the title. It then turns the clicked button, the escape choice or a timeout into a
 * ModalResult.
 */
#include "widgets/QtMessageDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <map>

namespace lw::widgets {
namespace {

using adminlib::DialogButton;
using adminlib::DialogType;
using adminlib::ModalResult;

// Several buttons share a role, so the role only guides Qt's layout; the answer is read from the
// button map.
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
  // Reached only for values outside the listed enumerators.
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

adminlib::MessageDialogAnswer ShowOnThisThread(const adminlib::MessageDialogRequest& request) {
  QMessageBox box(IconOf(request.type), QString::fromStdString(request.caption),
                  DialogText(request.message), QMessageBox::NoButton, QApplication::activeWindow());
  if (request.flags & adminlib::kDialogStayOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Needed because roles cannot tell apart, say, Yes and Ok; the map holds the exact button
  // clicked.
  std::map<QAbstractButton*, DialogButton> buttons;
  for (DialogButton button : request.buttons) {
    QPushButton* added = box.addButton(adminlib::DialogButtonCaption(button), RoleOf(button));
    buttons[added] = button;
    if (button == request.defaultButton) box.setDefaultButton(added);
    if (request.escapeButton && button == *request.escapeButton) box.setEscapeButton(added);
  }
  QCheckBox* remember = nullptr;
  if (request.offerSaveResponse) {
    // The '&' is removed so Qt makes no keyboard shortcut for the box.
    remember = new QCheckBox(QString(adminlib::kSaveResponseCheckBoxCaption).remove('&'));
    box.setCheckBox(remember);
  }
  bool timedOut = false;
  QTimer tick;
  QElapsedTimer elapsed;
  if (request.timeoutMs > 0) {
    // Rounds the time left up to whole seconds: 4300 ms left shows (4300+999)/1000 = 5. At zero or
    // less it marks the timeout and closes the box.
    const auto update = [&] {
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
    QObject::connect(&tick, &QTimer::timeout, &box, update);
    tick.start(250);
    // Run once before exec so the countdown title shows at once, not after the first 250 ms tick.
    update();
  }
  if (request.flags & adminlib::kDialogBringToFront) box.raise();
  box.exec();
  adminlib::MessageDialogAnswer answer;
  // Read even on timeout, so a ticked box still counts.
  answer.saveResponse = remember && remember->isChecked();
  if (timedOut) {
    answer.result = ModalResult::Ignore;
    return answer;
  }
  // The clicked button is null or unmapped when the box closes another way, so the escape button's
  // result or Cancel is used.
  const auto chosen = buttons.find(box.clickedButton());
  answer.result = chosen == buttons.end()
                      ? (request.escapeButton ? adminlib::DialogButtonResult(*request.escapeButton)
                                              : ModalResult::Cancel)
                      : adminlib::DialogButtonResult(chosen->second);
  return answer;
}

}  // namespace

QString DialogText(std::string_view text) {
  QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // CRLF is replaced first; otherwise "a\r\nb" would become "a\n\nb" instead of "a\nb".
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

adminlib::MessageDialogAnswer QtMessageDialogs::Show(
    const adminlib::MessageDialogRequest& request) {
  // A blocking queued call to the caller's own thread would never run, so the same thread calls
  // directly.
  if (QThread::currentThread() == qApp->thread()) return ShowOnThisThread(request);
  adminlib::MessageDialogAnswer answer;
  // Capturing locals by reference holds because this thread waits until the lambda returns.
  QMetaObject::invokeMethod(
      qApp, [&] { answer = ShowOnThisThread(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

void QtMessageDialogs::Beep() {
  QApplication::beep();
}

}  // namespace lw::widgets
