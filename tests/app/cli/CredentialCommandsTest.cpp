// The runner's credentials commands: the sealed file the window reads, used by a run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

using CredentialCommandsTest = RunCliTest;

std::string Bytes(const fs::path& file) {
  return lw::test::ReadText(file);
}

// A run against LOCKED01 fails until an alternate credential for its domain exists, and then
// succeeds. The row is then replaced with a wrong password, which makes the machine refuse again,
// and removing the row leaves an empty list.
TEST_F(CredentialCommandsTest, AddedCredentialsReachTheLockedMachineAndNeverShowThePassword) {
  AddDemoDefinition();
  const std::vector<std::string> run = {
      "create",   R"(CORP\LOCKED01)",         "--definition", "Notepad Link", "--alt-credentials",
      "--failed", Path("failed.fcl").string()};
  EXPECT_EQ(Cli(run).code, 1);  // the user running the program is refused

  // The password is read from standard input, with a trailing newline. The domain is typed in
  // lowercase.
  const CliResult added = CliWithInput(
      {"credentials", "add", "corp", "--user", "Administrator", "--description", "lab"},
      "L0cal!\n");
  ASSERT_EQ(added.code, 0) << added.err;
  const CliResult list = Cli({"credentials", "list"});
  // Each row is listed as domain, user and description, separated by tabs. The lowercase domain
  // comes back uppercased.
  EXPECT_EQ(list.out, "CORP\tAdministrator\tlab\n");
  const std::string file = Bytes(Path("program/AlternateCredentials.acr"));
  EXPECT_NE(file.find("sealed:"), std::string::npos);
  // The password and its Base64 form must not appear in any of the four texts: the list output,
  // both streams of the add, and the stored file.
  for (const std::string& shown : {list.out, added.out, added.err, file}) {
    EXPECT_EQ(shown.find("L0cal!"), std::string::npos);
    EXPECT_EQ(shown.find("TDBjYWwh"), std::string::npos);  // its plain Base64
  }
  const CliResult created = Cli(run);
  EXPECT_EQ(created.code, 0) << created.out << created.err;

  // The same domain again, in other letter case, replaces its row.
  ASSERT_EQ(CliWithInput({"credentials", "add", "Corp", "--user", "nobody"}, "wrong\r\n").code, 0);
  EXPECT_EQ(Cli({"credentials", "list"}).out, "CORP\tnobody\t\n");
  // Only the replacement password is left, and the locked machine refuses it, so the fetch ends
  // with 1. This shows the first row was really replaced.
  EXPECT_EQ(Cli({"fetch", R"(CORP\LOCKED01)", "--alt-credentials", "--failed",
                 Path("failed.fcl").string()})
                .code,
            1);
  ASSERT_EQ(Cli({"credentials", "remove", "corp"}).code, 0);
  // With --json, an empty store prints an empty JSON array.
  EXPECT_EQ(Cli({"--json", "credentials", "list"}).out, "[]\n");
}

