// The POSIX host's secret key file: its mode decides whether the stored credentials are used.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "platform/posix/SodiumSecrets.h"
#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

TEST_F(RunCliTest, AKeyOthersCanReadIsReportedOnceBeforeTheRun) {
  // CORP's password sealed with this user's key, which others can then read.
  tables::Table credentials(engine::AltCredentialFields());
  credentials.Append();
  credentials.FieldByName(engine::kAltDomainField).SetAsString("CORP");
  credentials.FieldByName(engine::kAltUserNameField).SetAsString(R"(CORP\Administrator)");
  credentials.FieldByName(engine::kAltPasswordField)
      .SetAsString(engine::EncodeAltPassword("Adm1n!"));
  platform::Platform sealing;
  sealing.secrets = std::make_shared<platform::posix::SodiumSecrets>(Path("config"));
  fs::create_directories(Path("program"));
  std::string error;
  ASSERT_TRUE(engine::SaveAltCredentials(sealing, credentials, Path("program"), error)) << error;
  fs::permissions(Path("config/secrets.key"), fs::perms::others_read, fs::perm_options::add);

  const CliResult result =
      Cli({"fetch", R"(CORP\XP01)", R"(CORP\XP02)", "--failed", Path("failed.fcl").string()});
  const std::string reason = "has mode 0604";
  const std::size_t first = result.err.find(reason);
  ASSERT_NE(first, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(reason, first + 1), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("linkwright-cli: alternate credentials: "), std::string::npos);
  EXPECT_NE(result.err.find("\"CORP\""), std::string::npos) << result.err;
  // Without the switch the credentials are not used, so there is nothing to say.
  EXPECT_EQ(Cli({"fetch", R"(CORP\XP01)", "--no-alt-credentials"}).err, "");
}

}  // namespace
}  // namespace lw::app::cli::test
