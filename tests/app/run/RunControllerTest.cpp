/*
 * Tests RunController end to end against a private copy of the fixture lab. Every view callback is
 * recorded as one text line, so the tests can check order and counts. The fixture builds the
 * platform and the controller lazily, on the first Controller() call. That lets a test queue rows
 * or slow the lab first. It shares four tables, a TaskQueue owner and the recording view with the
 * controller. Start opens workers up to the thread count at once. RunToEnd then pumps the owner
 * queue until ProcessingActive turns false. Separate tests cover refused starts, rows added
 * mid-run, and normal and hard cancels.
 */
#include "app/run/RunController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/results/RunTables.h"
#include "definitions/DemoDefinition.h"
#include "engine/credentials/AltCredentials.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

/// Every call of the view, one line each ("start|M", "reap|M", "progress|30", "label|...",
/// "multi|...", "live|...", "pane|...", "ended"), and the number of workers alive at each start.
class RecordingView : public RunView {
 public:
  // Recorded as "started|keyword". Select("start") never matches it, because Select needs the kind
  // to be followed directly by a bar.
  void RunStarted(const RunStart& start) override {
    events.push_back("started|" + std::string(start.keyword));
  }
  void StatusPane(std::string_view text) override { events.push_back("pane|" + std::string(text)); }
  void LiveResult(std::string_view, std::string_view machine, int mark,
                  std::string_view text) override {
    events.push_back("live|" + std::string(machine) + "|" + std::to_string(mark) + "|" +
                     std::string(text));
  }
  void MultiTaskingResult(std::string_view, std::string_view machine, int mark,
                          std::string_view text) override {
    events.push_back("multi|" + std::string(machine) + "|" + std::to_string(mark) + "|" +
                     std::string(text));
  }
  void VariableRow(std::string_view, std::string_view machine, std::string_view variable,
                   std::string_view) override {
    events.push_back("var|" + std::string(machine) + "|" + std::string(variable));
  }
  void Progress(int percent) override { events.push_back("progress|" + std::to_string(percent)); }
  void ProcessingLabel(std::string_view text) override {
    events.push_back("label|" + std::string(text));
  }
  // alive rises here and falls on each reap. maxAlive keeps its highest value, so a test can prove
  // the thread limit was never passed.
  void WorkerStarted(std::string_view, std::string_view machine) override {
    events.push_back("start|" + std::string(machine));
    ++alive;
    maxAlive = std::max(maxAlive, alive);
  }
  void WorkerReaped(std::string_view, std::string_view machine) override {
    events.push_back("reap|" + std::string(machine));
    --alive;
  }
  void RunEnded() override { events.push_back("ended"); }

  // An event matches when it equals kind exactly, as "ended" does, or begins with kind plus a bar.
  // rfind(prefix, 0) == 0 is a prefix test. So "var" matches "var|XP01|X", and "start" does not
  // match "started|FETCHVARIABLES".
  std::vector<std::string> Select(const std::string& kind) const {
    std::vector<std::string> selected;
    for (const std::string& event : events)
      if (event == kind || event.rfind(kind + "|", 0) == 0) selected.push_back(event);
    return selected;
  }
  bool Has(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }

  std::vector<std::string> events;
  int alive = 0;
  int maxAlive = 0;
};

/// A run over a private copy of the fixture lab, its owner thread drained by the test.
class RunControllerTest : public ::testing::Test {
 protected:
  // Copying the fixture per test keeps SlowLab's edit and any mounted hives away from the shared
  // fixture and from other tests.
  void SetUp() override { labFolder_ = lw::test::CopyFixture("lab-basic", temp_.path()); }

  /// Makes every remote call of the lab take its machine's round-trip time, scaled.
  void SlowLab(int scale) {
    std::string json = lw::test::ReadText(labFolder_ / "lab.json");
    const std::string from = "\"timeScale\": 0";
    // Needs lab.json to contain this exact text. If it is missing, find returns npos and replace
    // throws std::out_of_range. The hard-cancel test calls this before Controller(), so the
    // platform is built after the edit.
    json.replace(json.find(from), from.size(), "\"timeScale\": " + std::to_string(scale));
    lw::test::WriteText(labFolder_ / "lab.json", json);
  }

  RunController& Controller() {
    if (!controller_) {
      // Built only on the first call, so every test can edit the lab or queue rows before the
      // platform and controller exist.
      platform_ = platform::CreatePlatform(
          {labFolder_.string(), (temp_.path() / "config").string(), {"linkwright"}, std::nullopt});
      // The controller holds the tables, owner_ and view_. controller_ is declared last, so it is
      // destroyed before everything it uses.
      controller_ = std::make_unique<RunController>(
          *platform_, RunTables{queue_, status_, failed_, credentials_}, owner_, view_);
    }
    return *controller_;
  }

