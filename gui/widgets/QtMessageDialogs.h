#pragma once

#include <QString>
#include <memory>

#include "adminlib/MessageDialogs.h"

namespace lw::widgets {

class DialogCourier;

/// The library's message dialogs as Qt message boxes: the buttons in the library's order, its
/// default and escape buttons, a caption counting down the time-out and closing with Ignore when
/// it runs out, stay on top, the remember check box. Asked from another thread, the box is shown
/// on the user-interface thread and the asking thread waits for the answer. Made on the
/// user-interface thread.
class QtMessageDialogs : public adminlib::MessageDialogs {
 public:
  QtMessageDialogs();
  ~QtMessageDialogs() override;
  adminlib::MessageDialogAnswer Show(const adminlib::MessageDialogRequest& request) override;
  void Beep() override;

 private:
  std::unique_ptr<DialogCourier> courier_;
};

/// Turns the library's carriage-return line breaks into Qt's.
QString DialogText(std::string_view text);

}  // namespace lw::widgets
