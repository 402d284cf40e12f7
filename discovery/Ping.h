#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::discovery {

// Whether a machine answers at all, asked before the program spends time on it, and the name
// lookup it needs. Safe to call from any number of threads: every call opens its own ICMP handle.

/// The time-out of the ping the per-machine worker sends before it processes a machine.
inline constexpr std::uint32_t kWorkerPingTimeoutMs = 3000;

/// The text of an echo status (IP_STATUS): "Request timed out" for 11010, "No error" for 0, and
/// "ICMP error #<code>" for a code without text of its own.
std::string IcmpStatusText(std::uint32_t status);
/// IcmpStatusText of the thread's last Windows error.
std::string IcmpStatusText();

/// Looks up `host` (two leading backslashes allowed) and writes its first IPv4 address as dotted
/// text. False when the name does not resolve; the thread's last error then says why.
bool ResolveHostAddress(platform::Platform& platform, std::string_view host, std::string* address);

/// Sends one ICMP echo of 32 bytes of "X" to `host` (a machine name, with or without two leading
/// backslashes, or a dotted address) and waits up to `timeoutMs`. True only when an echo reply
/// came back. Never throws: a false answer leaves its reason in the library's last-error record
/// (the lookup's error code, 1232 when the name resolves to no IPv4 address, the error of a
/// failed ICMP handle, or the echo's status text such as "Request timed out" with 0xE0020001).
bool PingHost(platform::Platform& platform, std::string_view host, std::uint32_t timeoutMs);

}  // namespace lw::discovery
