#pragma once

#include <QString>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "adminlib/MessageDialogs.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/InputBoxes.h"

namespace lw::test {

/// Answers the program's message and file dialogs from queues, so no dialog waits for a person.
/// A dialog with no answer queued takes its default button (or cancels a file dialog) and is
/// counted in `unanswered`; an input box with no text queued is cancelled. Installed for as long
/// as the object lives.
class DialogSeams : public adminlib::MessageDialogs,
                    public widgets::FileDialogs,
                    public widgets::InputBoxes {
 public:
  static std::shared_ptr<DialogSeams> Install();
  ~DialogSeams() override;

  adminlib::MessageDialogAnswer Show(const adminlib::MessageDialogRequest& request) override;
  QString OpenFileName(QWidget* parent, const widgets::FileDialogRequest& request) override;
  QString SaveFileName(QWidget* parent, const widgets::FileDialogRequest& request,
                       QString* selectedFilter) override;
  QString ExistingDirectory(QWidget* parent, const widgets::FileDialogRequest& request) override;
  std::optional<QString> Ask(QWidget* parent, const widgets::InputBoxRequest& request) override;

  void Answer(adminlib::ModalResult result) { answers.push_back(result); }
  void File(const QString& name, const QString& filter = {}) { files.push_back({name, filter}); }
  void Text(const QString& text) { texts.push_back(text); }
  /// The messages shown, in order.
  std::vector<std::string> Messages() const;
  std::string LastMessage() const { return requests.empty() ? "" : requests.back().message; }
  void Clear() {
    requests.clear();
    fileRequests.clear();
  }

  std::deque<adminlib::ModalResult> answers;
  std::deque<std::pair<QString, QString>> files;
  std::vector<adminlib::MessageDialogRequest> requests;
  std::vector<widgets::FileDialogRequest> fileRequests;
  std::deque<QString> texts;
  std::vector<widgets::InputBoxRequest> inputRequests;
  int unanswered = 0;
};

}  // namespace lw::test