  // Rows are appended as given, duplicates included, all under the same provider and domain.
  void Queue(const std::vector<std::string>& machines) {
    for (const std::string& machine : machines)
      AppendQueueRow(queue_, "Microsoft Windows Network", "CORP", machine);
  }

  static RunRequest Fetch(int threads) {
    RunRequest request;
    request.keyword = "FETCHVARIABLES";
    request.settings.multiThreads = threads;
    // Live results are asked for only with one thread, the same rule the settings code applies.
    request.settings.liveResults = threads == 1;
    return request;
  }

  static RunRequest CreateNotepad(int threads) {
    RunRequest request;
    request.keyword = "CREATESHORTCUT";
    request.shortcutName = "Notepad Link";
    request.specialFolder = "rsfDeskTop";
    request.definition = definitions::DemoNormalDefinitionRecord();
    request.settings.multiThreads = threads;
    request.settings.liveResults = false;
    return request;
  }

  void RunToEnd() {
    // Runs the owner's posted tasks on the test thread until the controller reports no active run.
    // The reaps, replacements, progress and end of a run are expected to arrive while this pumps.
    owner_.RunUntil([this] { return !Controller().ProcessingActive(); });
  }

  lw::test::TempDir temp_;
  std::filesystem::path labFolder_;
  std::shared_ptr<platform::Platform> platform_;
  tables::Table queue_{MachineQueueFields()};
  tables::Table status_{StatusQueueFields()};
  tables::Table failed_{FailedComputersFields()};
  tables::Table credentials_{engine::AltCredentialFields()};
  TaskQueue owner_;
  RecordingView view_;
  std::unique_ptr<RunController> controller_;
};

// Four machines appear twice. OFFLINE01 is last and is the machine the first test expects to fail
// and to report no variables.
const std::vector<std::string> kTenMachines = {"XP01", "W2K01", "XP02", "NT4SRV", "VISTA01",
                                               "XP01", "W2K01", "XP02", "NT4SRV", "OFFLINE01"};

TEST_F(RunControllerTest, TenMachinesWithThreeThreadsKeepThreeAliveUntilTheQueueRunsOut) {
  Queue(kTenMachines);
  ASSERT_TRUE(Controller().Start(Fetch(3)));
  // No pumping has happened yet, so the first three queue rows must already have been started
  // inside Start.
  EXPECT_EQ(Controller().RunningWorkers(), 3u);
  EXPECT_EQ(view_.Select("start"),
            (std::vector<std::string>{"start|XP01", "start|W2K01", "start|XP02"}));
  RunToEnd();

  std::vector<std::string> started;
  for (const std::string& event : view_.Select("start"))
    started.push_back(event.substr(6));
  EXPECT_EQ(started, kTenMachines) << "one worker per row, in queue order";
  EXPECT_EQ(view_.maxAlive, 3);
  // Each reaped worker is replaced at once while rows remain.
  int starts = 0;
  // starts counts the workers started so far. While fewer than ten have started, each reap must be
  // followed at once by a start. For example, the reap after the third start must be followed by
  // the fourth. After the tenth start no rows remain, so reaps have no follower.
  for (std::size_t i = 0; i < view_.events.size(); ++i) {
    if (view_.events[i].rfind("start|", 0) == 0) ++starts;
    if (view_.events[i].rfind("reap|", 0) == 0 && starts < 10) {
      ASSERT_LT(i + 1, view_.events.size());
      EXPECT_EQ(view_.events[i + 1].rfind("start|", 0), 0u) << "no replacement after " << i;
    }
  }
  // With ten rows, 30 and 100 are the percentages at three and at ten of ten.
  EXPECT_TRUE(view_.Has("progress|30"));
  EXPECT_TRUE(view_.Has("progress|100"));
  EXPECT_EQ(view_.Select("ended").size(), 1u);
  EXPECT_EQ(view_.Select("multi").size(), 10u);
  // Nine reachable machines times 44 rows gives 396 variable events.
  EXPECT_EQ(view_.Select("var").size(), 9u * 44u) << "all but OFFLINE01 report 44 rows";
  const auto labels = view_.Select("label");
  ASSERT_GE(labels.size(), 2u);
  // The second-to-last label is compared on 30 characters: six for "label|" plus 24 for the
  // "Successfull Processing: " prefix.
  EXPECT_EQ(labels[labels.size() - 2].substr(0, 30), "label|Successfull Processing: ");
  EXPECT_NE(labels[labels.size() - 2].find(" - 10 of 10"), std::string::npos);
  // The final label is empty, clearing the text once the run is over.
  EXPECT_EQ(labels.back(), "label|");
  EXPECT_EQ(failed_.RecordCount(), 1u);
  EXPECT_FALSE(Controller().ProcessingActive());
  // VISTA01's 82-character hive notice is stored cut to the Status field's 80 characters.
  std::vector<std::string> statuses;
  // Collects every stored Status text, so the truncated VISTA01 notice can be searched for below.
  for (std::size_t row = 0; row < status_.RecordCount(); ++row)
    statuses.push_back(status_.TextAt(row, kStatusField));
  EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                      "No Interactive Logon - Loading last logged in user registry hive before "
                      "processi"),
            statuses.end());
}

