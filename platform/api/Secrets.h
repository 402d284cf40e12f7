#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/WinError.h"

namespace lw::platform {

/// Protects a small secret for the current user (DPAPI on Windows; a sealed box with a per-user
/// key elsewhere).
class Secrets {
 public:
  virtual ~Secrets() = default;
  virtual WinError Protect(const std::vector<std::uint8_t>& plain,
                           std::vector<std::uint8_t>* sealed) = 0;
  virtual WinError Unprotect(const std::vector<std::uint8_t>& sealed,
                             std::vector<std::uint8_t>* plain) = 0;
  /// Why the last failed call failed, in words (never holds a secret); empty when the code
  /// says all there is.
  virtual std::string Problem() { return {}; }
};

}  // namespace lw::platform
