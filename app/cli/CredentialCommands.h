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
};

int ListCredentials(CliContext& context);
/// Adds the domain's credentials, or replaces the user name, password and description of the
/// domain already listed. The password is read from the terminal without echo, or as the first
/// line of standard input when that is not a terminal.
int AddCredential(CliContext& context, const CredentialAddOptions& options);
/// Deletes the domain's row (letter case ignored).
int RemoveCredential(CliContext& context, const std::string& domain);

}  // namespace lw::app::cli
