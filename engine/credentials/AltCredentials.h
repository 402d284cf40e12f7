#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/Table.h"

namespace lw::engine {

// The alternate credentials: one user name and password per domain or workgroup, used by the
// workers to reach machines that do not accept the credentials of the user running the program.
//
// The table `tbAltCredentials` has the fields below. `Password` holds the password in MIME
// Base64 (Base64.h), so a field of 150 characters takes passwords of up to 111 characters.
//
// Threads: the functions here and in AltCredentialRules.h / AltCredentialsFile.h take the
// table's lock themselves (callers must not hold it), and lookups read rows without moving the
// current record, so workers may look credentials up while the user interface shows the table.

inline constexpr std::string_view kAltDomainField = "Domain";
inline constexpr std::string_view kAltUserNameField = "UserName";
inline constexpr std::string_view kAltPasswordField = "Password";
inline constexpr std::string_view kAltDescriptionField = "Description";

inline constexpr std::size_t kAltPasswordFieldSize = 150;
/// The longest password whose Base64 form (with its line break) fits the Password field.
inline constexpr std::size_t kMaxAltCredentialPasswordLength = 111;

/// The fields of tbAltCredentials: Domain, UserName, Password (text, 150 each) and Description
/// (text, 255).
std::vector<tables::FieldDef> AltCredentialFields();

struct AltCredential {
  std::string userName;
  std::string password;  // decoded; empty when the stored one is empty or unreadable
};

/// The first row whose Domain equals `domain` ignoring letter case: its user name and decoded
/// password; nothing when no row matches.
std::optional<AltCredential> FindAlternateCredential(tables::Table& tbAltCredentials,
                                                     std::string_view domain);

/// The Password field's form of a password: its Base64 text.
std::string EncodeAltPassword(std::string_view password);
/// The password of a Password field's text; empty when the text is not valid Base64.
std::string DecodeAltPassword(std::string_view stored);

}  // namespace lw::engine
