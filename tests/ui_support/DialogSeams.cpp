#include "tests/ui_support/DialogSeams.h"

namespace lw::test {

std::shared_ptr<DialogSeams> DialogSeams::Install() {
  auto seams = std::make_shared<DialogSeams>();
  adminlib::SetMessageDialogs(seams);
  widgets::SetFileDialogs(seams);
  widgets::SetInputBoxes(seams);
  return seams;
}

DialogSeams::~DialogSeams() = default;

adminlib::MessageDialogAnswer DialogSeams::Show(const adminlib::MessageDialogRequest& request) {
  requests.push_back(request);
  if (answers.empty()) {
    ++unanswered;
    return {adminlib::DialogButtonResult(request.defaultButton), false};
  }
  const adminlib::ModalResult result = answers.front();
  answers.pop_front();
  return {result, false};
}

QString DialogSeams::OpenFileName(QWidget*, const widgets::FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (files.empty()) {
    ++unanswered;
    return {};
  }
  const QString name = files.front().first;
  files.pop_front();
  return name;
}

QString DialogSeams::SaveFileName(QWidget*, const widgets::FileDialogRequest& request,
                                  QString* selectedFilter) {
  fileRequests.push_back(request);
  if (files.empty()) {
    ++unanswered;
    return {};
  }
  const auto [name, filter] = files.front();
  files.pop_front();
  if (selectedFilter) *selectedFilter = filter;
  return name;
}

QString DialogSeams::ExistingDirectory(QWidget* parent, const widgets::FileDialogRequest& request) {
  return OpenFileName(parent, request);
}

std::optional<QString> DialogSeams::Ask(QWidget*, const widgets::InputBoxRequest& request) {
  inputRequests.push_back(request);
  if (texts.empty()) {
    ++unanswered;
    return std::nullopt;
  }
  const QString text = texts.front();
  texts.pop_front();
  return text;
}

std::vector<std::string> DialogSeams::Messages() const {
  std::vector<std::string> messages;
  for (const auto& request : requests)
    messages.push_back(request.message);
  return messages;
}

}  // namespace lw::test
