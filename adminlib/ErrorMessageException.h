#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lw::adminlib {

/// The library's exception for misuse and for file and stream errors. Creating one writes an
/// Error entry (the message and the context texts) to the program's log at once, so the failure
/// is on record even when a caller catches it.
class EErrorMessageException : public std::runtime_error {
 public:
  explicit EErrorMessageException(std::string_view message, std::string_view context1 = {},
                                  std::string_view context2 = {});

  const std::string& Context1() const { return contexts_->first; }
  const std::string& Context2() const { return contexts_->second; }

 private:
  // Shared, so copying the exception while it is thrown cannot fail.
  std::shared_ptr<const std::pair<std::string, std::string>> contexts_;
};

[[noreturn]] void RaiseErrorMessage(std::string_view message, std::string_view context1 = {},
                                    std::string_view context2 = {});

}  // namespace lw::adminlib