// With more threads than rows, only one worker per row is started.
TEST_F(RunControllerTest, TwoMachinesWithFiveThreadsStartTwoWorkers) {
  Queue({"XP01", "W2K01"});
  ASSERT_TRUE(Controller().Start(Fetch(5)));
  EXPECT_EQ(Controller().RunningWorkers(), 2u);
  RunToEnd();
  EXPECT_EQ(view_.Select("start").size(), 2u);
  EXPECT_EQ(view_.Select("ended").size(), 1u);
}

// The queue is empty here, so the refusal is for having no machines. The unknown keyword below is
// tried with one row queued, so only the action is at fault.
TEST_F(RunControllerTest, ARunStartsOnlyWithMachinesAndAnAction) {
  EXPECT_FALSE(Controller().Start(Fetch(1))) << "empty queue";
  Queue({"XP01"});
  RunRequest unknown = Fetch(1);
  unknown.keyword = "FORMATDISKS";
  EXPECT_FALSE(Controller().Start(unknown));
  ASSERT_TRUE(Controller().Start(Fetch(1)));
  EXPECT_FALSE(Controller().Start(Fetch(1))) << "a run is active";
  RunToEnd();
}

// XP02 is queued after Start, while one worker holds XP01. It is still started third, because
// replacements take rows from the queue as it stands at that moment.
TEST_F(RunControllerTest, ARowQueuedDuringARunIsProcessed) {
  Queue({"XP01", "W2K01"});
  ASSERT_TRUE(Controller().Start(Fetch(1)));
  Queue({"XP02"});
  RunToEnd();
  EXPECT_EQ(view_.Select("start"),
            (std::vector<std::string>{"start|XP01", "start|W2K01", "start|XP02"}));
}

// Cancelling right after Start leaves the three workers already running. They finish their
// machines and no fourth is started, so the final label reads 3 of 10.
TEST_F(RunControllerTest, NormalCancelLetsTheRunningWorkersFinishAndStartsNoOther) {
  Queue(kTenMachines);
  ASSERT_TRUE(Controller().Start(Fetch(3)));
  Controller().Cancel(CancelMode::Normal);
  RunToEnd();
  EXPECT_EQ(view_.Select("start").size(), 3u);
  EXPECT_EQ(view_.Select("multi").size(), 3u) << "each finished its machine";
  const auto labels = view_.Select("label");
  ASSERT_GE(labels.size(), 2u);
  EXPECT_NE(labels[labels.size() - 2].find(" - 3 of 10"), std::string::npos);
  EXPECT_EQ(view_.Select("ended").size(), 1u);
}

TEST_F(RunControllerTest, HardCancelReportsEachWorkerDoneOnceAndLeavesNoHiveMounted) {
  // Slowing every remote call leaves time to cancel while VISTA01's worker holds a loaded hive.
  SlowLab(2);
  Queue({"VISTA01", "XP01", "W2K01", "XP02"});
  ASSERT_TRUE(Controller().Start(CreateNotepad(3)));

  // Wait until VISTA01's worker has mounted its last user's hive.
  const auto mounted = [this] {
    // Polls the lab's hive list for VISTA01 every 5 ms, for up to 20 seconds, until a name with
    // the checked prefix appears.
    for (const std::string& hive : platform_->lab->UserHives("VISTA01"))
      if (hive.rfind("S-1-5-21-", 0) == 0) return true;
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!mounted() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(mounted());

  // A hard cancel ends the run without pumping the owner queue. The workers were started as
  // VISTA01, XP01, W2K01 and are reaped in the reverse order. XP02 was never started.
  Controller().Cancel(CancelMode::Hard);
  EXPECT_FALSE(Controller().ProcessingActive()) << "the run ends at once";
  EXPECT_EQ(view_.Select("reap"),
            (std::vector<std::string>{"reap|W2K01", "reap|XP01", "reap|VISTA01"}));
  // The event count is taken here so that any later report from the abandoned workers would show
  // up as growth.
  const std::size_t eventsAtCancel = view_.events.size();

  // Waits for the abandoned threads to stop, then runs whatever they posted. Those tasks must add
  // no event after the end.
  Controller().WaitForAbandonedWorkers();
  owner_.RunPending();
  EXPECT_EQ(view_.events.size(), eventsAtCancel) << "nothing reported after the done";
  EXPECT_EQ(Controller().AbandonedWorkers(), 0u);
  EXPECT_FALSE(mounted()) << "the abandoned worker unloaded the hive itself";
}

}  // namespace
}  // namespace lw::app
