#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lw::app::update {

/// The version information file a distributor publishes (docs/live-update.md): the newest
/// version, its date, where its package is, and what the package must be.
struct VersionInfo {
  std::string version;  // dotted numbers
  std::string date;     // YYYY-MM-DD
  std::string url;      // the package; relative to the information file's own address or absolute
  std::uint64_t size = 0;
  std::string sha256;     // 64 lowercase hex digits
  std::string signature;  // Ed25519 over the package, base64 (or 128 hex digits)
};

/// The largest information file read; anything longer is not one.
inline constexpr std::size_t kMaxVersionInfoBytes = 64 * 1024;
/// The largest package downloaded.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{1} << 30;

/// Reads an information file; nothing, with `error` saying why, when it is not one (not JSON, a
/// field missing or of the wrong kind, a version that is not dotted numbers, a size of 0 or above
/// kMaxPackageBytes, a SHA-256 that is not 64 hex digits).
std::optional<VersionInfo> ParseVersionInfo(std::string_view text, std::string& error);

/// The file for `info`, as the signing tool writes it.
std::string VersionInfoText(const VersionInfo& info);

}  // namespace lw::app::update
