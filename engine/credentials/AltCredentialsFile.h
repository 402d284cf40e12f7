#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "tables/Table.h"

namespace lw::engine {

// "AlternateCredentials.acr" in the program folder: tbAltCredentials in the table stream format,
// except that the passwords are sealed for the user by the platform's secret store, so a copy of
// the file gives nobody the passwords.
//
// The file's Password field is a Memo (a sealed password is longer than the 150 characters of the
// in-memory field) holding, per row, one of:
//   ""                 no password;
//   "sealed:" + B      B is the Base64 (Base64.h) of what Secrets::Protect returned for the
//                      bytes of the row's Base64 password text;
//   anything else      a password in plain Base64, as files written before sealing hold them.
// The prefix cannot start a Base64 text (":" is not in the alphabet), so the two never mix up.

inline constexpr std::string_view kAltCredentialsFileName = "AlternateCredentials.acr";
inline constexpr std::string_view kSealedPasswordPrefix = "sealed:";

/// The fields as the file holds them: the in-memory ones with room for a sealed password.
std::vector<tables::FieldDef> AltCredentialsFileFields();

struct AltCredentialsLoadResult {
  /// What went wrong without stopping the load: an unreadable file (the table stays empty), a
  /// password that could not be unsealed (that row's password is left empty). Never holds a
  /// password.
  std::vector<std::string> warnings;
  /// The file held passwords in plain Base64; the next save seals them.
  bool plainPasswordsFound = false;
};

/// Replaces the table's rows with the file's. A missing file leaves the table empty and says
/// nothing; any other failure leaves it empty too, and is one of the warnings.
AltCredentialsLoadResult LoadAltCredentials(platform::Platform& p, tables::Table& tbAltCredentials,
                                            const std::filesystem::path& programFolder);

/// Writes the table with every password sealed, through a temporary file renamed over the old
/// one. When a password cannot be sealed (no secret store, a refused key) nothing is written, the
/// old file stays and `error` says why (never with a password); the same for a failed write.
bool SaveAltCredentials(platform::Platform& p, tables::Table& tbAltCredentials,
                        const std::filesystem::path& programFolder, std::string& error);

}  // namespace lw::engine
