#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adminlib/Accounts.h"
#include "adminlib/LastError.h"
#include "tests/adminlib/accounts/AccountsFixture.h"

namespace lw::adminlib::test {
namespace {

class Membership : public AccountsFixture {
 protected:
  /// Makes `user` of `domain` the last user who logged on to this computer (ADMINPC).
  void SetLastUserOfThisComputer(const std::string& domain, const std::string& user) {
    platform::HKey root = platform::kNoKey;
    ASSERT_EQ(registry_->ConnectRegistry("", platform::kHKeyLocalMachine, &root), 0u);
    platform::HKey key = platform::kNoKey;
    ASSERT_EQ(
        registry_->CreateKey(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                             platform::kKeyAllAccess, nullptr, &key, nullptr),
        0u);
    for (const auto& [name, text] :
         {std::pair{"DefaultUserName", user}, std::pair{"DefaultDomainName", domain}}) {
      std::vector<std::uint8_t> bytes(text.begin(), text.end());
      bytes.push_back(0);
      EXPECT_EQ(registry_->SetValue(key, name, {platform::RegType::Sz, bytes}), 0u);
    }
    registry_->CloseKey(key);
    registry_->CloseKey(root);
  }
};

TEST_F(Membership, GetLoggedOnUsersAppendsTheLoadedProfilesAccounts) {
  std::vector<std::string> list{"kept"};
  ASSERT_TRUE(GetLoggedOnUsers(platform_, "XP01", list, true, ""));
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "CORP\\jsmith"}));

  list.clear();
  ASSERT_TRUE(GetLoggedOnUsers(platform_, "\\\\XP01", list, false, "Guest,Administrator"));
  EXPECT_EQ(list, std::vector<std::string>{"jsmith"});
}

TEST_F(Membership, GetLoggedOnUsersLeavesOutExcludedNamesAsWholeItemsIgnoringCase) {
  struct Case {
    const char* excluded;
    bool listed;
  };
  for (const Case& c : {Case{"JSMITH", false}, Case{"guest,jSmith", false}, Case{"jsmit", true},
                        Case{"jsmith2,smith", true}, Case{"CORP\\jsmith", true}}) {
    std::vector<std::string> list;
    ASSERT_TRUE(GetLoggedOnUsers(platform_, "XP01", list, true, c.excluded)) << c.excluded;
    EXPECT_EQ(list.size(), c.listed ? 1u : 0u) << c.excluded;
  }
}

TEST_F(Membership, GetLoggedOnUsersFailsWithoutLoadedProfiles) {
  for (const char* machine : {"VISTA01", "OFFLINE01"}) {
    std::vector<std::string> list{"kept"};
    EXPECT_FALSE(GetLoggedOnUsers(platform_, machine, list, true, "")) << machine;
    EXPECT_EQ(list, std::vector<std::string>{"kept"}) << machine;
  }
}

TEST_F(Membership, HaveAdministratorRightsNeedsADomainMember) {
  // CORP\Administrator, the last user of this computer, is in Domain Admins.
  EXPECT_TRUE(HaveAdministratorRights(platform_, "XP01"));
  EXPECT_TRUE(HaveAdministratorRights(platform_, "\\\\LOCKED01"));
  // HOME01 has an Administrator of its own, which does not count for a workgroup machine.
  EXPECT_FALSE(HaveAdministratorRights(platform_, "HOME01"));
  EXPECT_FALSE(HaveAdministratorRights(platform_, "OFFLINE01"));

  bool isDomain = true;
  EXPECT_TRUE(
      IsUserInAccountType(platform_, "HOME01", kAccountTypeAdministrators, false, isDomain));
  EXPECT_FALSE(isDomain);
  EXPECT_TRUE(IsUserInAccountType(platform_, "XP01", kAccountTypeAdministrators, true, isDomain));
  EXPECT_TRUE(isDomain);
}

TEST_F(Membership, IsUserInAccountTypeFollowsTheUsersGroups) {
  struct Case {
    const char* user;
    const char* machine;
    int type;
    bool expected;
  };
  SetLastUserOfThisComputer("CORP", "mbrown");
  // mbrown is in Domain Users and Helpdesk only. The controller finds the account itself, which
  // is of no type of its own: its groups decide.
  for (const Case& c : {Case{"mbrown", "XP01", kAccountTypeAdministrators, false},
                        Case{"mbrown", "LOCKED01", kAccountTypeGuests, false},
                        Case{"mbrown", "XP01", kAccountTypeUsers, true},
                        Case{"mbrown", "XP01", kAccountTypeGuests, false}}) {
    bool isDomain = false;
    EXPECT_EQ(IsUserInAccountType(platform_, c.machine, c.type, true, isDomain), c.expected)
        << c.user << " on " << c.machine << " type " << c.type;
    EXPECT_TRUE(isDomain);
  }
  SetLastUserOfThisComputer("CORP", "Guest");
  bool isDomain = false;
  EXPECT_TRUE(IsUserInAccountType(platform_, "XP01", kAccountTypeGuests, true, isDomain));
  EXPECT_FALSE(IsUserInAccountType(platform_, "XP01", kAccountTypeAdministrators, true, isDomain));
}

TEST_F(Membership, IsInGroupsOfEndsOnGroupsThatContainEachOther) {
  // A server that answers every account with the same unknown group.
  netApi_->groupPages = {{"Loop", "loop"}};
  netApi_->groupTotal = 2;
  EXPECT_FALSE(IsInGroupsOf(platform_, "XP01", "CORP\\mbrown", kAccountTypeAdministrators));
  EXPECT_GE(netApi_->groupCalls, 2);
  EXPECT_LE(netApi_->groupCalls, 4);
}

TEST_F(Membership, IsInGroupsOfMatchesTheGroupSidType) {
  // The domain's accounts and their global groups are the controller's to tell.
  EXPECT_TRUE(IsInGroupsOf(platform_, "DC01", "Administrator", kAccountTypeAdministrators));
  EXPECT_FALSE(IsInGroupsOf(platform_, "DC01", "jsmith", kAccountTypeAdministrators));
  EXPECT_TRUE(IsInGroupsOf(platform_, "DC01", "jsmith", kAccountTypeUsers));
  // A member workstation keeps none of them: no global groups there.
  EXPECT_FALSE(IsInGroupsOf(platform_, "XP01", "CORP\\jsmith", kAccountTypeUsers));
  EXPECT_FALSE(IsInGroupsOf(platform_, "OFFLINE01", "CORP\\Administrator", kAccountTypeAny));
}

}  // namespace
}  // namespace lw::adminlib::test
