#pragma once

#include <string>
#include <string_view>

#include "tables/Table.h"

namespace lw::engine {

// What the two credentials dialogs do to tbAltCredentials, without the dialogs: each operation
// says which message to show and where to put the focus, and the dialog only shows it.

inline constexpr std::string_view kAltDomainExistsMessage = "Domain/Workgroup already exist!";
inline constexpr std::string_view kAltFillRequiredMessage = "Please fill required fields!";
inline constexpr std::string_view kAltWriteFailedMessage = "Failed save alt-credential data";
inline constexpr std::string_view kAltPasswordTooLongMessage =
    "Password is too long (at most 111 characters)!";
inline constexpr std::string_view kAltConfirmDeleteMessage =
    "Do you want to delete selected item?\r";
inline constexpr std::string_view kAltConfirmClearAllMessage = "Do you want to clear all items?\r";

/// The add/edit dialog's fields as typed (the password in clear).
struct AltCredentialInput {
  std::string domain;
  std::string userName;
  std::string password;
  std::string description;
};

enum class AltCredentialFocus { None, Domain, UserName, Password };

/// The result of pressing OK in the add/edit dialog.
struct AltCredentialOutcome {
  bool close = false;   // the dialog closes (the row was written, or writing it failed)
  std::string message;  // an error to show first; empty when there is none
  AltCredentialFocus focus = AltCredentialFocus::None;  // where the focus goes when it stays open
};

/// The domain field turns what is typed into upper case (ASCII letters).
std::string UpperCaseDomain(std::string_view typed);

/// OK is enabled while domain, user name and password are all non-empty.
bool AltCredentialOkEnabled(const AltCredentialInput& input);

/// "&Edit", "&Delete" and "&Clear All" are enabled while the table holds rows.
bool AltCredentialCommandsEnabled(tables::Table& tbAltCredentials);

/// The fields of the current row for the edit dialog, the password decoded; empty fields when
/// there is no current row.
AltCredentialInput ReadCurrentAltCredential(tables::Table& tbAltCredentials);

/// OK in add mode. A missing required field gives "Please fill required fields!" with the focus on
/// the last empty one of domain, user name, password; a password longer than 111 characters (its
/// Base64 form would not fit the field) is refused; a domain that a row already has (ignoring
/// case) gives "Domain/Workgroup already exist!" with the focus on the domain. Otherwise a row is
/// appended with the domain in upper case and the password encoded, and the dialog closes
/// ("Failed save alt-credential data" when writing the row fails).
AltCredentialOutcome AddAltCredential(tables::Table& tbAltCredentials,
                                      const AltCredentialInput& input);

/// OK in edit mode: the same checks (no duplicate check), then user name, encoded password and
/// description are written into the current row. The row's domain never changes, whatever
/// `input.domain` holds.
AltCredentialOutcome EditAltCredential(tables::Table& tbAltCredentials,
                                       const AltCredentialInput& input);

/// Deletes the current row (after the user confirmed kAltConfirmDeleteMessage); an error is
/// ignored.
void DeleteAltCredential(tables::Table& tbAltCredentials);

/// Empties the table (after the user confirmed kAltConfirmClearAllMessage).
void ClearAltCredentials(tables::Table& tbAltCredentials);

}  // namespace lw::engine
