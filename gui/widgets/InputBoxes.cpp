/*
 * Works the same way as FileDialogs, but for one line of text. An installed InputBoxes answers, or
 * a Qt version created on first use calls QInputDialog::getText. SetInputBoxes swaps the shared
 * answerer and returns the old one so it can be restored.
 */
#include "gui/widgets/InputBoxes.h"

#include <QInputDialog>

namespace lw::widgets {
namespace {

class QtInputBoxes : public InputBoxes {
 public:
  std::optional<QString> Ask(QWidget* parent, const InputBoxRequest& request) override {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, request.caption, request.prompt,
                                               QLineEdit::Normal, request.initial, &ok);
    // ok is false only when the box was cancelled; an accepted empty text is still a present,
    // empty answer.
    return ok ? std::optional<QString>(text) : std::nullopt;
  }
};

std::shared_ptr<InputBoxes>& Installed() {
  static std::shared_ptr<InputBoxes> installed;
  return installed;
}

}  // namespace

std::shared_ptr<InputBoxes> SetInputBoxes(std::shared_ptr<InputBoxes> boxes) {
  std::shared_ptr<InputBoxes> previous = std::move(Installed());
  Installed() = std::move(boxes);
  return previous;
}

InputBoxes& CurrentInputBoxes() {
  if (!Installed()) Installed() = std::make_shared<QtInputBoxes>();
  return *Installed();
}

}  // namespace lw::widgets
