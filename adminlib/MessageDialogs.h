#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::adminlib {

// The library's message dialog. The core decides what is asked (type, buttons, default, caption,
// remembered answers); an installed MessageDialogs answerer shows it. Without a user interface the
// default answerer prints the message to stderr and takes the default button.

inline constexpr const char* kApplicationTitle = "Linkwright";
inline constexpr const char* kSavedDialogResponsesSection = "Saved Dialog Responses";
inline constexpr const char* kSaveResponseCheckBoxCaption =
    "&Save Response and don't display again";

enum class DialogType { Warning, Error, Information, Confirmation, Custom };

/// The buttons, in the order a dialog shows them.
enum class DialogButton { Yes, No, Ok, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };

/// What a dialog returns; the numbers are the ones a remembered answer is stored with.
enum class ModalResult : int {
  None = 0,
  Ok = 1,
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  All = 8,
  NoToAll = 9,
  YesToAll = 10,
};

// Window flags.
inline constexpr unsigned kDialogStayOnTop = 0x1;
inline constexpr unsigned kDialogBringToFront = 0x2;

/// Where remembered answers live: integer values by section and name.
class DialogResponseStore {
 public:
  virtual ~DialogResponseStore() = default;
  virtual int ReadInteger(std::string_view section, std::string_view name, int defaultValue) = 0;
  virtual void WriteInteger(std::string_view section, std::string_view name, int value) = 0;
};

/// The optional features; the program's calls use the defaults.
struct DialogOptions {
  /// Milliseconds; 0 or -1 for none. When it runs out the dialog closes with Ignore.
  int timeoutMs = 0;
  unsigned flags = kDialogStayOnTop;
  DialogResponseStore* responses = nullptr;
};

struct MessageDialogRequest {
  std::string message;
  std::string caption;
  DialogType type = DialogType::Information;
  std::vector<DialogButton> buttons;  // in the order shown
  DialogButton defaultButton = DialogButton::Ok;
  std::optional<DialogButton> escapeButton;
  int timeoutMs = 0;
  unsigned flags = kDialogStayOnTop;
  /// Show the check box that remembers the answer.
  bool offerSaveResponse = false;
};

struct MessageDialogAnswer {
  ModalResult result = ModalResult::None;
  /// The remember check box was checked at close.
  bool saveResponse = false;
};

/// Shows a dialog and answers it: the user interface, or a test's queue of answers.
class MessageDialogs {
 public:
  virtual ~MessageDialogs() = default;
  virtual MessageDialogAnswer Show(const MessageDialogRequest& request) = 0;
  /// A remembered answer is given without a dialog, with a beep.
  virtual void Beep() {}
};

/// Installs the answerer of every dialog (null restores the default) and returns the previous.
std::shared_ptr<MessageDialogs> SetMessageDialogs(std::shared_ptr<MessageDialogs> dialogs);

const char* DialogButtonCaption(DialogButton button);
ModalResult DialogButtonResult(DialogButton button);
/// Cancel when present, else No, else OK.
std::optional<DialogButton> EscapeButton(const std::vector<DialogButton>& buttons);
/// The system sound played when the dialog shows.
const char* DialogSoundName(DialogType type);
/// The caption while a time-out runs: "<caption>, time remaining: <seconds>".
std::string TimeoutCaption(std::string_view caption, int secondsLeft);
/// What Ctrl+C copies: caption, message and button captions between lines of 25 "-".
std::string DialogClipboardText(std::string_view caption, std::string_view message,
                                const std::vector<DialogButton>& buttons);

/// Asks through the installed answerer. An empty caption is the application's title; with a
/// response store, a remembered answer (0 or more) is returned at once with a beep, and an answer
/// the user asks to remember is stored under the caption.
ModalResult MessageDialog(std::string_view message, std::string_view caption, DialogType type,
                          std::vector<DialogButton> buttons, DialogButton defaultButton,
                          const DialogOptions& options = {});

/// OK and Cancel, Cancel the default; true when OK was chosen.
bool ConfirmOkCancel(std::string_view message, std::string_view caption = {},
                     const DialogOptions& options = {});
/// Yes and No, No the default; true when Yes was chosen.
bool ConfirmYesNo(std::string_view message, std::string_view caption = {},
                  const DialogOptions& options = {});
void ShowInformation(std::string_view message, std::string_view caption = {},
                     const DialogOptions& options = {});
void ShowError(std::string_view message, std::string_view caption = {},
               const DialogOptions& options = {});

}  // namespace lw::adminlib
