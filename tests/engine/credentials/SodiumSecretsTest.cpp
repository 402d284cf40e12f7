#include "platform/posix/SodiumSecrets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::posix {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_mode & 07777;
}

class SodiumSecretsTest : public ::testing::Test {
 protected:
  lw::test::TempDir temp_;
  std::filesystem::path folder_ = temp_.path() / "config" / "linkwright";
};

TEST_F(SodiumSecretsTest, SealsWithAPrivateKeyAndARandomNonce) {
  SodiumSecrets secrets(folder_);
  std::vector<std::uint8_t> plain;
  EXPECT_EQ(secrets.Unprotect(std::vector<std::uint8_t>(64, 1), &plain), kErrorInvalidData);
  EXPECT_FALSE(std::filesystem::exists(secrets.KeyFilePath())) << "only sealing creates a key";

  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  ASSERT_EQ(secrets.Protect(Bytes("hunter2"), &first), kErrorSuccess) << secrets.Problem();
  ASSERT_EQ(secrets.Protect(Bytes("hunter2"), &second), kErrorSuccess);
  EXPECT_EQ(first.size(), 24u + 16u + 7u);
  EXPECT_NE(first, second);
  EXPECT_EQ(ModeOf(secrets.KeyFilePath()), 0600u);
  EXPECT_EQ(std::filesystem::file_size(secrets.KeyFilePath()), 32u);

  // Another object of the same folder (the next run) reads the same key.
  SodiumSecrets nextRun(folder_);
  ASSERT_EQ(nextRun.Unprotect(first, &plain), kErrorSuccess) << nextRun.Problem();
  EXPECT_EQ(plain, Bytes("hunter2"));
  ASSERT_EQ(nextRun.Protect({}, &second), kErrorSuccess);
  ASSERT_EQ(secrets.Unprotect(second, &plain), kErrorSuccess);
  EXPECT_TRUE(plain.empty());
}

TEST_F(SodiumSecretsTest, RefusesDamagedSecretsAndOtherKeys) {
  SodiumSecrets secrets(folder_);
  SodiumSecrets otherUser(temp_.path() / "other");
  std::vector<std::uint8_t> sealed;
  std::vector<std::uint8_t> ignored;
  ASSERT_EQ(secrets.Protect(Bytes("secret"), &sealed), kErrorSuccess);
  ASSERT_EQ(otherUser.Protect(Bytes("x"), &ignored), kErrorSuccess);

  std::vector<std::uint8_t> flipped = sealed;
  flipped.back() ^= 1;
  std::vector<std::uint8_t> plain = Bytes("left over");
  EXPECT_EQ(secrets.Unprotect(flipped, &plain), kErrorInvalidData);
  EXPECT_TRUE(plain.empty());
  EXPECT_EQ(secrets.Unprotect({sealed.begin(), sealed.begin() + 39}, &plain), kErrorInvalidData);
  EXPECT_EQ(otherUser.Unprotect(sealed, &plain), kErrorInvalidData);
  EXPECT_NE(otherUser.Problem().find("does not open"), std::string::npos);
}

TEST_F(SodiumSecretsTest, RefusesAKeyFileOthersCanReadOrADamagedOne) {
  std::vector<std::uint8_t> sealed;
  std::filesystem::path keyFile;
  {
    SodiumSecrets secrets(folder_);
    ASSERT_EQ(secrets.Protect(Bytes("secret"), &sealed), kErrorSuccess);
    keyFile = secrets.KeyFilePath();
  }
  struct Case {
    mode_t mode;
    std::size_t size;
    WinError expected;
    const char* problem;
  } cases[] = {
      {0644, 32, kErrorAccessDenied, "has mode 0644"},
      {0640, 32, kErrorAccessDenied, "has mode 0640"},
      {0602, 32, kErrorAccessDenied, "other users can read or change it"},
      {0600, 31, kErrorInvalidData, "holds 31 bytes instead of 32"},
      {0600, 32, kErrorSuccess, ""},
  };
  const auto key = lw::test::ReadBytes(keyFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    auto bytes = key;
    bytes.resize(c.size);
    lw::test::WriteBytes(keyFile, bytes);
    ASSERT_EQ(::chmod(keyFile.c_str(), c.mode), 0);
    SodiumSecrets secrets(folder_);
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> resealed;
    EXPECT_EQ(secrets.Unprotect(sealed, &plain), c.expected);
    EXPECT_EQ(secrets.Protect(Bytes("new"), &resealed), c.expected);
    EXPECT_NE(secrets.Problem().find(c.problem), std::string::npos) << secrets.Problem();
    if (c.expected != kErrorSuccess) {
      EXPECT_NE(secrets.Problem().find(keyFile.string()), std::string::npos);
      EXPECT_EQ(ModeOf(keyFile), c.mode) << "a refused key file is left as it is";
    }
  }
}

TEST_F(SodiumSecretsTest, ThePlatformSealsInThePreferencesFolder) {
  PlatformOptions options;
  options.labFolder = "";
  options.configFolder = folder_.string();
  if (std::getenv("LINKWRIGHT_LAB") != nullptr) GTEST_SKIP() << "a lab is chosen by the caller";
  const auto platform = CreatePlatform(options);
  ASSERT_NE(platform->secrets, nullptr);
  std::vector<std::uint8_t> sealed;
  ASSERT_EQ(platform->secrets->Protect(Bytes("x"), &sealed), kErrorSuccess);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "secrets.key"));
}

}  // namespace
}  // namespace lw::platform::posix