// Each refused command ends with code 2 and gives its reason on standard error. The stored file
// keeps exactly the bytes it had after the first, valid add.
TEST_F(CredentialCommandsTest, RefusesWhatItCannotStoreAndKeepsTheFile) {
  ASSERT_EQ(CliWithInput({"credentials", "add", "WORK", "--user", "admin"}, "secret\n").code, 0);
  const std::string before = Bytes(Path("program/AlternateCredentials.acr"));
  // Both an empty input and a bare newline count as no password. A password passed as a --password
  // option is refused, and the message names that option.
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"credentials", "add", "CORP", "--user", "admin"}, "", "no password given"},
      {{"credentials", "add", "CORP", "--user", "admin"}, "\n", "no password given"},
      {{"credentials", "add", "CORP", "--user", "admin"},
       std::string(112, 'p') + "\n",
       "Password is too long"},
      {{"credentials", "add", "", "--user", "admin"}, "x\n", "Please fill required fields!"},
      {{"credentials", "remove", "NOWHERE"}, "", "no credentials for \"NOWHERE\""},
      {{"credentials", "add", "CORP", "--user", "admin", "--password", "x"}, "", "--password"},
  };
  for (const auto& c : cases) {
    const CliResult result = CliWithInput(c.args, c.input);
    EXPECT_EQ(result.code, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // The bytes are identical, so no refused add or remove wrote anything to the file.
  EXPECT_EQ(Bytes(Path("program/AlternateCredentials.acr")), before);
}

// The default logon is stored in a file of its own, apart from the domain rows. It is listed
// first, its user's domain is uppercased, and its third column gives the logon kind where a domain
// row gives its description.
TEST_F(CredentialCommandsTest, TheDefaultLogonIsSealedListedFirstAndRemoved) {
  ASSERT_EQ(CliWithInput({"credentials", "add", "work", "--user", "admin"}, "other\n").code, 0);
  const CliResult added = CliWithInput(
      {"credentials", "add", "--default", "--user", R"(labnet\Administrator)"}, "S3cret#7\n");
  ASSERT_EQ(added.code, 0) << added.err;
  const CliResult list = Cli({"credentials", "list"});
  EXPECT_EQ(list.out, "(default logon)\tLABNET\\Administrator\tpassword\nWORK\tadmin\t\n");
  const std::string file = Bytes(Path("program/DefaultLogon.acr"));
  EXPECT_NE(file.find("sealed:"), std::string::npos);
  for (const std::string& shown : {list.out, added.out, added.err, file})
    EXPECT_EQ(shown.find("S3cret#7"), std::string::npos);
  // In JSON the default row carries "default" and "logon" fields and no password field at all.
  const auto json = nlohmann::json::parse(Cli({"--json", "credentials", "list"}).out);
  EXPECT_EQ(json[0]["default"], true);
  EXPECT_EQ(json[0]["logon"], "password");
  EXPECT_FALSE(json[0].contains("password"));

  // Kerberos alone asks for no password; the domain's row is untouched by either.
  ASSERT_EQ(Cli({"credentials", "add", "--default", "--kerberos"}).code, 0);
  // A Kerberos default logon has no user, so the user column is empty.
  EXPECT_EQ(Cli({"credentials", "list"}).out, "(default logon)\t\tkerberos\nWORK\tadmin\t\n");
  // Removing the default logon deletes its file and leaves the WORK row as it was.
  ASSERT_EQ(Cli({"credentials", "remove", "--default"}).code, 0);
  EXPECT_EQ(Cli({"credentials", "list"}).out, "WORK\tadmin\t\n");
  EXPECT_FALSE(fs::exists(Path("program/DefaultLogon.acr")));
}

// Each misuse ends with code 2 and its message, and no default logon file is created. The refused
// uses are: --default without --user, no password, a domain given both by position and in the user
// name, --kerberos with a domain, --password-fallback without --kerberos, removing a default that
// does not exist, and naming both a domain and --default.
TEST_F(CredentialCommandsTest, DefaultLogonMisuseIsRefused) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"credentials", "add", "--default"}, "x\n", "needs --user"},
      {{"credentials", "add", "--default", "--user", "admin"}, "", "no password given"},
      {{"credentials", "add", "CORP", "--default", "--user", R"(WORK\admin)"},
       "x\n",
       "the domain is given twice"},
      {{"credentials", "add", "CORP", "--user", "admin", "--kerberos"},
       "x\n",
       "are for the default logon"},
      {{"credentials", "add", "--default", "--password-fallback", "--user", "a"},
       "x\n",
       "--password-fallback goes with --kerberos"},
      {{"credentials", "remove", "--default"}, "", "no default logon in"},
      {{"credentials", "remove", "CORP", "--default"}, "", "not both"},
  };
  for (const auto& c : cases) {
    const CliResult result = CliWithInput(c.args, c.input);
    EXPECT_EQ(result.code, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(Path("program/DefaultLogon.acr")));
}

// The backend is one option; a run that cannot log on stops before its first machine.
TEST_F(CredentialCommandsTest, TheSmbBackendWithoutALogonStopsBeforeAnyMachine) {
  AddDemoDefinition();
  // The command line is built here with only the program and config folders, so each case's own
  // options decide the network backend. Standard input is empty.
  const auto run = [this](std::vector<std::string> args) {
    std::vector<std::string> all = {"linkwright-cli", "--program-dir", Path("program").string(),
                                    "--config-dir", Path("config").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    std::istringstream nothing;
    CliResult result;
    result.code = RunCli(all, out, err, false, &nothing);
    result.out = out.str();
    result.err = err.str();
    return result;
  };
  const std::vector<std::string> create = {"create",       "SMB01",    "--definition",
                                           "Notepad Link", "--failed", Path("failed.fcl").string()};
  // smb is refused without a stored default logon, in either letter case, and the message names
  // the command that adds one. It is also refused together with --lab. An unknown backend name is
  // refused, and lab is refused without a --lab folder.
  const struct {
    std::vector<std::string> network;
    std::string message;
  } cases[] = {
      {{"--network", "smb"}, "no default logon in"},
      {{"--network", "SMB"}, "credentials add --default"},
      {{"--network", "smb", "--lab", lab_.string()}, "--lab and --network smb exclude each other"},
      {{"--network", "wan"}, "--network"},
      {{"--network", "lab"}, "--network lab needs a lab"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.network;
    args.insert(args.end(), create.begin(), create.end());
    const CliResult result = run(args);
    EXPECT_EQ(result.code, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // No "machine(s)" line and no failed-computers file mean the run stopped before it reached any
    // machine.
    EXPECT_EQ(result.out.find("machine(s)"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(Path("failed.fcl")));
  }
  // The lab named by --network lab runs as before.
  const CliResult lab =
      run({"--network", "lab", "--lab", lab_.string(), "create", "CORP\\XP01", "--definition",
           "Notepad Link", "--failed", Path("failed.fcl").string()});
  // Given both --network lab and a --lab folder, the run reaches its one machine.
  EXPECT_NE(lab.out.find("on 1 machine(s)"), std::string::npos) << lab.out << lab.err;
}

}  // namespace
}  // namespace lw::app::cli::test
