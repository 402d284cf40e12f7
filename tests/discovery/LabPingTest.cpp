#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "adminlib/ErrorCodes.h"
#include "adminlib/LastError.h"
#include "discovery/Ping.h"
#include "platform/HostFacilities.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery {
namespace {

using platform::lab::Facility;

// The fixture lab answering ping and lookups itself (nothing of it is written); run from ADMINPC.
class LabPingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lab_ = platform::lab::Lab::Load(lw::test::FixturePath("lab-basic"));
    platform_.icmp = lab_->CreateIcmp();
    platform_.resolver = lab_->CreateResolver();
    platform_.lab = lab_;
    adminlib::SetLastErrorText("before", false, 1);
  }

  std::uint64_t EchoesSent() const { return lab_->TotalCounts()[Facility::Icmp]; }

  std::shared_ptr<platform::lab::Lab> lab_;
  platform::Platform platform_;
};

TEST_F(LabPingTest, MachinesAnswerByNameAddressAndReverseNameUnlessOffline) {
  struct Case {
    const char* host;
    const char* machine;  // that the echo goes to, when it has an address
    bool reachable;
  };
  const Case cases[] = {
      {"XP01", "XP01", true},
      {"\\\\XP01", "XP01", true},
      {"xp01", "XP01", true},
      {"10.20.0.11", "XP01", true},
      {"xp01.corp.example", "XP01", true},
      {"127.0.0.1", "ADMINPC", true},
      {"ADMINPC", "ADMINPC", true},
      {"OFFLINE01", "OFFLINE01", false},
      {"10.20.0.14", "OFFLINE01", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    lab_->ResetCounts();
    adminlib::SetLastErrorText("before", false, 1);
    EXPECT_EQ(PingHost(platform_, c.host, 3000), c.reachable);
    EXPECT_EQ(lab_->Counts(c.machine)[Facility::Icmp], 1u);
    EXPECT_EQ(EchoesSent(), 1u);
    if (c.reachable) {
      EXPECT_EQ(adminlib::GetLastErrorText(), "before");
    } else {
      EXPECT_EQ(adminlib::GetLastErrorCode(), adminlib::kVktErrorOwnText);
      EXPECT_EQ(adminlib::GetLastErrorText(), "Request timed out");
    }
  }
}

TEST_F(LabPingTest, AnUnknownNameSendsNoEchoAndAnUnknownAddressTimesOut) {
  EXPECT_FALSE(PingHost(platform_, "NOSUCH01", 3000));
  EXPECT_EQ(adminlib::GetLastErrorCode(), 11001u);
  EXPECT_EQ(adminlib::GetLastErrorText(), "No such host is known.");
  EXPECT_EQ(lab_->TotalCounts().Total(), 0u);

  EXPECT_FALSE(PingHost(platform_, "10.20.0.99", 3000));
  EXPECT_EQ(adminlib::GetLastErrorText(), "Request timed out");
  EXPECT_EQ(lab_->TotalCounts().Total(), 0u) << "no machine to count it for";
}

TEST_F(LabPingTest, LookupsCountWithoutReachingTheMachine) {
  std::string address;
  EXPECT_TRUE(ResolveHostAddress(platform_, "\\\\OFFLINE01", &address));
  EXPECT_EQ(address, "10.20.0.14");
  EXPECT_TRUE(ResolveHostAddress(platform_, "VISTA01.CORP.EXAMPLE", &address));
  EXPECT_EQ(address, "10.20.0.12");
  EXPECT_EQ(lab_->Counts("OFFLINE01")[Facility::Resolver], 1u);
  EXPECT_EQ(lab_->Counts("VISTA01")[Facility::Resolver], 1u);
  EXPECT_EQ(EchoesSent(), 0u);

  std::string name;
  EXPECT_EQ(platform_.resolver->AddressToName(0x0A14000B, &name), platform::kErrorSuccess);
  EXPECT_EQ(name, "xp01.corp.example");
  EXPECT_EQ(platform_.resolver->AddressToName(0x0A140063, &name), platform::kWsaHostNotFound);
  EXPECT_EQ(platform::GetThreadLastError(), platform::kWsaHostNotFound);
}

TEST_F(LabPingTest, AnAnswerSlowerThanTheTimeOutIsATimeOut) {
  EXPECT_FALSE(PingHost(platform_, "NT4SRV", 3));  // 4 ms away
  EXPECT_EQ(adminlib::GetLastErrorText(), "Request timed out");
  EXPECT_TRUE(PingHost(platform_, "NT4SRV", 4));

  platform::IcmpHandle handle = platform::kNoIcmpHandle;
  ASSERT_EQ(platform_.icmp->Open(&handle), platform::kErrorSuccess);
  const std::vector<std::uint8_t> data(56, 'a');
  platform::EchoReply reply;
  ASSERT_EQ(platform_.icmp->SendEcho(handle, 0x0A140010, data, 1000, &reply), 1u);
  EXPECT_EQ(reply.address, 0x0A140010u);
  EXPECT_EQ(reply.status, platform::kIpSuccess);
  EXPECT_EQ(reply.roundTripMs, 4u);
  EXPECT_EQ(reply.dataSize, 56u);
  EXPECT_EQ(platform_.icmp->Close(handle), platform::kErrorSuccess);
  EXPECT_EQ(platform_.icmp->Close(handle), platform::kErrorInvalidHandle);
  EXPECT_EQ(platform_.icmp->SendEcho(handle, 0x0A140010, data, 1000, &reply), 0u);
  EXPECT_EQ(platform::GetThreadLastError(), platform::kErrorInvalidHandle);
}

TEST_F(LabPingTest, WaitsAreLabTime) {
  lab_->SetTimeScale(0.1);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  EXPECT_FALSE(PingHost(platform_, "OFFLINE01", 2000));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190)) << "the time-out, scaled";

  start = Clock::now();
  EXPECT_TRUE(PingHost(platform_, "XP01", 2000));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150)) << "one round trip, scaled";
}

