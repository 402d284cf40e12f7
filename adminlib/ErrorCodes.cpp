#include "adminlib/ErrorCodes.h"

#include <array>

namespace lw::adminlib {
namespace {

constexpr std::array<const char*, 14> kTexts{
    "No Interactive WindowStation available",
    "No Shell exists in registry",
    "The Shell is not running on this system",
    "The Filename contains invalid characters",
    "The Registry Key cannot be read or does not exist",
    "The Registry Value does not exist",
    "The File does not contain a version resource",
    "MAC Address entry not found ",
    "Unable to create connect to remote machine",
    "Remote Machine must be of Windows NT/W2K/XP type",
    "Unable to Install the selected Service",
    "Unable to Expand a System Variable",
    "Invalid Variable format, missing token",
    "Unable to Delete Service",
};

}  // namespace

const char* VktErrorText(std::uint32_t code) {
  if (code < kVktErrorNoInteractiveWindowStation || code > kVktErrorCannotDeleteService) {
    return nullptr;
  }
  return kTexts[code - kVktErrorNoInteractiveWindowStation];
}

}  // namespace lw::adminlib
