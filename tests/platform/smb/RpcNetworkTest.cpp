#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/smb/SmbPipe.h"
#include "platform/smb/rpc/Winreg.h"
#include "tests/platform/smb/SambaNetwork.h"

namespace lw::platform::smb {
namespace {

using rpc::ContextHandle;
using rpc::RpcChannel;
using rpc::WinregClient;
using test::SambaNetwork;

constexpr std::uint32_t kMaximumAllowed = 0x02000000;
constexpr std::uint32_t kKeyRead = 0x20019;

std::unique_ptr<RpcChannel> BindWinreg(SmbClient& client, const std::string& machine,
                                       WinError* error) {
  std::unique_ptr<rpc::PipeTransport> pipe;
  *error = OpenSmbPipe(client, machine, "winreg", &pipe);
  if (*error) return nullptr;
  auto channel = std::make_unique<RpcChannel>(std::move(pipe));
  *error = channel->Bind(rpc::WinregInterface());
  return channel;
}

TEST(RpcNetworkTest, AFragmentedAnswerIsJoinedWhole) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  SmbClient client(network.Options(network.administrator));
  WinError error = kErrorSuccess;
  auto channel = BindWinreg(client, network.machines[0], &error);
  ASSERT_EQ(error, kErrorSuccess);
  WinregClient winreg(*channel);
  ContextHandle machine, key;
  ASSERT_EQ(winreg.OpenLocalMachine(kMaximumAllowed, &machine), kErrorSuccess);
  ASSERT_EQ(winreg.OpenKey(machine, R"(SOFTWARE\Linkwright Test)", kKeyRead, &key), kErrorSuccess);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_EQ(winreg.QueryValue(key, "Large", &type, &data), kErrorSuccess);
  EXPECT_EQ(type, 1u);  // REG_SZ
  std::string expected;
  for (int i = 0; i < 600; ++i)
    expected += "Linkwright";
  std::vector<std::uint8_t> utf16;
  for (const char c : expected) {
    utf16.push_back(static_cast<std::uint8_t>(c));
    utf16.push_back(0);
  }
  utf16.insert(utf16.end(), {0, 0});
  EXPECT_EQ(data, utf16);
  EXPECT_GE(channel->lastResponseFragments(), 3u);  // 12 kB in fragments of at most 4280 bytes
  EXPECT_EQ(winreg.CloseKey(&key), kErrorSuccess);
  EXPECT_TRUE(key.IsNull());
  EXPECT_EQ(winreg.CloseKey(&machine), kErrorSuccess);
}

TEST(RpcNetworkTest, AFaultComesBackAsItsCodeAndTheChannelStaysUsable) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  SmbClient client(network.Options(network.administrator));
  WinError error = kErrorSuccess;
  auto channel = BindWinreg(client, network.machines[0], &error);
  ASSERT_EQ(error, kErrorSuccess);
  std::vector<std::uint8_t> response;
  EXPECT_EQ(channel->Call(200, {}, &response), kErrorRpcProcedureOutOfRange);
  WinregClient winreg(*channel);
  ContextHandle machine;
  EXPECT_EQ(winreg.OpenLocalMachine(kMaximumAllowed, &machine), kErrorSuccess);
  EXPECT_EQ(winreg.CloseKey(&machine), kErrorSuccess);
  // A handle the server never gave out.
  ContextHandle forged;
  forged.bytes.fill(0x5A);
  EXPECT_NE(winreg.CloseKey(&forged), kErrorSuccess);
}

TEST(RpcNetworkTest, PipesThatCannotBeOpenedSayWhy) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  SmbCredential wrongPassword = network.administrator;
  wrongPassword.password += "x";
  struct Case {
    const char* what;
    const SmbCredential* credential;
    std::string machine;
    std::string pipe;
    WinError expected;
  };
  const Case cases[] = {
      {"a wrong password", &wrongPassword, network.machines[0], "winreg", kErrorLogonFailure},
      {"a machine that is down", &network.administrator, network.downMachine, "winreg",
       kErrorBadNetPath},
      {"a pipe nobody serves", &network.administrator, network.machines[0], "nosuchpipe",
       kErrorRpcServerUnavailable},
      {"a name with a user in it", &network.administrator, "x@" + network.machines[0], "winreg",
       kErrorBadNetPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmbClient client(network.Options(*c.credential));
    std::unique_ptr<rpc::PipeTransport> pipe;
    EXPECT_EQ(OpenSmbPipe(client, c.machine, c.pipe, &pipe), c.expected);
  }
}

}  // namespace
}  // namespace lw::platform::smb
