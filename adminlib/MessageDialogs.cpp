#include "adminlib/MessageDialogs.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "adminlib/TextFormat.h"

namespace lw::adminlib {
namespace {

// With no user interface to ask, the safe answer is the default button: Cancel and No never
// start anything.
class ConsoleMessageDialogs : public MessageDialogs {
 public:
  MessageDialogAnswer Show(const MessageDialogRequest& request) override {
    std::cerr << request.caption << ": " << request.message << '\n';
    return {DialogButtonResult(request.defaultButton), false};
  }
};

std::mutex dialogsMutex;
std::shared_ptr<MessageDialogs> installedDialogs;

std::shared_ptr<MessageDialogs> CurrentDialogs() {
  std::lock_guard lock(dialogsMutex);
  if (!installedDialogs) installedDialogs = std::make_shared<ConsoleMessageDialogs>();
  return installedDialogs;
}

const std::string kDivider(25, '-');

}  // namespace

std::shared_ptr<MessageDialogs> SetMessageDialogs(std::shared_ptr<MessageDialogs> dialogs) {
  std::lock_guard lock(dialogsMutex);
  std::shared_ptr<MessageDialogs> previous = std::move(installedDialogs);
  installedDialogs = std::move(dialogs);
  return previous;
}

const char* DialogButtonCaption(DialogButton button) {
  switch (button) {
    case DialogButton::Yes:
      return "&Yes";
    case DialogButton::No:
      return "&No";
    case DialogButton::Ok:
      return "OK";
    case DialogButton::Cancel:
      return "Cancel";
    case DialogButton::Abort:
      return "&Abort";
    case DialogButton::Retry:
      return "&Retry";
    case DialogButton::Ignore:
      return "&Ignore";
    case DialogButton::All:
      return "&All";
    case DialogButton::NoToAll:
      return "N&o to All";
    case DialogButton::YesToAll:
      return "Yes to &All";
    case DialogButton::Help:
      return "&Help";
  }
  return "";
}

ModalResult DialogButtonResult(DialogButton button) {
  switch (button) {
    case DialogButton::Yes:
      return ModalResult::Yes;
    case DialogButton::No:
      return ModalResult::No;
    case DialogButton::Ok:
      return ModalResult::Ok;
    case DialogButton::Cancel:
      return ModalResult::Cancel;
    case DialogButton::Abort:
      return ModalResult::Abort;
    case DialogButton::Retry:
      return ModalResult::Retry;
    case DialogButton::Ignore:
      return ModalResult::Ignore;
    case DialogButton::All:
      return ModalResult::All;
    case DialogButton::NoToAll:
      return ModalResult::NoToAll;
    case DialogButton::YesToAll:
      return ModalResult::YesToAll;
    case DialogButton::Help:
      return ModalResult::None;
  }
  return ModalResult::None;
}

std::optional<DialogButton> EscapeButton(const std::vector<DialogButton>& buttons) {
  for (DialogButton candidate : {DialogButton::Cancel, DialogButton::No, DialogButton::Ok}) {
    if (std::find(buttons.begin(), buttons.end(), candidate) != buttons.end()) return candidate;
  }
  return std::nullopt;
}

const char* DialogSoundName(DialogType type) {
  switch (type) {
    case DialogType::Warning:
      return "SystemExclamation";
    case DialogType::Error:
      return "SystemHand";
    case DialogType::Information:
      return "SystemAsterisk";
    case DialogType::Confirmation:
      return "SystemQuestion";
    case DialogType::Custom:
      return ".Default";
  }
  return ".Default";
}

std::string TimeoutCaption(std::string_view caption, int secondsLeft) {
  return FormatText("%s, time remaining: %d", {caption, secondsLeft});
}

std::string DialogClipboardText(std::string_view caption, std::string_view message,
                                const std::vector<DialogButton>& buttons) {
  std::string text = kDivider + "\r\n";
  text += caption;
  text += "\r\n" + kDivider + "\r\n";
  text += message;
  text += "\r\n" + kDivider + "\r\n";
  for (DialogButton button : buttons) {
    text += DialogButtonCaption(button);
    text += "  ";
  }
  text += "\r\n" + kDivider;
  return text;
}

ModalResult MessageDialog(std::string_view message, std::string_view caption, DialogType type,
                          std::vector<DialogButton> buttons, DialogButton defaultButton,
                          const DialogOptions& options) {
  MessageDialogRequest request;
  request.message = message;
  request.caption = caption.empty() ? kApplicationTitle : caption;
  request.type = type;
  std::sort(buttons.begin(), buttons.end());
  buttons.erase(std::unique(buttons.begin(), buttons.end()), buttons.end());
  request.buttons = std::move(buttons);
  request.defaultButton = defaultButton;
  request.escapeButton = EscapeButton(request.buttons);
  request.timeoutMs = options.timeoutMs;
  request.flags = options.flags;
  request.offerSaveResponse = options.responses != nullptr;

  const std::shared_ptr<MessageDialogs> dialogs = CurrentDialogs();
  if (options.responses) {
    const int remembered =
        options.responses->ReadInteger(kSavedDialogResponsesSection, request.caption, -1);
    if (remembered >= 0) {
      dialogs->Beep();
      return static_cast<ModalResult>(remembered);
    }
  }
  const MessageDialogAnswer answer = dialogs->Show(request);
  if (options.responses && answer.saveResponse) {
    options.responses->WriteInteger(kSavedDialogResponsesSection, request.caption,
                                    static_cast<int>(answer.result));
  }
  return answer.result;
}

bool ConfirmOkCancel(std::string_view message, std::string_view caption,
                     const DialogOptions& options) {
  return MessageDialog(message, caption, DialogType::Confirmation,
                       {DialogButton::Ok, DialogButton::Cancel}, DialogButton::Cancel,
                       options) == ModalResult::Ok;
}

bool ConfirmYesNo(std::string_view message, std::string_view caption,
                  const DialogOptions& options) {
  return MessageDialog(message, caption, DialogType::Confirmation,
                       {DialogButton::Yes, DialogButton::No}, DialogButton::No,
                       options) == ModalResult::Yes;
}

void ShowInformation(std::string_view message, std::string_view caption,
                     const DialogOptions& options) {
  MessageDialog(message, caption, DialogType::Information, {DialogButton::Ok}, DialogButton::Ok,
                options);
}

void ShowError(std::string_view message, std::string_view caption, const DialogOptions& options) {
  MessageDialog(message, caption, DialogType::Error, {DialogButton::Ok}, DialogButton::Ok, options);
}

}  // namespace lw::adminlib
