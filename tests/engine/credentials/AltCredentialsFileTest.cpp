#include "engine/credentials/AltCredentialsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/credentials/AltCredentialRules.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/Base64.h"
#include "platform/posix/SodiumSecrets.h"
#include "tests/support/TestSupport.h"

namespace lw::engine {
namespace {

bool Contains(const std::vector<std::uint8_t>& bytes, std::string_view needle) {
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

class AltCredentialsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { platform_.secrets = SecretsIn("config"); }

  std::shared_ptr<platform::posix::SodiumSecrets> SecretsIn(const std::string& folder) {
    return std::make_shared<platform::posix::SodiumSecrets>(temp_.path() / folder);
  }
  std::filesystem::path File() const { return temp_.path() / "AlternateCredentials.acr"; }

  void Add(tables::Table& table, const AltCredentialInput& input) {
    ASSERT_TRUE(AddAltCredential(table, input).message.empty());
  }

  lw::test::TempDir temp_;
  platform::Platform platform_;
};

TEST_F(AltCredentialsFileTest, MissingOrGarbageFileLeavesTheTableEmpty) {
  tables::Table table(AltCredentialFields());
  Add(table, {"STALE", "u", "p", ""});
  auto missing = LoadAltCredentials(platform_, table, temp_.path());
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(missing.warnings.empty());

  const std::vector<std::vector<std::uint8_t>> garbage = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'b', 'l', 'e'},
      {'L', 'W', 'T', 'A', 'B'},
      // A table stream with a good checksum that claims four billion records without fields.
      {0x4C, 0x57, 0x54, 0x41, 0x42, 0x4C, 0x45, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x36, 0xDA, 0x40, 0x5C}};
  for (const auto& bytes : garbage) {
    lw::test::WriteBytes(File(), bytes);
    Add(table, {"STALE", "u", "p", ""});
    const auto result = LoadAltCredentials(platform_, table, temp_.path());
    EXPECT_TRUE(table.IsEmpty());
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("AlternateCredentials.acr"), std::string::npos);
  }
}

TEST_F(AltCredentialsFileTest, SealedRoundTripKeepsNoPasswordInTheFile) {
  const std::string password58 = std::string(57, 'S') + "!";
  const std::string password111(111, 'L');
  tables::Table table(AltCredentialFields());
  Add(table, {"corp", "CORP\\admin", password58, "main office"});
  Add(table, {"home", "root", password111, ""});
  table.Append();  // a row without a password stays without one
  table.FieldByName(kAltDomainField).SetAsString("EMPTY");
  std::string error;
  ASSERT_TRUE(SaveAltCredentials(platform_, table, temp_.path(), error)) << error;
  EXPECT_TRUE(error.empty());

  const auto bytes = lw::test::ReadBytes(File());
  const std::string encoded58 = EncodeBase64(password58);
  const std::string encoded111 = EncodeBase64(password111);
  for (std::string_view secret :
       {std::string_view(password58), std::string_view(password111),
        std::string_view(encoded58).substr(0, 76), std::string_view(encoded58).substr(78),
        std::string_view(encoded111).substr(0, 76)}) {
    EXPECT_FALSE(Contains(bytes, secret)) << secret;
  }
  EXPECT_TRUE(Contains(bytes, "sealed:"));
  EXPECT_TRUE(Contains(bytes, "CORP\\admin"));

  tables::Table loaded(AltCredentialFields());
  const auto result = LoadAltCredentials(platform_, loaded, temp_.path());
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_FALSE(result.plainPasswordsFound);
  ASSERT_EQ(loaded.RecordCount(), 3u);
  EXPECT_EQ(loaded.RecNo(), 0);
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t field = 0; field < table.FieldCount(); ++field)
      EXPECT_EQ(loaded.ValueAt(row, field), table.ValueAt(row, field)) << row << "," << field;
  }
  EXPECT_EQ(FindAlternateCredential(loaded, "Corp")->password, password58);
  EXPECT_EQ(FindAlternateCredential(loaded, "HOME")->password, password111);
  EXPECT_EQ(FindAlternateCredential(loaded, "empty")->password, "");
}

