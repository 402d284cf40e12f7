#include "adminlib/NetConnections.h"

#include <gtest/gtest.h>

#include <thread>

#include "adminlib/LastError.h"
#include "adminlib/ProgramLog.h"
#include "adminlib/ServiceControl.h"
#include "platform/HostFacilities.h"
#include "tests/adminlib/services/NetworkLabFixture.h"

namespace lw::adminlib::test {
namespace {

using NetConnectionsTest = NetworkLabFixture;

constexpr const char* kLogonFailureText = "The user name or password is incorrect.";

// The lab runs as CORP\Administrator (password "Adm1n!"); HOME01's own Administrator has an
// empty password. A missing password stands for the current logon's own, so it is right only
// for the identity the program runs as.
TEST_F(NetConnectionsTest, PasswordMarkersChooseDefaultOrEmptyPassword) {
  struct Case {
    const char* machine;
    const char* user;
    std::string password;
    bool connects;
  };
  const Case cases[] = {
      {"XP01", "CORP\\Administrator", "\x02", true},
      {"XP01", "CORP\\Administrator", "\x03", false},
      {"XP01", "CORP\\Administrator", "", false},
      {"XP01", "CORP\\Administrator", "Adm1n!", true},
      {"HOME01", "HOME01\\Administrator", "\x03", true},
      {"HOME01", "HOME01\\Administrator", "", true},
      {"HOME01", "HOME01\\Administrator", "\x02", false},
      {"HOME01", "HOME01\\Administrator", "\x03\x03", false},
      {"XP01", "CORP\\jsmith", "\x02", false},
      {"XP01", "CORP\\jsmith", "secret", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.user + " [" + c.password + "]");
    std::string text;
    EXPECT_EQ(AddNetworkConnectionEx(platform_, c.machine, c.user, c.password, 0, text),
              c.connects);
    EXPECT_EQ(text, c.connects ? "The operation completed successfully." : kLogonFailureText);
    CancelNetworkConnection(platform_, c.machine, true);
  }
}

TEST_F(NetConnectionsTest, EmptyUserConnectsAsTheCurrentIdentityWhateverThePassword) {
  EXPECT_TRUE(AddNetworkConnection(platform_, "\\\\XP01", "", "not the password", 0));
  // The session is the identity's own: a second connection as it does not conflict.
  EXPECT_TRUE(AddNetworkConnection(platform_, "XP01", "CORP\\Administrator", "Adm1n!", 0));
}

TEST_F(NetConnectionsTest, FailedConnectionRecordsItsTextWithTheLibraryCode) {
  struct Case {
    const char* machine;
    const char* user;
    const char* password;
    const char* text;
  };
  const Case cases[] = {
      {"XP01", "CORP\\jsmith", "wrong", kLogonFailureText},
      {"XP01", "CORP\\nobody", "x", kLogonFailureText},
      {"OFFLINE01", "", "", "The network path was not found."},
      {"NOSUCHPC", "", "", "The network path was not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    MarkLastError();
    std::string text;
    EXPECT_FALSE(AddNetworkConnectionEx(platform_, c.machine, c.user, c.password, 0, text));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(GetLastErrorText(), c.text);
    EXPECT_EQ(GetLastErrorCode(), 0xE0020001u);
  }
}

TEST_F(NetConnectionsTest, SessionCarriesItsCredentialsUntilCancelled) {
  // Only LOCKED01's own Administrator may manage it.
  EXPECT_FALSE(IsServiceRunning(platform_, "LOCKED01", "RemoteRegistry"));
  ASSERT_TRUE(AddNetworkConnection(platform_, "LOCKED01", "LOCKED01\\Administrator", "L0cal!", 0));
  EXPECT_TRUE(IsServiceRunning(platform_, "LOCKED01", "RemoteRegistry"));

  // A session under other credentials blocks a new one until it is cancelled.
  EXPECT_FALSE(AddNetworkConnection(platform_, "LOCKED01", "CORP\\jsmith", "secret", 0));
  EXPECT_TRUE(CancelNetworkConnection(platform_, "\\\\LOCKED01", true));
  EXPECT_FALSE(IsServiceRunning(platform_, "LOCKED01", "RemoteRegistry"));
  EXPECT_TRUE(AddNetworkConnection(platform_, "LOCKED01", "CORP\\jsmith", "secret", 0));
}

TEST_F(NetConnectionsTest, CancellingNoConnectionRecordsTheWindowsCode) {
  MarkLastError();
  EXPECT_FALSE(CancelNetworkConnection(platform_, "XP01", true));
  EXPECT_EQ(GetLastErrorCode(), 2250u);
  EXPECT_EQ(GetLastErrorText(), "This network connection does not exist.");
}

TEST_F(NetConnectionsTest, NetErrorTextTakesNetworkCodesFromTheMessageLibrary) {
  netApi_->messages[2100] = "Message from the library.\r\n";
  netApi_->messages[2200] = "Ends in blanks, tabs and dots . .\t.\r\n";
  netApi_->messages[2201] = "Keeps dots inside. And the rest";
  netApi_->messages[2202] = "\r\n";
  struct Case {
    platform::WinError code;
    std::string text;
  };
  const Case cases[] = {
      {5, "Access is denied."},
      {1326, kLogonFailureText},
      {2099, platform::WindowsErrorText(2099)},
      {2100, "Message from the library"},
      {2200, "Ends in blanks, tabs and dots"},
      {2201, "Keeps dots inside. And the rest"},
      {2202, ""},
      {2250, "This network connection does not exist"},
      {2453, "Could not find domain controller for this domain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetErrorText(platform_, c.code), c.text) << c.code;
  }
}

TEST_F(NetConnectionsTest, NetErrorTextWithoutTheMessageLibrary) {
  netApi_->messageLibraryMissing = true;
  EXPECT_EQ(NetErrorText(platform_, 2250), "Unable to Load \"netmsg.dll\"");
  EXPECT_EQ(NetErrorText(platform_, 53), "The network path was not found.");
  platform_.netApi.reset();
  EXPECT_EQ(NetErrorText(platform_, 2250), "Unable to Load \"netmsg.dll\"");
}

// The lab's network, counting the provider-name questions and answering them with a chosen code.
class ProviderNetwork : public platform::Network {
 public:
  ProviderNetwork(std::shared_ptr<platform::Network> inner, platform::WinError error)
      : inner_(std::move(inner)), error_(error) {}
  std::atomic<int> asked{0};

  platform::WinError OpenEnum(const platform::NetResource* container,
                              platform::EnumHandle* handle) override {
    return inner_->OpenEnum(container, handle);
  }
  platform::WinError EnumResource(platform::EnumHandle handle, std::uint32_t count,
                                  std::uint32_t bufferSize,
                                  std::vector<platform::NetResource>* entries) override {
    return inner_->EnumResource(handle, count, bufferSize, entries);
  }
  platform::WinError CloseEnum(platform::EnumHandle handle) override {
    return inner_->CloseEnum(handle);
  }
  platform::WinError GetLastExtendedError(std::string* description,
                                          std::string* provider) override {
    return inner_->GetLastExtendedError(description, provider);
  }
  platform::WinError AddConnection(std::string_view remoteName, const std::string* password,
                                   std::string_view user, std::uint32_t flags) override {
    return inner_->AddConnection(remoteName, password, user, flags);
  }
  platform::WinError CancelConnection(std::string_view remoteName, std::uint32_t flags,
                                      bool force) override {
    return inner_->CancelConnection(remoteName, flags, force);
  }
  platform::WinError GetLanmanProviderName(std::string* name) override {
    ++asked;
    if (error_) return error_;
    return inner_->GetLanmanProviderName(name);
  }

 private:
  std::shared_ptr<platform::Network> inner_;
  platform::WinError error_;
};

class LanmanProviderNameTest : public NetworkLabFixture {
 protected:
  void SetUp() override {
    NetworkLabFixture::SetUp();
    ResetLanmanProviderNameForTesting();
  }
  void TearDown() override {
    ResetLanmanProviderNameForTesting();
    UninstallProgramLog();
  }
};

TEST_F(LanmanProviderNameTest, AskedOnceWhateverTheNumberOfThreads) {
  auto network = std::make_shared<ProviderNetwork>(platform_.network, platform::kErrorSuccess);
  platform_.network = network;
  std::vector<std::string> names(8);
  std::vector<std::thread> threads;
  for (auto& name : names) {
    threads.emplace_back([&] { name = GetLanmanProviderName(platform_); });
  }
  for (auto& thread : threads)
    thread.join();
  for (const auto& name : names)
    EXPECT_EQ(name, "Microsoft Windows Network");
  EXPECT_EQ(network->asked.load(), 1);
}

TEST_F(LanmanProviderNameTest, FailureLeavesTheNameEmptyAndIsLogged) {
  const auto log = temp_.path() / "linkwright.Log";
  // The log is this computer's file: on a Windows host the lab's files would take its drive
  // path for one of the lab's own computer.
  platform::Platform host = platform_;
  host.files = platform::CreateHostFiles();
  InstallProgramLog(host, log.string());
  auto network = std::make_shared<ProviderNetwork>(platform_.network, platform::kErrorNoNetwork);
  platform_.network = network;
  EXPECT_EQ(GetLanmanProviderName(platform_), "");
  EXPECT_EQ(GetLanmanProviderName(platform_), "");
  EXPECT_EQ(network->asked.load(), 1);
  const std::string text = lw::test::ReadText(log);
  EXPECT_NE(text.find("Error,API Error,"), std::string::npos) << text;
  EXPECT_NE(text.find(platform::WindowsErrorText(platform::kErrorNoNetwork)), std::string::npos)
      << text;
}

}  // namespace
}  // namespace lw::adminlib::test
