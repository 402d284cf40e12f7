#include <gtest/gtest.h>

#include <deque>

#include "adminlib/AccountSids.h"
#include "adminlib/LastError.h"
#include "tests/adminlib/ProgramLogFixture.h"

namespace lw::adminlib::test {
namespace {

using platform::SidNameUse;
using platform::WinError;

/// Answers each LookupAccountName from a script and keeps the questions.
class ScriptedSecurity : public platform::Security {
 public:
  struct Answer {
    WinError error;
    SidNameUse use;
  };

  WinError LookupAccountName(std::string_view system, std::string_view account,
                             std::vector<std::uint8_t>* sid, std::string* referencedDomain,
                             SidNameUse* use) override {
    asked.emplace_back(std::string(system) + "|" + std::string(account));
    const Answer answer = script.front();
    script.pop_front();
    if (answer.error) return answer.error;
    *sid = {1, 1, 0, 0, 0, 0, 0, 5, static_cast<std::uint8_t>(asked.size()), 0, 0, 0};
    *referencedDomain = "CORP";
    *use = answer.use;
    return platform::kErrorSuccess;
  }
  WinError LookupAccountSid(std::string_view, const std::vector<std::uint8_t>&, std::string*,
                            std::string*, SidNameUse*) override {
    return platform::kErrorNotSupported;
  }
  WinError QueryPrimaryDomain(std::string_view, platform::PrimaryDomainInfo*) override {
    return platform::kErrorNotSupported;
  }

  std::deque<Answer> script;
  std::vector<std::string> asked;
};

using AccountLookupOrderTest = ProgramLogFixture;

TEST_F(AccountLookupOrderTest, ThreeLookupsInOrderAndWhatEachRecords) {
  WithForceLog();
  ASSERT_TRUE(ForceLog());
  using Answer = ScriptedSecurity::Answer;
  const Answer group{0, SidNameUse::Group};
  const Answer user{0, SidNameUse::User};
  const Answer noneMapped{platform::kErrorNoneMapped, SidNameUse::Unknown};
  const Answer unreachable{platform::kErrorRpcServerUnavailable, SidNameUse::Unknown};
  struct Case {
    std::vector<Answer> script;
    bool found;
    std::size_t lookups;
    const char* logged;
  };
  const Case cases[] = {
      {{user}, true, 1, ""},
      {{noneMapped, unreachable, user}, true, 3, ""},
      {{group, user},
       true,
       2,
       "Error,Error,ERROR -536739839: LookupAccountNamev1 returned the wrong type of SID\r\n"},
      {{group, group, group},
       false,
       3,
       "Error,Error,ERROR -536739839: LookupAccountNamev1 returned the wrong type of SID\r\n"
       "Error,Error,ERROR -536739839: LookupAccountNamev2 returned the wrong type of SID\r\n"
       "Error,Error,ERROR -536739839: LookupAccountNamev3 returned the wrong type of SID\r\n"},
      {{noneMapped, noneMapped, unreachable},
       false,
       3,
       "Error,Error,ERROR 1722: The RPC server is unavailable.\r\n"},
  };
  for (const Case& c : cases) {
    auto security = std::make_shared<ScriptedSecurity>();
    security->script.assign(c.script.begin(), c.script.end());
    platform_.security = security;
    UninstallProgramLog();
    std::filesystem::remove(LogPath());
    InstallProgramLog(platform_);

    std::vector<std::uint8_t> sid;
    std::string domain;
    EXPECT_EQ(GetAccountSid(platform_, "\\\\XP01", "jsmith", kSidUseUserAccounts, sid, domain),
              c.found);
    EXPECT_EQ(!sid.empty(), c.found);
    if (c.found) {
      EXPECT_EQ(sid[8], c.lookups);  // the SID of the lookup that succeeded
    }
    const std::vector<std::string> order = {"XP01|jsmith", ".|XP01\\jsmith", "XP01|XP01\\jsmith"};
    EXPECT_EQ(security->asked, std::vector<std::string>(
                                   order.begin(), order.begin() + static_cast<long>(c.lookups)));
    EXPECT_EQ(LogText(), c.logged);
  }
}

}  // namespace
}  // namespace lw::adminlib::test
