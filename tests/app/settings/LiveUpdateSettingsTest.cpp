/*
 * Tests reading and writing the live-update settings through an in-memory preferences store and a
 * SodiumSecrets store in a temp folder. ReadLiveUpdateSettings returns the settings together with
 * an error text. UpdaterConnectionOf turns the settings into the updater's connection, or fills
 * its error text and returns nothing. The tests cover the defaults, port and access-type parsing,
 * sealing of the HTTP password, and the texts given on read and write failures.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/settings/LiveUpdateSettings.h"
#include "app/settings/Updater.h"
#include "platform/posix/SodiumSecrets.h"
#include "tests/app/settings/MemoryPreferences.h"
#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

class LiveUpdateSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // store_ is shared with the platform, so a test can put values in or read them back directly.
    platform_.preferences = store_;
    platform_.secrets = std::make_shared<platform::posix::SodiumSecrets>(temp_.path());
  }
  // Writes a REG_SZ value under kLiveUpdateKey, ending in NUL, without adding it to the store's
  // write log.
  void Store(std::string_view name, std::string_view text) {
    store_->SetText(name, text, kLiveUpdateKey);
  }

  lw::test::TempDir temp_;
  std::shared_ptr<test::MemoryPreferences> store_ = std::make_shared<test::MemoryPreferences>();
  platform::Platform platform_;
};

TEST_F(LiveUpdateSettingsTest, FirstStartGivesTheDefaultsToTheUpdater) {
  const LiveUpdateReadResult read = ReadLiveUpdateSettings(platform_);
  EXPECT_EQ(read.error, "");
  std::string error;
  // The defaults convert without error and give port 8080, access type atPreconfig and the by-pass
  // list shown.
  const auto connection = UpdaterConnectionOf(read.settings, error);
  ASSERT_TRUE(connection) << error;
  EXPECT_EQ(connection->proxyAccessType, "atPreconfig");
  EXPECT_EQ(connection->proxyByPass, "127.0.0.1;");
  EXPECT_EQ(connection->proxyPort, 8080);
  EXPECT_EQ(connection->httpUsername, "");
}

TEST_F(LiveUpdateSettingsTest, PortTextAndAccessTypeAsStored) {
  // "+81" is accepted as 81, while " 80" with a leading space and "abc" are refused. An empty port
  // falls back to 8080. "ATDIRECT" in other case and an empty type both become atPreconfig.
  const struct {
    const char* port;
    const char* type;
    std::optional<int> expectedPort;  // nothing: the port is refused with a message
    const char* expectedType;
  } cases[] = {
      {"", "atDirect", 8080, "atDirect"},
      {"3128", "atUseProxy", 3128, "atUseProxy"},
      {"+81", "ATDIRECT", 81, "atPreconfig"},
      {"abc", "atPreconfig", std::nullopt, "atPreconfig"},
      {"70000", "", std::nullopt, "atPreconfig"},
      {" 80", "atDirect", std::nullopt, "atDirect"},
  };
  for (const auto& c : cases) {
    // Each case overwrites both values in the same store, so no case leans on what an earlier one
    // left behind.
    Store(kProxyPortValue, c.port);
    Store(kProxyAccessTypeValue, c.type);
    const LiveUpdateReadResult read = ReadLiveUpdateSettings(platform_);
    EXPECT_EQ(read.settings.proxyAccessType, c.expectedType) << c.type;
    std::string error;
    const auto connection = UpdaterConnectionOf(read.settings, error);
    EXPECT_EQ(connection.has_value(), c.expectedPort.has_value()) << c.port;
    if (connection)
      EXPECT_EQ(connection->proxyPort, *c.expectedPort);
    else
      EXPECT_NE(error.find(std::string("'") + c.port + "'"), std::string::npos) << error;
  }
}

TEST_F(LiveUpdateSettingsTest, ThePasswordIsStoredSealedAndReadBack) {
  LiveUpdateSettings settings;
  settings.httpUsername = "updates";
  settings.httpPassword = "s3cret!";
  // An empty port is stored as a single NUL byte, as the check below shows.
  settings.proxyPort = "";
  ASSERT_EQ(WriteLiveUpdateSettings(platform_, settings), "");
  const std::string stored = store_->Text(kHttpPasswordValue, kLiveUpdateKey);
  // The stored password starts with "sealed:" and never contains the clear text.
  EXPECT_TRUE(stored.starts_with("sealed:")) << stored;
  EXPECT_EQ(stored.find("s3cret!"), std::string::npos);
  EXPECT_EQ(store_->Text(kProxyPortValue, kLiveUpdateKey), std::string(1, '\0'));
  EXPECT_EQ(ReadLiveUpdateSettings(platform_).settings, settings);

  // A password an older version stored in clear is read as it stands.
  Store(kHttpPasswordValue, "plain");
  // A value without the prefix is read back unchanged.
  EXPECT_EQ(ReadLiveUpdateSettings(platform_).settings.httpPassword, "plain");

  // Without a secret store the password is not written at all, and the rest still is.
  platform_.secrets = nullptr;
  settings.httpUsername = "other";
  const std::string error = WriteLiveUpdateSettings(platform_, settings);
  EXPECT_NE(error.find("The HTTP password was not saved"), std::string::npos) << error;
  EXPECT_EQ(store_->Text(kHttpPasswordValue, kLiveUpdateKey), std::string("plain") + '\0');
  EXPECT_EQ(store_->Text(kHttpUsernameValue, kLiveUpdateKey), std::string("other") + '\0');
}

TEST_F(LiveUpdateSettingsTest, ReadAndWriteFailuresGiveTheirTexts) {
  // A DWORD where text is expected makes the read fail. The username read before that point is
  // still returned.
  store_->values[{std::string(kLiveUpdateKey), std::string(kProxyByPassValue)}] =
      platform::RegData{platform::RegType::Dword, {1, 0, 0, 0}};
  Store(kHttpUsernameValue, "kept");
  const LiveUpdateReadResult read = ReadLiveUpdateSettings(platform_);
  EXPECT_EQ(read.error, kLiveUpdateReadErrorText);
  EXPECT_EQ(read.settings.httpUsername, "kept");  // what was read before the failure stays
  // Setting failWriteAt to the current write count makes the very next SetValue fail.
  store_->failWriteAt = store_->writes.size();
  EXPECT_EQ(WriteLiveUpdateSettings(platform_, LiveUpdateSettings{}), kLiveUpdateWriteErrorText);
}

}  // namespace
}  // namespace lw::app
