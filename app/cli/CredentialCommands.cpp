/*
 * Implements the credentials list, add and remove commands over two stores in the program folder:
 * the alternate credentials table, with one row per domain, and the separate default logon file.
 * Each command first builds a CredentialsFile through OpenCredentials, which sets up a platform
 * with host facilities and loads the table. Commands that change anything take a StoreLock before
 * the load, and it stays in that struct until the struct is destroyed at return, after the save.
 * Passwords come only from ReadPassword. Results print as tab-separated text or, with --json, as
 * one indented JSON value.
 */
#include "app/cli/CredentialCommands.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/cli/StoreLock.h"
#include "app/settings/ProgramFolder.h"
#include "engine/credentials/AltCredentialRules.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "engine/credentials/DefaultCredential.h"
#include "engine/credentials/SealedText.h"
#include "platform/HostFacilities.h"
#include "platform/Platform.h"

namespace lw::app::cli {
namespace {

/// The table and what it needs to be read and written: the secret store of this user.
struct CredentialsFile {
  /// Held from the load to the save of a change.
  std::optional<StoreLock> lock;
  // Handed by reference to every engine load and save call, and it carries the host facilities
  // added in OpenCredentials.
  std::shared_ptr<platform::Platform> platform;
  std::filesystem::path programFolder;
  // Starts empty with the alternate credential fields, and LoadAltCredentials fills it.
  tables::Table table{engine::AltCredentialFields()};
};

/// Reads the file; a file that exists but cannot be read is refused, so that a save never
/// replaces credentials it did not read.
std::unique_ptr<CredentialsFile> OpenCredentials(CliContext& context, bool forChange = false) {
  auto file = std::make_unique<CredentialsFile>();
  // The lock is taken before anything is read, so no other change can come between this load and
  // the later save. A read-only open takes no lock.
  if (forChange)
    file->lock.emplace(ResolveProgramFolder(context.global.programFolder, context.commandLine) /
                       engine::kAltCredentialsFileName);
  file->platform = std::make_shared<platform::Platform>();
  platform::AddHostFacilities(*file->platform,
                              context.global.configFolder.empty()
                                  ? platform::UserConfigFolder()
                                  : std::filesystem::path(context.global.configFolder),
                              context.commandLine);
  file->programFolder = ResolveProgramFolder(context.global.programFolder, context.commandLine);
  const engine::AltCredentialsLoadResult loaded =
      engine::LoadAltCredentials(*file->platform, file->table, file->programFolder);
  // Any load warning ends the command, with the first warning as the UsageError, so a table that
  // was only partly read is never shown or saved.
  if (!loaded.warnings.empty()) throw UsageError(loaded.warnings.front());
  return file;
}

void Save(CredentialsFile& file) {
  std::error_code created;
  // The error_code overload keeps a folder that cannot be created from throwing here. That code is
  // not checked, and the save's own result decides the outcome.
  std::filesystem::create_directories(file.programFolder, created);
  std::string error;
  if (!engine::SaveAltCredentials(*file.platform, file.table, file.programFolder, error))
    throw UsageError(error);
}

std::optional<std::size_t> RowOf(tables::Table& table, std::string_view domain) {
  // Both sides go through UpperCaseDomain, so "corp" finds a row stored as "CORP". The first
  // matching row wins, and a table with no rows gives nullopt.
  const std::string wanted = engine::UpperCaseDomain(domain);
  for (std::size_t row = 0; row < table.RecordCount(); ++row)
    if (engine::UpperCaseDomain(table.TextAt(row, engine::kAltDomainField)) == wanted) return row;
  return std::nullopt;
}

std::string ReadPassword(CliContext& context, std::string_view domain) {
  std::optional<std::string> password;
  if (context.inputIsTerminal) {
    // At a terminal, the prompt names the domain or the qualified user, and the typed text is not
    // echoed.
    password = platform::ReadLineWithoutEcho("Password for " + std::string(domain) + ": ");
  } else {
    std::string line;
    if (std::getline(context.input(), line)) {
      // One trailing carriage return is dropped, so a line with a Windows line end such as
      // "s3cret\r" yields "s3cret".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      password = line;
    }
  }
  // End of input, an empty line and an empty answer at the prompt all count as no password.
  if (!password || password->empty())
    throw UsageError(
        "no password given: type it at the prompt or give it as the first line of "
        "standard input");
  return *password;
}

std::string FilePath(const CredentialsFile& file) {
  return (file.programFolder / engine::kAltCredentialsFileName).string();
}

std::string DefaultLogonPath(const CredentialsFile& file) {
  return (file.programFolder / engine::kDefaultCredentialFileName).string();
}

/// "DOMAIN\user", or the user alone without a domain.
std::string QualifiedUser(const engine::DefaultCredential& credential) {
  // Domain CORP and user alice give CORP\alice, and an empty domain gives just alice.
  return credential.domain.empty() ? credential.userName
                                   : credential.domain + "\\" + credential.userName;
}

int AddDefaultLogon(CliContext& context, const CredentialAddOptions& options) {
  // These option checks come before OpenCredentials, so misuse is refused without taking the lock
  // or reading the store.
  if (!options.description.empty())
    throw UsageError("--description is for a domain's credentials, not the default logon");
  if (options.passwordFallback && !options.kerberos)
    throw UsageError("--password-fallback goes with --kerberos");
  // Opened for change to get the lock. The alternate table is loaded as well, so an unreadable
  // credentials file refuses this command too.
  const auto file = OpenCredentials(context, /*forChange=*/true);
  engine::DefaultCredential credential;
  credential.domain = engine::UpperCaseDomain(options.domain);
  credential.userName = options.userName;
  // A user given as DOMAIN\user names its domain itself.
  if (const std::size_t slash = credential.userName.find('\\'); slash != std::string::npos) {
    if (!credential.domain.empty())
      throw UsageError("the domain is given twice: as DOMAIN and in --user " + options.userName);
    credential.domain = engine::UpperCaseDomain(credential.userName.substr(0, slash));
    credential.userName.erase(0, slash + 1);
  }
  // Without --kerberos the method is Password, --kerberos with --password-fallback gives
  // KerberosThenPassword, and --kerberos alone gives Kerberos. Kerberos alone is the only method
  // that needs no user and reads no password.
  credential.method = !options.kerberos          ? engine::LogonMethod::Password
                      : options.passwordFallback ? engine::LogonMethod::KerberosThenPassword
                                                 : engine::LogonMethod::Kerberos;
  if (credential.method != engine::LogonMethod::Kerberos) {
    if (credential.userName.empty())
      throw UsageError("the default logon needs --user (or --kerberos for the Kerberos ticket)");
    credential.password = ReadPassword(context, QualifiedUser(credential));
  }
  // The engine's own check runs last, after the password is in, and any text it returns refuses
  // the logon.
  if (const std::string problem = engine::DefaultCredentialProblem(credential); !problem.empty())
    throw UsageError(problem);
  std::string error;
  const bool saved =
      engine::SaveDefaultCredential(*file->platform, credential, file->programFolder, error);
  // The password is wiped before the save result is looked at, so it is cleared after a failed
  // save as well as a successful one.
  engine::WipeSecret(credential.password);
  if (!saved) throw UsageError(error);
  const std::string method(engine::LogonMethodWord(credential.method));
  if (context.global.json)
    context.out << nlohmann::ordered_json{{"result", "set"},
                                          {"default", true},
                                          {"domain", credential.domain},
                                          {"userName", credential.userName},
                                          {"logon", method},
                                          {"file", DefaultLogonPath(*file)}}
                       .dump(2)
                << '\n';
  else
    context.out << "Set the default logon (" << method << ") in " << DefaultLogonPath(*file)
                << '\n';
  return kExitSuccess;
}

}  // namespace

// This command only reads, so no lock is taken.
int ListCredentials(CliContext& context) {
  const auto file = OpenCredentials(context);
  const tables::Table& table = file->table;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // The default logon first; a copy of it without the secret store to unseal it is still listed.
  const engine::DefaultCredentialLoad logon =
      engine::LoadDefaultCredential(*file->platform, file->programFolder);
  // A problem with the default logon is printed to err as a warning, but it does not stop the
  // listing or change the exit code.
  if (!logon.warning.empty()) context.err << "linkwright-cli: " << logon.warning << '\n';
  // The default logon is listed before every domain row. Only its domain, user and method are
  // shown.
  if (logon.credential) {
    const std::string method(engine::LogonMethodWord(logon.credential->method));
    if (context.global.json)
      list.push_back({{"default", true},
                      {"domain", logon.credential->domain},
                      {"userName", logon.credential->userName},
                      {"logon", method}});
    else
      context.out << "(default logon)\t" << QualifiedUser(*logon.credential) << '\t' << method
                  << '\n';
  }
  for (std::size_t row = 0; row < table.RecordCount(); ++row) {
    const std::string domain = table.TextAt(row, engine::kAltDomainField);
    const std::string user = table.TextAt(row, engine::kAltUserNameField);
    const std::string description = table.TextAt(row, engine::kAltDescriptionField);
    // Text output writes each row as it is met. JSON collects the rows and prints a single array
    // at the end, which is an empty array when nothing is stored.
    if (context.global.json)
      list.push_back({{"domain", domain}, {"userName", user}, {"description", description}});
    else
      context.out << domain << '\t' << user << '\t' << description << '\n';
  }
  if (context.global.json) context.out << list.dump(2) << '\n';
  return kExitSuccess;
}

int AddCredential(CliContext& context, const CredentialAddOptions& options) {
  // --default hands the whole command to AddDefaultLogon before any of the domain checks below
  // run.
  if (options.defaultLogon) return AddDefaultLogon(context, options);
  if (options.kerberos || options.passwordFallback)
    throw UsageError("--kerberos and --password-fallback are for the default logon (--default)");
  const auto file = OpenCredentials(context, /*forChange=*/true);
  // The password starts empty and is read only after the domain and user are known to be present,
  // so a missing field fails before any prompt.
  engine::AltCredentialInput input{engine::UpperCaseDomain(options.domain), options.userName, "",
                                   options.description};
  if (input.domain.empty() || input.userName.empty())
    throw UsageError(std::string(engine::kAltFillRequiredMessage));
  input.password = ReadPassword(context, input.domain);
  // If a row for the domain exists, matched without regard to letter case, it is made the current
  // record and edited. Otherwise AddAltCredential adds the credentials.
  const std::optional<std::size_t> existing = RowOf(file->table, input.domain);
  engine::AltCredentialOutcome outcome;
  if (existing) {
    file->table.MoveTo(*existing);
    outcome = engine::EditAltCredential(file->table, input);
  } else {
    outcome = engine::AddAltCredential(file->table, input);
  }
  // A refusing outcome throws before Save, so the file on disk stays as it was.
  if (!outcome.message.empty()) throw UsageError(outcome.message);
  Save(*file);
  const char* result = existing ? "updated" : "added";
  if (context.global.json)
    context.out << nlohmann::ordered_json{{"result", result},
                                          {"domain", input.domain},
                                          {"file", FilePath(*file)}}
                       .dump(2)
                << '\n';
  else
    context.out << (existing ? "Updated" : "Added") << " the credentials of " << input.domain
                << " in " << FilePath(*file) << '\n';
  return kExitSuccess;
}

int RemoveCredential(CliContext& context, const std::string& domain) {
  const auto file = OpenCredentials(context, /*forChange=*/true);
  // The lookup ignores letter case. An unknown domain is a UsageError, and nothing is saved.
  const std::optional<std::size_t> row = RowOf(file->table, domain);
  if (!row) throw UsageError("no credentials for \"" + domain + "\" in " + FilePath(*file));
  file->table.MoveTo(*row);
  engine::DeleteAltCredential(file->table);
  Save(*file);
  // The message shows the domain upper-cased, as it is stored, whatever case was typed.
  const std::string stored = engine::UpperCaseDomain(domain);
  if (context.global.json)
    context.out << nlohmann::ordered_json{{"result", "removed"}, {"domain", stored}}.dump(2)
                << '\n';
  else
    context.out << "Removed the credentials of " << stored << '\n';
  return kExitSuccess;
}

int RemoveDefaultLogon(CliContext& context) {
  // Opened for change to get the lock, so an unreadable alternate credentials file refuses this
  // command too. Only the default logon file is removed.
  const auto file = OpenCredentials(context, /*forChange=*/true);
  std::string error;
  if (!engine::RemoveDefaultCredential(file->programFolder, error)) throw UsageError(error);
  if (context.global.json)
    context.out << nlohmann::ordered_json{{"result", "removed"}, {"default", true}}.dump(2) << '\n';
  else
    context.out << "Removed the default logon\n";
  return kExitSuccess;
}

}  // namespace lw::app::cli
