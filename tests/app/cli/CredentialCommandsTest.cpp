// The runner's credentials commands: the sealed file the window reads, used by a run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

using CredentialCommandsTest = RunCliTest;

std::string Bytes(const fs::path& file) {
  return lw::test::ReadText(file);
}

TEST_F(CredentialCommandsTest, AddedCredentialsReachTheLockedMachineAndNeverShowThePassword) {
  AddDemoDefinition();
  const std::vector<std::string> run = {
      "create",   R"(CORP\LOCKED01)",         "--definition", "Notepad Link", "--alt-credentials",
      "--failed", Path("failed.fcl").string()};
  EXPECT_EQ(Cli(run).code, 1);  // the user running the program is refused

  const CliResult added = CliWithInput(
      {"credentials", "add", "corp", "--user", "Administrator", "--description", "lab"},
      "L0cal!\n");
  ASSERT_EQ(added.code, 0) << added.err;
  const CliResult list = Cli({"credentials", "list"});
  EXPECT_EQ(list.out, "CORP\tAdministrator\tlab\n");
  const std::string file = Bytes(Path("program/AlternateCredentials.acr"));
  EXPECT_NE(file.find("sealed:"), std::string::npos);
  for (const std::string& shown : {list.out, added.out, added.err, file}) {
    EXPECT_EQ(shown.find("L0cal!"), std::string::npos);
    EXPECT_EQ(shown.find("TDBjYWwh"), std::string::npos);  // its plain Base64
  }
  const CliResult created = Cli(run);
  EXPECT_EQ(created.code, 0) << created.out << created.err;

  // The same domain again, in other letter case, replaces its row.
  ASSERT_EQ(CliWithInput({"credentials", "add", "Corp", "--user", "nobody"}, "wrong\r\n").code, 0);
  EXPECT_EQ(Cli({"credentials", "list"}).out, "CORP\tnobody\t\n");
  EXPECT_EQ(Cli({"fetch", R"(CORP\LOCKED01)", "--alt-credentials", "--failed",
                 Path("failed.fcl").string()})
                .code,
            1);
  ASSERT_EQ(Cli({"credentials", "remove", "corp"}).code, 0);
  EXPECT_EQ(Cli({"--json", "credentials", "list"}).out, "[]\n");
}

TEST_F(CredentialCommandsTest, RefusesWhatItCannotStoreAndKeepsTheFile) {
  ASSERT_EQ(CliWithInput({"credentials", "add", "WORK", "--user", "admin"}, "secret\n").code, 0);
  const std::string before = Bytes(Path("program/AlternateCredentials.acr"));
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
  EXPECT_EQ(Bytes(Path("program/AlternateCredentials.acr")), before);
}

}  // namespace
}  // namespace lw::app::cli::test
