#include "adminlib/MessageDialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace lw::adminlib {
namespace {

/// Answers from a queue and keeps every request.
class RecordingDialogs : public MessageDialogs {
 public:
  MessageDialogAnswer Show(const MessageDialogRequest& request) override {
    requests.push_back(request);
    MessageDialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Beep() override { ++beeps; }

  std::deque<MessageDialogAnswer> answers;
  std::vector<MessageDialogRequest> requests;
  int beeps = 0;
};

class MemoryResponseStore : public DialogResponseStore {
 public:
  int ReadInteger(std::string_view section, std::string_view name, int defaultValue) override {
    auto it = values.find(std::string(section) + "/" + std::string(name));
    return it == values.end() ? defaultValue : it->second;
  }
  void WriteInteger(std::string_view section, std::string_view name, int value) override {
    values[std::string(section) + "/" + std::string(name)] = value;
  }
  std::map<std::string, int> values;
};

class MessageDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMessageDialogs(dialogs_); }
  void TearDown() override { SetMessageDialogs(nullptr); }
  void Answer(ModalResult result, bool save = false) {
    dialogs_->answers.push_back({result, save});
  }

  std::shared_ptr<RecordingDialogs> dialogs_ = std::make_shared<RecordingDialogs>();
};

TEST_F(MessageDialogsTest, HelpersAskWithTheirTypeButtonsAndDefault) {
  using B = DialogButton;
  struct Case {
    std::function<bool()> call;
    ModalResult answer;
    bool expected;
    DialogType type;
    std::vector<B> buttons;
    B defaultButton;
    B escape;
  };
  const Case cases[] = {
      {[] { return ConfirmOkCancel("Proceed?"); },
       ModalResult::Ok,
       true,
       DialogType::Confirmation,
       {B::Ok, B::Cancel},
       B::Cancel,
       B::Cancel},
      {[] { return ConfirmOkCancel("Proceed?"); },
       ModalResult::Cancel,
       false,
       DialogType::Confirmation,
       {B::Ok, B::Cancel},
       B::Cancel,
       B::Cancel},
      {[] { return ConfirmYesNo("Proceed?"); },
       ModalResult::Yes,
       true,
       DialogType::Confirmation,
       {B::Yes, B::No},
       B::No,
       B::No},
      {[] { return ConfirmYesNo("Proceed?"); },
       ModalResult::No,
       false,
       DialogType::Confirmation,
       {B::Yes, B::No},
       B::No,
       B::No},
      {[] {
         ShowInformation("Proceed?");
         return true;
       },
       ModalResult::Ok,
       true,
       DialogType::Information,
       {B::Ok},
       B::Ok,
       B::Ok},
      {[] {
         ShowError("Proceed?");
         return true;
       },
       ModalResult::Ok,
       true,
       DialogType::Error,
       {B::Ok},
       B::Ok,
       B::Ok},
  };
  for (const Case& c : cases) {
    Answer(c.answer);
    EXPECT_EQ(c.call(), c.expected);
    const MessageDialogRequest& request = dialogs_->requests.back();
    EXPECT_EQ(request.message, "Proceed?");
    EXPECT_EQ(request.caption, "Linkwright");
    EXPECT_EQ(request.type, c.type);
    EXPECT_EQ(request.buttons, c.buttons);
    EXPECT_EQ(request.defaultButton, c.defaultButton);
    EXPECT_EQ(request.escapeButton, c.escape);
    EXPECT_EQ(request.timeoutMs, 0);
    EXPECT_EQ(request.flags, kDialogStayOnTop);
    EXPECT_FALSE(request.offerSaveResponse);
  }
  Answer(ModalResult::Ok);
  ShowError("Disk full", "Saving");
  EXPECT_EQ(dialogs_->requests.back().caption, "Saving");
}

