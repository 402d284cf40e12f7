#pragma once

#include "platform/api/Secrets.h"

namespace lw::platform::win32 {

/// The data protection API: secrets sealed for the current user, opened by that user only.
class Win32Secrets : public Secrets {
 public:
  WinError Protect(const std::vector<std::uint8_t>& plain,
                   std::vector<std::uint8_t>* sealed) override;
  WinError Unprotect(const std::vector<std::uint8_t>& sealed,
                     std::vector<std::uint8_t>* plain) override;
};

}  // namespace lw::platform::win32