TEST_F(AltCredentialsFileTest, PlainBase64FileLoadsAndIsSealedOnSave) {
  const std::string password = "Old$ecret";
  tables::Table old(AltCredentialFields());  // the file as written before sealing
  Add(old, {"corp", "admin", password, ""});
  old.SaveToFile(File());
  ASSERT_TRUE(Contains(lw::test::ReadBytes(File()), EncodeBase64(password)));

  tables::Table table(AltCredentialFields());
  const auto result = LoadAltCredentials(platform_, table, temp_.path());
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_TRUE(result.plainPasswordsFound);
  EXPECT_EQ(FindAlternateCredential(table, "CORP")->password, password);

  std::string error;
  ASSERT_TRUE(SaveAltCredentials(platform_, table, temp_.path(), error)) << error;
  const auto bytes = lw::test::ReadBytes(File());
  EXPECT_FALSE(Contains(bytes, EncodeBase64(password)));
  EXPECT_FALSE(Contains(bytes, password));
  tables::Table again(AltCredentialFields());
  EXPECT_FALSE(LoadAltCredentials(platform_, again, temp_.path()).plainPasswordsFound);
  EXPECT_EQ(FindAlternateCredential(again, "corp")->password, password);
}

TEST_F(AltCredentialsFileTest, PasswordOfAnotherKeyIsLeftEmptyAndTheLoadGoesOn) {
  tables::Table table(AltCredentialFields());
  Add(table, {"corp", "admin", "TopSecret1", ""});
  Add(table, {"home", "root", "TopSecret2", ""});
  std::string error;
  ASSERT_TRUE(SaveAltCredentials(platform_, table, temp_.path(), error)) << error;

  // The same file read by another user, whose store has a key of its own.
  platform::Platform other;
  other.secrets = SecretsIn("other-config");
  std::vector<std::uint8_t> ignored;
  ASSERT_EQ(other.secrets->Protect({1}, &ignored), platform::kErrorSuccess);

  tables::Table loaded(AltCredentialFields());
  const auto result = LoadAltCredentials(other, loaded, temp_.path());
  ASSERT_EQ(loaded.RecordCount(), 2u);
  EXPECT_EQ(FindAlternateCredential(loaded, "CORP")->userName, "admin");
  EXPECT_EQ(FindAlternateCredential(loaded, "CORP")->password, "");
  EXPECT_EQ(FindAlternateCredential(loaded, "HOME")->password, "");
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_NE(result.warnings[0].find("\"CORP\""), std::string::npos);
  for (const auto& warning : result.warnings) {
    EXPECT_EQ(warning.find("TopSecret"), std::string::npos);
    EXPECT_EQ(warning.find(EncodeBase64("TopSecret1")), std::string::npos);
  }
}

TEST_F(AltCredentialsFileTest, SaveThatCannotSealKeepsTheOldFile) {
  tables::Table table(AltCredentialFields());
  Add(table, {"corp", "admin", "first", ""});
  std::string error;
  ASSERT_TRUE(SaveAltCredentials(platform_, table, temp_.path(), error)) << error;
  const auto before = lw::test::ReadBytes(File());

  Add(table, {"home", "root", "second", ""});
  ASSERT_EQ(::chmod((temp_.path() / "config" / "secrets.key").c_str(), 0644), 0);
  platform_.secrets = SecretsIn("config");  // a fresh store meets the exposed key
  EXPECT_FALSE(SaveAltCredentials(platform_, table, temp_.path(), error));
  EXPECT_NE(error.find("cannot be sealed"), std::string::npos) << error;
  EXPECT_EQ(error.find("second"), std::string::npos);

  platform::Platform withoutStore;
  EXPECT_FALSE(SaveAltCredentials(withoutStore, table, temp_.path(), error));
  EXPECT_NE(error.find("no secret store"), std::string::npos) << error;
  EXPECT_EQ(lw::test::ReadBytes(File()), before);
}

}  // namespace
}  // namespace lw::engine