TEST_F(MessageDialogsTest, RememberedAnswerIsGivenWithoutShowingAndNewOnesAreStored) {
  MemoryResponseStore store;
  DialogOptions options;
  options.responses = &store;

  Answer(ModalResult::Yes, true);
  EXPECT_TRUE(ConfirmYesNo("Delete?", "Delete shortcut", options));
  EXPECT_TRUE(dialogs_->requests.back().offerSaveResponse);
  EXPECT_EQ(store.values.at("Saved Dialog Responses/Delete shortcut"), 6);

  EXPECT_TRUE(ConfirmYesNo("Delete?", "Delete shortcut", options));
  EXPECT_EQ(dialogs_->requests.size(), 1u);
  EXPECT_EQ(dialogs_->beeps, 1);

  Answer(ModalResult::Cancel, false);
  EXPECT_FALSE(ConfirmOkCancel("Go?", "Other", options));
  EXPECT_EQ(store.values.count("Saved Dialog Responses/Other"), 0u);
}

TEST(MessageDialogsDefaultTest, WithoutAUserInterfaceTheDefaultButtonAnswers) {
  SetMessageDialogs(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ConfirmYesNo("Remove all machines?"));
  EXPECT_FALSE(ConfirmOkCancel("Continue?", "Run"));
  ShowInformation("Done");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Linkwright: Remove all machines?\nRun: Continue?\nLinkwright: Done\n");
}

TEST(MessageDialogTextTest, ClipboardTextFramesCaptionMessageAndButtons) {
  EXPECT_EQ(DialogClipboardText("Linkwright", "Delete it?", {DialogButton::Yes, DialogButton::No}),
            "-------------------------\r\n"
            "Linkwright\r\n"
            "-------------------------\r\n"
            "Delete it?\r\n"
            "-------------------------\r\n"
            "&Yes  &No  \r\n"
            "-------------------------");
}

TEST(MessageDialogTextTest, ButtonsSoundsEscapeAndTimeOutCaption) {
  using B = DialogButton;
  const std::pair<B, const char*> captions[] = {
      {B::Yes, "&Yes"},
      {B::No, "&No"},
      {B::Ok, "OK"},
      {B::Cancel, "Cancel"},
      {B::Abort, "&Abort"},
      {B::Retry, "&Retry"},
      {B::Ignore, "&Ignore"},
      {B::All, "&All"},
      {B::NoToAll, "N&o to All"},
      {B::YesToAll, "Yes to &All"},
      {B::Help, "&Help"},
  };
  for (const auto& [button, caption] : captions)
    EXPECT_STREQ(DialogButtonCaption(button), caption);

  EXPECT_EQ(EscapeButton({B::Yes, B::No, B::Cancel}), B::Cancel);
  EXPECT_EQ(EscapeButton({B::Yes, B::No}), B::No);
  EXPECT_EQ(EscapeButton({B::Ok, B::Help}), B::Ok);
  EXPECT_EQ(EscapeButton({B::Abort, B::Retry, B::Ignore}), std::nullopt);

  EXPECT_STREQ(DialogSoundName(DialogType::Warning), "SystemExclamation");
  EXPECT_STREQ(DialogSoundName(DialogType::Error), "SystemHand");
  EXPECT_STREQ(DialogSoundName(DialogType::Information), "SystemAsterisk");
  EXPECT_STREQ(DialogSoundName(DialogType::Confirmation), "SystemQuestion");
  EXPECT_STREQ(DialogSoundName(DialogType::Custom), ".Default");

  EXPECT_EQ(TimeoutCaption("Linkwright", 12), "Linkwright, time remaining: 12");
}

TEST_F(MessageDialogsTest, ButtonsAreShownInTheStandardOrder) {
  Answer(ModalResult::Retry);
  EXPECT_EQ(MessageDialog(
                "m", "", DialogType::Warning,
                {DialogButton::Help, DialogButton::Cancel, DialogButton::Retry, DialogButton::Yes},
                DialogButton::Retry),
            ModalResult::Retry);
  EXPECT_EQ(dialogs_->requests.back().buttons,
            (std::vector<DialogButton>{DialogButton::Yes, DialogButton::Cancel, DialogButton::Retry,
                                       DialogButton::Help}));
}

}  // namespace
}  // namespace lw::adminlib
