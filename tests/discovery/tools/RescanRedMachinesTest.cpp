#include <gtest/gtest.h>

#include "adminlib/Profiles.h"
#include "discovery/tools/LoggedOnUser.h"
#include "discovery/tools/TRescanRedMachinesThread.h"
#include "discovery/tree/TreeBuilder.h"
#include "tests/discovery/loaders/LoaderFixture.h"

namespace lw::discovery::test {
namespace {

MachineRecord Red(std::string machine) {
  MachineRecord r;
  r.provider = "Microsoft Windows Network";
  r.domain = "CORP";
  r.machine = std::move(machine);
  r.flags = kContentManualEntry;
  r.description = "kept";
  return r;
}

/// Keeps the tree up to date with what the rescan changed.
struct TreeReports : LoaderReports {
  TreeReports(MachineTable& t, MachineTree& n) : table(t), tree(n) {}
  void Progress(int) override {}
  void NetworkStatus(std::string_view) override {}
  void MachineStage(LoaderStage, std::string_view text) override { stages.emplace_back(text); }
  void RecordsChanged(std::vector<std::int32_t> ids) override { UpdateTree(table, tree, {}, ids); }
  void Finished(const LoaderSummary&) override { ++finished; }
  MachineTable& table;
  MachineTree& tree;
  std::vector<std::string> stages;
  int finished = 0;
};

class RescanRedMachinesTest : public LoaderTest {
 protected:
  /// Rescans the records on this thread and answers those reached.
  std::vector<std::int32_t> Rescan(std::vector<std::int32_t> ids, ManualConnection connection) {
    TRescanRedMachinesThread rescan(Context(kContentScanned | kContentIPAddress), std::move(ids),
                                    std::move(connection));
    auto reports = std::make_shared<TreeReports>(table_, tree_);
    rescan.Run(reports);
    EXPECT_EQ(reports->finished, 1);
    return rescan.Reached();
  }
};

TEST_F(RescanRedMachinesTest, MachinesThatAnswerTurnReachableTheOthersStayRed) {
  const std::int32_t xp01 = Add(Red("XP01"));
  const std::int32_t offline = Add(Red("OFFLINE01"));
  const std::int32_t locked = Add(Red("LOCKED01"));
  EXPECT_EQ(Rescan({offline, xp01, locked}, {}), (std::vector<std::int32_t>{xp01}));
  EXPECT_FALSE(Record("XP01").IsRed());
  EXPECT_EQ(Record("XP01").ipAddress, "10.20.0.11");
  EXPECT_EQ(Record("XP01").description, "kept");  // no description was asked for
  EXPECT_TRUE(Record("OFFLINE01").IsRed());
  EXPECT_EQ(Record("OFFLINE01").description, "kept");
  EXPECT_TRUE(Record("LOCKED01").IsRed());
  EXPECT_EQ(tree_.Node(tree_.MachineNode(xp01)).image, kImageMachine);
  EXPECT_EQ(tree_.Node(tree_.MachineNode(offline)).image, kImageRedMachine);
}

TEST_F(RescanRedMachinesTest, TypedCredentialsReachALockedMachineAndTheirSessionEnds) {
  const std::int32_t locked = Add(Red("LOCKED01"));
  EXPECT_EQ(Rescan({locked}, {true, "LOCKED01\\Administrator", "L0cal!"}),
            (std::vector<std::int32_t>{locked}));
  EXPECT_FALSE(Record("LOCKED01").IsRed());
  EXPECT_EQ(Record("LOCKED01").ipAddress, "10.20.0.15");
  // The typed session does not outlive the refresh.
  EXPECT_FALSE(adminlib::CanConnectRemoteRegistry(*platform_, "LOCKED01"));

  // A logon that fails, on a machine the current user cannot manage: skipped, left as it was.
  const std::int32_t again = Add(Red("LOCKED01"));
  EXPECT_TRUE(Rescan({again}, {true, "LOCKED01\\Administrator", "wrong"}).empty());
  {
    const auto guard = table_.Guard();
    EXPECT_EQ(table_.Find(again)->flags, kContentManualEntry);
    EXPECT_EQ(table_.Find(again)->description, "kept");
  }
}

TEST_F(RescanRedMachinesTest, TheLoggedOnUserMessage) {
  const std::string message = LoggedOnUserMessage(*platform_, "XP01");
  EXPECT_EQ(message.rfind(" User: jsmith\r\n Domain: CORP\r\n SID: S-1-5-21-", 0), 0u) << message;
  EXPECT_EQ(LoggedOnUserMessage(*platform_, "OFFLINE01"), kNoLoggedOnUserText);
}

}  // namespace
}  // namespace lw::discovery::test
