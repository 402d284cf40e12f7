#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::engine {

// The default logon: the identity the SMB backend reaches every machine with when no alternate
// credentials of the machine's domain apply (on Windows the administrator's own logon is that
// identity, so Windows never reads it). Kept beside the alternate credentials in the program
// folder, in the same table stream format, with the password sealed the same way: one row of
// Domain, UserName, Password ("sealed:" + Base64, or empty) and Logon (a LogonMethod word).

inline constexpr std::string_view kDefaultCredentialFileName = "DefaultLogon.acr";

enum class LogonMethod {
  Password,              // NTLM with the user name and password
  Kerberos,              // the user's Kerberos ticket alone
  KerberosThenPassword,  // the ticket, and the password when Kerberos fails
};

/// "password", "kerberos", "kerberos+password".
std::string_view LogonMethodWord(LogonMethod method);
std::optional<LogonMethod> ParseLogonMethod(std::string_view word);

struct DefaultCredential {
  std::string domain;  // domain or workgroup of the user; empty: the machine's own accounts
  std::string userName;
  std::string password;
  LogonMethod method = LogonMethod::Password;
};

/// Why the credential cannot log on, or empty: a password logon needs a user name and a
/// password; Kerberos alone needs neither.
std::string DefaultCredentialProblem(const DefaultCredential& credential);

struct DefaultCredentialLoad {
  std::optional<DefaultCredential> credential;  // none when the file does not exist
  /// Why the file could not be read, naming it (never with the password); the credential is
  /// then missing.
  std::string warning;
};

DefaultCredentialLoad LoadDefaultCredential(platform::Platform& p,
                                            const std::filesystem::path& programFolder);

/// Writes the credential with its password sealed, through a temporary file renamed over the
/// old one; when the password cannot be sealed nothing is written and `error` says why.
bool SaveDefaultCredential(platform::Platform& p, const DefaultCredential& credential,
                           const std::filesystem::path& programFolder, std::string& error);

/// Deletes the file; false with `error` when there is none or it cannot be deleted.
bool RemoveDefaultCredential(const std::filesystem::path& programFolder, std::string& error);

}  // namespace lw::engine