TEST(LabPingBackendTest, TheLabFileChoosesWhoAnswersPing) {
  lw::test::TempDir temp;
  const auto folder = lw::test::CopyFixture("lab-basic", temp.path());
  auto json = lw::test::ReadText(folder / "lab.json");
  const std::string anchor = "\"format\": 1,";
  ASSERT_NE(json.find(anchor), std::string::npos);

  auto withBackend = [&](const std::string& value) {
    std::string changed = json;
    changed.replace(changed.find(anchor), anchor.size(),
                    anchor + " \"pingBackend\": " + value + ",");
    lw::test::WriteText(folder / "lab.json", changed);
  };
  platform::PlatformOptions options;
  options.labFolder = folder.string();
  options.configFolder = (temp.path() / "config").string();
  options.commandLine = {"linkwright"};

  // The host's own backends, to tell them from the lab's.
  platform::Platform host;
  platform::AddHostFacilities(host, temp.path() / "host-config", {"linkwright"});
  const auto isHost = [&](const auto& chosenFacility, const auto& hostFacility) {
    return typeid(*chosenFacility) == typeid(*hostFacility);
  };

  withBackend("\"lab\"");
  auto chosen = platform::CreatePlatform(options);
  EXPECT_FALSE(isHost(chosen->icmp, host.icmp));
  EXPECT_TRUE(PingHost(*chosen, "XP01", 3000)) << "only the lab knows XP01";
  EXPECT_EQ(chosen->lab->Counts("XP01")[Facility::Icmp], 1u);

  withBackend("\"host\"");
  chosen = platform::CreatePlatform(options);
  EXPECT_TRUE(isHost(chosen->icmp, host.icmp));
  EXPECT_TRUE(isHost(chosen->resolver, host.resolver));

  withBackend("\"wire\"");
  try {
    platform::lab::Lab::Load(folder);
    ADD_FAILURE() << "a value other than lab or host is refused";
  } catch (const platform::lab::LabError& error) {
    EXPECT_NE(
        std::string(error.what()).find("pingBackend: must be \"lab\" or \"host\", not \"wire\""),
        std::string::npos)
        << error.what();
  }
  EXPECT_THROW(platform::CreatePlatform(options), platform::lab::LabError);

  // Without a lab the host answers.
  options.labFolder.clear();
  lw::test::UnsetEnvironmentVariable("LINKWRIGHT_LAB");
  chosen = platform::CreatePlatform(options);
  EXPECT_TRUE(isHost(chosen->icmp, host.icmp));
  EXPECT_TRUE(isHost(chosen->resolver, host.resolver));
}

}  // namespace
}  // namespace lw::discovery
