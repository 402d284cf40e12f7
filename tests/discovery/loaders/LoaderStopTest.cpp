/*
 * Stops each of six loader kinds while it is on its first machine, with a normal or a hard stop,
 * then checks the control, the table and the tree. SetUp fills the table with a plain scan of the
 * fixture lab, then reloads the lab so it runs in real time and resets the view.
 * StartAndStopOnFirstMachine starts the parameter's loader and cancels it from inside the status
 * callback at the first "Processing Machine" status. The owner queue then runs until the loader's
 * end is reported.
 */
#include <gtest/gtest.h>

#include <set>

#include "discovery/loaders/TFetchDataSetThread.h"
#include "discovery/loaders/TLoadDomainDataSetThread.h"
#include "discovery/loaders/TLoadViaIPRangeDataSetThread.h"
#include "discovery/loaders/TRefreshDataSetThread.h"
#include "discovery/tree/TreeBuilder.h"
#include "tests/discovery/loaders/LoaderFixture.h"

namespace lw::discovery::test {
namespace {

using Names = std::vector<std::string>;
constexpr const char* kWindowsNetwork = "Microsoft Windows Network";

enum class Kind { Network, Domain, Range, Refresh, Update, Fetch };

// Stops of every loader kind while it works on its first machine. The lab runs in real time
// here, so each machine takes a few dozen milliseconds of round trips.
class LoaderStopTest : public LoaderTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    // The known machines: CORP's from a plain scan, and one of another domain.
    Run(std::make_unique<TLoadDataSetThread>(Context()));
    // Load copies the lab into a fresh numbered folder, and switching timeScale from 0 to 1 gives
    // each machine real delays to stop within.
    Load({{"\"timeScale\": 0,", "\"timeScale\": 1,"}});
    // Drops the setup scan's statuses and end, so the tests count only the loader they stop.
    view_ = RecordingView{};
  }

