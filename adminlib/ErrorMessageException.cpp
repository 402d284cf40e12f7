#include "adminlib/ErrorMessageException.h"

#include "adminlib/ProgramLog.h"

namespace lw::adminlib {

EErrorMessageException::EErrorMessageException(std::string_view message, std::string_view context1,
                                               std::string_view context2)
    : std::runtime_error(std::string(message)),
      contexts_(std::make_shared<const std::pair<std::string, std::string>>(context1, context2)) {
  LogError(message, context1, context2);
}

void RaiseErrorMessage(std::string_view message, std::string_view context1,
                       std::string_view context2) {
  throw EErrorMessageException(message, context1, context2);
}

}  // namespace lw::adminlib
