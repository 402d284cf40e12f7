#pragma once

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace lw::widgets {

/// An input box: a caption, a prompt and a text box prefilled with `initial`.
struct InputBoxRequest {
  QString caption;
  QString prompt;
  QString initial;
};

/// Where the program asks for one line of text: a Qt input box, or a test's queue of answers.
/// nullopt means the user cancelled.
class InputBoxes {
 public:
  virtual ~InputBoxes() = default;
  virtual std::optional<QString> Ask(QWidget* parent, const InputBoxRequest& request) = 0;
};

/// Installs the answerer (null restores the Qt input box) and returns the previous one.
std::shared_ptr<InputBoxes> SetInputBoxes(std::shared_ptr<InputBoxes> boxes);
InputBoxes& CurrentInputBoxes();

}  // namespace lw::widgets