  std::unique_ptr<TBaseDataSetThread> Loader() {
    const LoaderContext context = Context(kContentAllDetails);
    std::vector<std::int32_t> ids;
    {
      const auto guard = table_.Guard();
      ids = table_.Ids();
    }
    switch (GetParam()) {
      case Kind::Network:
        return std::make_unique<TLoadDataSetThread>(context);
      case Kind::Domain:
        return std::make_unique<TLoadSpecificDomainDataSetThread>(context, kWindowsNetwork, "CORP");
      case Kind::Range:
        return std::make_unique<TLoadViaIPRangeDataSetThread>(context, kWindowsNetwork, "CORP",
                                                              "10.20.0.1", "10.20.0.20", Names{});
      case Kind::Refresh:
        return std::make_unique<TRefreshDataSetThread>(context, ids, RescanMode::Refresh);
      case Kind::Update:
        return std::make_unique<TRefreshDataSetThread>(context, ids, RescanMode::Update);
      case Kind::Fetch: {
        {
          const auto guard = table_.Guard();
          // Removes the first two records so the fetch has machines to add; the tree is rebuilt
          // below so it matches the table the fetch starts from.
          table_.Delete(ids.front());  // so there is something to fetch
          table_.Delete(ids[1]);
        }
        BuildTree(table_, tree_, filter_);
        return std::make_unique<TFetchDataSetThread>(context, kWindowsNetwork, "", true, -1);
      }
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
  }

  /// "DOMAIN\MACHINE" of every record, without duplicates.
  std::set<std::string> NameSet() {
    const Names names = Machines();
    std::set<std::string> set;
    // Cuts the " [red]" suffix so a record's colour does not change its name.
    for (std::string name : names)
      set.insert(name.substr(0, name.find(' ')));
    return set;
  }

  /// Starts the loader and stops it when it reports its first machine.
  void StartAndStopOnFirstMachine(LoaderStop stop, const std::function<void()>& afterStop = {}) {
    bool stopped = false;
    view_.onStatus = [&](std::string_view text) {
      // The flag makes only the first machine status cancel, since statuses that arrive after the
      // stop call back here too.
      if (stopped || text.find("Processing Machine") == std::string_view::npos) return;
      stopped = true;
      control_->CancelThread(stop);
      if (afterStop) afterStop();
    };
    ASSERT_TRUE(control_->Start(Loader()));
    owner_.RunUntil([&] { return view_.ends > 0; });
    ASSERT_TRUE(stopped);
  }

  void ExpectTreeShowsTheTable() {
    std::size_t machineNodes = 0;
    for (const NodeId node : tree_.InDisplayOrder())
      machineNodes += IsMachineImage(tree_.Node(node).image) ? 1 : 0;
    const auto guard = table_.Guard();
    EXPECT_EQ(machineNodes, table_.Count());
  }
};

TEST_P(LoaderStopTest, ANormalStopEndsAfterTheMachineAtHandAndLosesNothing) {
  const std::set<std::string> before = NameSet();
  StartAndStopOnFirstMachine(LoaderStop::Normal);
  EXPECT_EQ(view_.ends, 1);
  EXPECT_TRUE(view_.summary.stopped);
  EXPECT_FALSE(view_.summary.abandoned);
  EXPECT_LT(view_.summary.written, 10) << "stopped between machines";
  EXPECT_FALSE(control_->IsThreadRunning());
  owner_.RunPending();
  EXPECT_EQ(view_.ends, 1);
  ExpectTreeShowsTheTable();
  // try_lock succeeds only if no thread holds the table's mutex, and the mutex is released again
  // right away.
  ASSERT_TRUE(table_.Table().Mutex().try_lock()) << "no lock is left held";
  table_.Table().Mutex().unlock();
  // Only these kinds are checked for an unchanged name set and count, because each replaces a
  // machine in one step.
  if (GetParam() == Kind::Domain || GetParam() == Kind::Refresh || GetParam() == Kind::Update) {
    EXPECT_EQ(NameSet(), before) << "each machine is replaced in one step";
    EXPECT_EQ(Machines().size(), before.size());
  }
}

TEST_P(LoaderStopTest, AHardStopEndsAtOnceAndTheLoaderWritesNothingAfterIt) {
  Names atStop;
  StartAndStopOnFirstMachine(LoaderStop::Hard, [&] { atStop = Machines(); });
  EXPECT_EQ(view_.ends, 1);
  EXPECT_TRUE(view_.summary.abandoned);
  EXPECT_FALSE(control_->IsThreadRunning());
  ExpectTreeShowsTheTable();
  // Once the abandoned thread finishes, running the pending tasks shows that its late end is
  // ignored and that the table still equals the snapshot taken at the stop.
  control_->WaitForAbandonedLoaders();  // the thread finishes its machine alone
  owner_.RunPending();
  EXPECT_EQ(view_.ends, 1) << "what the abandoned loader reports later is dropped";
  EXPECT_EQ(Machines(), atStop);
  ASSERT_TRUE(table_.Table().Mutex().try_lock()) << "no lock is left held";
  table_.Table().Mutex().unlock();
  // The control takes the next loader at once.
  view_.onStatus = {};
  Run(std::make_unique<TLoadDataSetThread>(Context()));
  EXPECT_EQ(view_.ends, 2);
}

std::string KindName(const ::testing::TestParamInfo<Kind>& kind) {
  // Indexed by the enumerator's value, so this order must match Kind's.
  static const char* const kNames[] = {"Network", "Domain", "Range", "Refresh", "Update", "Fetch"};
  return kNames[static_cast<int>(kind.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LoaderStopTest,
                         ::testing::Values(Kind::Network, Kind::Domain, Kind::Range, Kind::Refresh,
                                           Kind::Update, Kind::Fetch),
                         KindName);

}  // namespace
}  // namespace lw::discovery::test
