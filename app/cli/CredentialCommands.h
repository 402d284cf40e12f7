#pragma once

#include <string>

#include "app/cli/CliContext.h"

// credentials list | add | remove: the alternate credentials file from the command line, sealed
// as the credentials dialogs write it. A password is never taken from the command line.
namespace lw::app::cli {

struct CredentialAddOptions {
  std::string domain;
  std::string userName;
  std::string description;
  /// The default logon of the SMB backend rather than a domain's alternate credentials.
  bool defaultLogon = false;
  /// With defaultLogon: log on with the user's Kerberos ticket; with passwordFallback the user
  /// name and password when Kerberos fails.
  bool kerberos = false;
  bool passwordFallback = false;
};

int ListCredentials(CliContext& context);
/// Adds the domain's credentials, or replaces the user name, password and description of the
/// domain already listed. The password is read from the terminal without echo, or as the first
/// line of standard input when that is not a terminal.
int AddCredential(CliContext& context, const CredentialAddOptions& options);
/// Deletes the domain's row (letter case ignored).
int RemoveCredential(CliContext& context, const std::string& domain);
/// Deletes the default logon.
int RemoveDefaultLogon(CliContext& context);

}  // namespace lw::app::cli
