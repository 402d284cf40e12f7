/*
 * Turns the network choice made at startup into platform options. A lab choice needs a lab folder,
 * either given or set in LINKWRIGHT_LAB; only the presence of the variable is checked here. An SMB
 * choice builds a separate host platform so that the default logon in the program folder can be
 * loaded and unsealed with the host's facilities. The logon's domain, user, password and method
 * are then copied into the SMB options. Every refusal throws NetworkChoiceError, and the
 * credential refusals also say how to set a default logon.
 */
#include "app/settings/NetworkChoice.h"

#include <cstdlib>

#include "engine/credentials/DefaultCredential.h"
#include "platform/HostFacilities.h"
#include "tables/FieldValue.h"

namespace lw::app {
namespace {

// Appended to every credential refusal so the message ends with the ways to set the logon.
constexpr std::string_view kHowToSet =
    ": set it with `linkwright-cli credentials add --default DOMAIN --user NAME` (the password "
    "is asked), or `--kerberos` for the user's Kerberos ticket, or in the window's Alternate "
    "Credentials, \"Default Logon\"";

platform::SmbPlatformOptions SmbOptionsFor(const NetworkChoice& choice) {
  // The host's own facilities unseal the password, as they sealed it.
  platform::Platform host;
  // Uses the chosen configuration folder, or the user's configuration folder when none is given.
  platform::AddHostFacilities(host,
                              choice.configFolder.empty()
                                  ? platform::UserConfigFolder()
                                  : std::filesystem::path(choice.configFolder),
                              choice.commandLine);
  engine::DefaultCredentialLoad loaded = engine::LoadDefaultCredential(host, choice.programFolder);
  // The warning is checked first, so an unreadable logon reports its reason rather than "no
  // identity".
  if (!loaded.warning.empty())
    throw NetworkChoiceError("the default logon cannot be read (" + loaded.warning + ")" +
                             std::string(kHowToSet));
  if (!loaded.credential)
    throw NetworkChoiceError(
        "the SMB backend has no identity to log on with: no default logon in " +
        (choice.programFolder / engine::kDefaultCredentialFileName).string() +
        std::string(kHowToSet));
  engine::DefaultCredential& credential = *loaded.credential;
  if (const std::string problem = engine::DefaultCredentialProblem(credential); !problem.empty())
    throw NetworkChoiceError(problem + std::string(kHowToSet));
  platform::SmbPlatformOptions smb;
  smb.domain = std::move(credential.domain);
  smb.user = std::move(credential.userName);
  smb.password = std::move(credential.password);
  // With Password, Kerberos is off. With KerberosThenPassword, Kerberos is tried with a fallback
  // and the password is kept. With Kerberos, there is no fallback and the password is cleared.
  smb.useKerberos = credential.method != engine::LogonMethod::Password;
  smb.fallbackToNtlm = credential.method == engine::LogonMethod::KerberosThenPassword;
  if (credential.method == engine::LogonMethod::Kerberos) smb.password.clear();
  return smb;
}

}  // namespace

std::optional<NetworkKind> ParseNetworkKind(std::string_view word) {
  if (tables::EqualsIgnoringCase(word, "lab")) return NetworkKind::Lab;
  if (tables::EqualsIgnoringCase(word, "smb")) return NetworkKind::Smb;
  return std::nullopt;
}

platform::PlatformOptions PlatformOptionsFor(const NetworkChoice& choice) {
  // The SMB options start empty and are filled only for an SMB choice.
  platform::PlatformOptions options{choice.labFolder, choice.configFolder, choice.commandLine,
                                    std::nullopt};
  if (choice.kind == NetworkKind::Lab && choice.labFolder.empty()) {
    const char* fromEnvironment = std::getenv("LINKWRIGHT_LAB");
    if (!fromEnvironment || !*fromEnvironment)
      throw NetworkChoiceError("--network lab needs a lab: give --lab DIR or set LINKWRIGHT_LAB");
  }
  // Without a kind, or with Lab, no SMB options are built.
  if (choice.kind != NetworkKind::Smb) return options;
  // Checked only for SMB, so a lab folder without --network is accepted.
  if (!choice.labFolder.empty())
    throw NetworkChoiceError("--lab and --network smb exclude each other: give one of them");
  options.smb = SmbOptionsFor(choice);
  return options;
}

}  // namespace lw::app
