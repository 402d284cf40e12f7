#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {

class MachineContext;

// Operating-system facts of the local computer and of any machine, read from the system or from
// the machine's registry. Every operation that takes a machine name opens its own connection and
// closes it before it returns, so workers call them in parallel freely.

/// The OS kind codes; the numbers are stored and compared as they are.
enum class OsKind : std::uint8_t {
  Unknown = 0,
  Windows32s = 1,
  WindowsNT3 = 2,
  WindowsNT4 = 3,
  Windows2000 = 4,
  Windows95 = 5,
  Windows98 = 6,
  WindowsMe = 7,
  WindowsXP = 8,
  Windows2003 = 9,
  WindowsVista = 10,  // also every later version that reports 6.x
};

/// "Unknown Operating System", "Windows 32s", ... "Windows Vista"; a code beyond the table is
/// unknown.
const char* OsKindName(OsKind kind);

/// The kind of a version the system reports (platform identifier, major and minor number).
OsKind OsKindOfVersion(const platform::OsVersionInfo& version);
/// The kind of a "CurrentVersion" text ("5.1" and the like); unknown when it cannot be read.
OsKind OsKindOfCurrentVersion(std::string_view currentVersion);

/// The kind of the system the program runs on.
OsKind GetLocalOSKind(platform::Platform& p);
/// True when the machine's registry was connected and its version key opened; `kind` is the code
/// (Unknown when not known, also on failure). A connection failure is recorded.
bool GetRemoteOSKind(platform::Platform& p, std::string_view machine, OsKind& kind);
/// As GetRemoteOSKind, on an HKEY_LOCAL_MACHINE root that is already connected (left open).
bool GetOSKindFromRoot(platform::Platform& p, platform::HKey root, OsKind& kind);

bool IsWindowsNT4(platform::Platform& p, std::string_view machine);
bool IsWindows2000(platform::Platform& p, std::string_view machine);
/// When `is64Bit` is given it is set: Is64BitWindows of the same connection when the kind
/// matches, else false.
bool IsWindowsXP(platform::Platform& p, std::string_view machine, bool* is64Bit = nullptr);
bool IsWindows2003(platform::Platform& p, std::string_view machine, bool* is64Bit = nullptr);
bool IsWindowsVista(platform::Platform& p, std::string_view machine, bool* is64Bit = nullptr);
/// The same on a connected HKEY_LOCAL_MACHINE root (left open).
bool IsWindowsVista(platform::Platform& p, platform::HKey root, bool* is64Bit = nullptr);

/// The same for the machine a worker processes: the kind is read once and kept in its context.
bool GetRemoteOSKind(MachineContext& machine, OsKind& kind);
bool IsWindowsNT4(MachineContext& machine);
bool IsWindows2000(MachineContext& machine);
bool IsWindowsXP(MachineContext& machine, bool* is64Bit = nullptr);
bool IsWindows2003(MachineContext& machine, bool* is64Bit = nullptr);
bool IsWindowsVista(MachineContext& machine, bool* is64Bit = nullptr);

/// Whether "Software\Wow6432Node" opens with read access below the root.
bool Is64BitWindows(platform::Platform& p, platform::HKey root);

/// "Laptop", "Workstation" or "Server" for the machine ("" = local). False, with `text` empty,
/// when the machine has no Pcmcia service key, or is no laptop and has no product type.
bool GetMachineType(platform::Platform& p, std::string_view machine, std::string& text);
/// The same on a connected HKEY_LOCAL_MACHINE root (left open).
bool GetMachineTypeFromRoot(platform::Platform& p, platform::HKey root, std::string& text);

/// The installed memory in megabytes, from the length of the last physical memory range plus 16.5,
/// rounded half to even. False when the machine's resource key or its ".Translated" list cannot be
/// read; true with `megabytes` untouched when the list is empty.
bool GetPhysicalMemoryMB(platform::Platform& p, std::string_view machine, std::uint32_t& megabytes);
/// The same on a connected HKEY_LOCAL_MACHINE root (left open).
bool GetPhysicalMemoryMBFromRoot(platform::Platform& p, platform::HKey root,
                                 std::uint32_t& megabytes);
/// The megabytes of a ".Translated" resource list: its last four bytes are the length of the last
/// memory range (a list shorter than four bytes counts as length 0).
std::uint32_t PhysicalMemoryMBOfResourceList(std::span<const std::uint8_t> data);

/// Seconds since 1970-01-01 00:00:00 as the program's date-time value (days since 1899-12-30,
/// the time of day as the fraction; the convention of the tables), without time-zone adjustment.
double UnixTimeToDateTime(std::int64_t seconds);

}  // namespace lw::adminlib
