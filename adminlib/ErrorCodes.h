#pragma once

#include <cstdint>

namespace lw::adminlib {

// The library's own error codes. They sit outside the range of Windows codes, so one record can
// hold either kind.
inline constexpr std::uint32_t kVktErrorOwnText = 0xE0020001;  // text supplied by the caller
inline constexpr std::uint32_t kVktErrorNoInteractiveWindowStation = 0xE0020002;
inline constexpr std::uint32_t kVktErrorNoShellInRegistry = 0xE0020003;
inline constexpr std::uint32_t kVktErrorShellNotRunning = 0xE0020004;
inline constexpr std::uint32_t kVktErrorInvalidFilenameCharacters = 0xE0020005;
inline constexpr std::uint32_t kVktErrorRegistryKeyUnreadable = 0xE0020006;
inline constexpr std::uint32_t kVktErrorRegistryValueMissing = 0xE0020007;
inline constexpr std::uint32_t kVktErrorNoVersionResource = 0xE0020008;
inline constexpr std::uint32_t kVktErrorMacAddressNotFound = 0xE0020009;
inline constexpr std::uint32_t kVktErrorCannotConnectRemote = 0xE002000A;
inline constexpr std::uint32_t kVktErrorRemoteNotNt = 0xE002000B;
inline constexpr std::uint32_t kVktErrorCannotInstallService = 0xE002000C;
inline constexpr std::uint32_t kVktErrorCannotExpandVariable = 0xE002000D;
inline constexpr std::uint32_t kVktErrorMissingVariableToken = 0xE002000E;
inline constexpr std::uint32_t kVktErrorCannotDeleteService = 0xE002000F;

/// The fixed text of a library code from 0xE0020002 to 0xE002000F; null for any other code
/// (0xE0020001 has no text of its own).
const char* VktErrorText(std::uint32_t code);

}  // namespace lw::adminlib
