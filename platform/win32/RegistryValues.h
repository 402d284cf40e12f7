#pragma once

#include <string_view>

#include "platform/api/Registry.h"

// Value data between the wide registry functions (UTF-16 strings) and the platform's RegData
// (UTF-8 strings with their terminating NULs, other types as raw bytes).
namespace lw::platform::win32 {

bool IsStringType(RegType type);
RegData FromNativeValue(RegType type, const std::uint8_t* bytes, std::size_t size);
std::vector<std::uint8_t> ToNativeValue(const RegData& data);

}  // namespace lw::platform::win32
