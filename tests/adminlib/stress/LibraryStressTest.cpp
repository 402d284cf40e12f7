// Thirty workers call the library against one lab at once, on machines of their own and on
// shared ones, as a run with the largest worker pool does. Every answer is compared with the one
// the same call gives when nothing else runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adminlib/Accounts.h"
#include "adminlib/FileOps.h"
#include "adminlib/LastError.h"
#include "adminlib/NetManagement.h"
#include "adminlib/OsFacts.h"
#include "adminlib/Profiles.h"
#include "adminlib/RemoteEnvironment.h"
#include "adminlib/Rights.h"
#include "adminlib/ServiceControl.h"
#include "tests/adminlib/services/NetworkLabFixture.h"

namespace lw::adminlib::test {
namespace {

// Thirty workers each run every task four times, so each task runs 120 times; the final counts are
// checked against that product.
constexpr int kThreads = 30;
constexpr int kRounds = 4;
// SIDs of the two users whose profile is looked up on XP01 and whose hive is loaded on VISTA01.
constexpr const char* kJsmithSid = "S-1-5-21-1111111111-2222222222-3333333333-1104";
constexpr const char* kMbrownSid = "S-1-5-21-1111111111-2222222222-3333333333-1105";

/// What the calls answer when nothing else runs.
struct Baseline {
  // Filled once by TakeBaseline before any worker starts; workers compare their own answers with
  // these values.
  std::vector<std::string> xp01Environment;
  std::string expanded;
  std::string jsmithProfile;
  std::string vistaHive;
  std::string xp01Mac;
  // Compared with a tolerance of 0.01 rather than by equality, since it is a double.
  double xp01Time = 0;
};

class LibraryStress : public NetworkLabFixture {
 protected:
  // Workers call this from many threads, so the list is guarded; the failures are reported with
  // ADD_FAILURE on the test thread once every worker has joined.
  void Fail(const std::string& what) {
    std::lock_guard lock(failuresMutex_);
    failures_.push_back(what);
  }
  // Only records the failure: the worker carries on, so one run can report several failures.
  void Check(bool ok, int thread, const std::string& what) {
    if (!ok) Fail("thread " + std::to_string(thread) + ": " + what);
  }

  Baseline TakeBaseline() {
    Baseline b;
    EXPECT_TRUE(GetRemoteEnvironment(platform_, "XP01", b.xp01Environment));
    // Expansion works in place: the string goes in holding the variable and comes out expanded.
    b.expanded = "%SystemRoot%\\system32";
    EXPECT_TRUE(ExpandRemoteEnvironment(platform_, "XP01", b.expanded));
    EXPECT_TRUE(VktGetProfileImagePath(platform_, "XP01", kJsmithSid, b.jsmithProfile));
    EXPECT_TRUE(GetUserHivePath(platform_, "VISTA01", kMbrownSid, b.vistaHive));
    EXPECT_TRUE(GetMacAddress(platform_, "XP01", b.xp01Mac, true));
    EXPECT_TRUE(GetRemoteTimeOfDay(platform_, "XP01", b.xp01Time));
    return b;
  }

  /// The tasks a worker runs; each checks its own answers.
  std::vector<std::function<void(int)>> Tasks(const Baseline& b) {
    // Nine tasks; their order matters only as the starting offset each worker uses.
    return {
        [this](int t) {
          struct Case {
            const char* machine;
            OsKind kind;
          };
          for (const Case& c :
               {Case{"XP01", OsKind::WindowsXP}, Case{"VISTA01", OsKind::WindowsVista},
                Case{"NT4SRV", OsKind::WindowsNT4}, Case{"W2K01", OsKind::Windows2000}}) {
            OsKind kind = OsKind::Unknown;
            Check(GetRemoteOSKind(platform_, c.machine, kind) && kind == c.kind, t,
                  std::string("OS kind of ") + c.machine);
          }
          // Starting from WindowsXP rather than Unknown proves that the failing call resets kind
          // to Unknown.
          OsKind kind = OsKind::WindowsXP;
          Check(!GetRemoteOSKind(platform_, "OFFLINE01", kind) && kind == OsKind::Unknown, t,
                "OS kind of OFFLINE01");
        },
        [this](int t) {
          std::string user, domain;
          Check(GetLastLoggedOnUser(platform_, "XP01", user, domain) && user == "jsmith" &&
                    domain == "CORP",
                t, "last user of XP01: " + domain + "\\" + user);
          Check(GetLastLoggedOnUser(platform_, "VISTA01", user, domain) && user == "mbrown" &&
                    domain == "CORP",
                t, "last user of VISTA01: " + domain + "\\" + user);
          Check(IsLastUserLoggedOn(platform_, "XP01"), t, "jsmith logged on to XP01");
          // A hive another worker mounted is no logon.
          Check(!IsLastUserLoggedOn(platform_, "VISTA01"), t, "nobody logged on to VISTA01");
        },
        [this, &b](int t) {
          std::vector<std::string> list;
          // Each answer must equal the baseline taken while no worker was running.
          Check(GetRemoteEnvironment(platform_, "XP01", list) && list == b.xp01Environment, t,
                "environment of XP01");
          std::string text = "%SystemRoot%\\system32";
          Check(ExpandRemoteEnvironment(platform_, "XP01", text) && text == b.expanded, t,
                "expansion on XP01: " + text);
          std::string path;
          Check(VktGetProfileImagePath(platform_, "XP01", kJsmithSid, path) &&
                    path == b.jsmithProfile,
                t, "profile of jsmith: " + path);
        },
        [this, &b](int t) {
          // Only one worker can hold the hive; the others are refused while it is mounted.
          if (LoadUserHive(platform_, "VISTA01", b.vistaHive, kMbrownSid)) {
            // The counter rises on entry and falls before the unload; two workers inside at the
            // same time would show holders of 2.
            const int holders = ++hiveHolders_;
            Check(holders == 1, t, "the hive is held " + std::to_string(holders) + " times");
            ++hiveLoads_;
            // Yielding while the hive is held widens the window in which other workers' loads must
            // be refused.
            std::this_thread::yield();
            --hiveHolders_;
            // A worker refused the load looks whether the hive is there: while it holds that key
            // open, the unload is refused (5), as on Windows. It is asked again.
            bool unloaded = false;
            // Up to 1000 attempts. Only access denied (5) is retried; any other error ends the
            // loop with unloaded still false.
            for (int attempt = 0; !unloaded && attempt < 1000; ++attempt) {
              unloaded = UnloadUserHive(platform_, "VISTA01", kMbrownSid);
              if (unloaded || platform::GetThreadLastError() != platform::kErrorAccessDenied) break;
              ++unloadRetries_;
              std::this_thread::yield();
            }
            Check(unloaded, t, "unload of the hive");
          } else {
            // Refusals are counted so that loads plus refusals can be checked to add up to 120.
            ++hiveRefusals_;
          }
        },
        [this](int t) {
          // Only the first of these starts can find XP02 stopped; every later one runs against a
          // running service and must still answer true.
          Check(StartRemoteService(platform_, "XP02", "RemoteRegistry"), t, "start on XP02");
          Check(IsServiceRunning(platform_, "XP02", "RemoteRegistry"), t, "running on XP02");
          Check(!IsServiceRunning(platform_, "XP02", "NoSuchService"), t, "no such service");
        },
        [this](int t) {
          // Another worker's cancel may drop the session between logon and connection; a worker
          // tries again as the next machine's run would.
          for (int attempt = 0;; ++attempt) {
            platform::HKey root = platform::kNoKey;
            bool usedAlternate = false;
            if (ConnectRemoteRegistryAs(platform_, "LOCKED01", root, 1, false, usedAlternate,
                                        "L0cal!", "LOCKED01\\Administrator")) {
              // Reading version 5.1 through the returned root proves that the connection reaches
              // LOCKED01's registry.
              Check(ReadsVersion(root, "5.1"), t, "registry of LOCKED01 usable");
              // Closed here so that the registry handle count is zero at the end.
              registry_->CloseKey(root);
              ++lockedConnects_;
              return;
            }
            // A failed connection must leave root at kNoKey, so there is nothing for the caller to
            // close.
            Check(root == platform::kNoKey, t, "no root after a failed connection");
            ++lockedRetries_;
            // Attempts 0 to 20 make 21 tries before giving up; only successes count toward the 120
            // checked at the end.
            if (attempt == 20) {
              Fail("thread " + std::to_string(t) + ": LOCKED01 never connected");
              return;
            }
          }
        },
        [this](int t) {
          // Even workers use VISTA01 and odd ones XP01, each in a folder named after its own
          // number, so no two workers share files; a worker removes its folder every round and
          // recreates it in the next.
          const std::string machine = t % 2 ? "XP01" : "VISTA01";
          const std::string folder = "\\\\" + machine + "\\C$\\Temp\\" + std::to_string(t);
          const std::string text = "worker " + std::to_string(t);
          Check(ForceDirectories(platform_, folder), t, "folder " + folder);
          const std::vector<std::uint8_t> bytes(text.begin(), text.end());
          // The text is written as raw bytes with no trailing NUL, so the read-back comparison is
          // exact.
          Check(platform_.files->WriteWholeFile(folder + "\\a.lnk", bytes) == 0, t, "write");
          Check(CopyOneFile(platform_, folder + "\\a.lnk", folder + "\\b.lnk", kCopyModeOverwrite),
                t, "copy");
          std::vector<std::uint8_t> read;
          Check(platform_.files->ReadWholeFile(folder + "\\b.lnk", platform::kMaxLinkFileBytes,
                                               &read) == 0 &&
                    read == bytes,
                t, "copied text");
          Check(DeleteOneFile(platform_, folder + "\\a.lnk") &&
                    DeleteOneFile(platform_, folder + "\\b.lnk"),
                t, "delete");
          // The folder must be empty by now, since both files were deleted.
          Check(RemoveEmptyFolder(platform_, folder), t, "remove " + folder);
        },
        [this, &b](int t) {
          std::string mac;
          Check(GetMacAddress(platform_, "XP01", mac, true) && mac == b.xp01Mac, t, "MAC " + mac);
          Check(!GetMacAddress(platform_, "VISTA01", mac, true), t, "no MAC to choose on VISTA01");
          double when = 0;
          Check(GetRemoteTimeOfDay(platform_, "XP01", when) && std::fabs(when - b.xp01Time) < 0.01,
                t, "time of XP01");
        },
        [this](int t) {
          Check(IsDomainMember(platform_, "XP01") && !IsDomainMember(platform_, "HOME01"), t,
                "domain membership");
          Check(HaveAdministratorRights(platform_, "XP01") &&
                    !HaveAdministratorRights(platform_, "HOME01"),
                t, "administrator rights");
          std::vector<std::string> users;
          // Only CORP\jsmith may be listed for XP01, whatever the other workers are doing there.
          Check(GetLoggedOnUsers(platform_, "XP01", users, true, "") &&
                    users == std::vector<std::string>{"CORP\\jsmith"},
                t, "logged-on users of XP01");
        },
    };
  }

  // Opens CurrentVersion under root and reads its value, closing the key before returning. The
  // value's bytes end in a NUL, and going through c_str() stops the comparison there, so '5', '.',
  // '1', 0 equals "5.1".
  bool ReadsVersion(platform::HKey root, const std::string& expected) {
    platform::HKey key = platform::kNoKey;
    if (registry_->OpenKey(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                           platform::kKeyRead, &key) != 0) {
      return false;
    }
    platform::RegData data;
    const bool read = registry_->QueryValue(key, "CurrentVersion", &data) == 0;
    registry_->CloseKey(key);
    return read && std::string(data.bytes.begin(), data.bytes.end()).c_str() == expected;
  }

  // Guards failures_, the only container that the workers write to.
  std::mutex failuresMutex_;
  std::vector<std::string> failures_;
  // The number of workers holding the hive at this moment; it must never go above 1.
  std::atomic<int> hiveHolders_{0};
  std::atomic<int> hiveLoads_{0};
  std::atomic<int> hiveRefusals_{0};
  std::atomic<int> unloadRetries_{0};
  std::atomic<int> lockedConnects_{0};
  std::atomic<int> lockedRetries_{0};
};

TEST_F(LibraryStress, ThirtyWorkersGetConsistentAnswersFromOneLab) {
  // The baseline is taken first, on one thread, so it shows the answers given with nothing else
  // running.
  const Baseline baseline = TakeBaseline();
  // XP02's RemoteRegistry starts out stopped, so a running state at the end shows that a worker's
  // start took effect.
  EXPECT_FALSE(IsServiceRunning(platform_, "XP02", "RemoteRegistry"));
  const auto tasks = Tasks(baseline);

  // Each worker waits here until all thirty are ready, so the tasks start together and one worker
  // cannot finish before the others begin.
  std::latch start(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      start.arrive_and_wait();
      // Every worker runs every task, each starting at another one, so all kinds overlap.
      for (int round = 0; round < kRounds; ++round) {
        // Worker t starts at task t mod 9: worker 10 starts at task 1, runs through task 8 and
        // then task 0.
        for (std::size_t i = 0; i < tasks.size(); ++i)
          tasks[(static_cast<std::size_t>(t) + i) % tasks.size()](t);
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();

  for (const std::string& failure : failures_)
    ADD_FAILURE() << failure;
  // At least one worker must have held the hive, and every run of the hive task either loaded it
  // or was refused: 30 times 4 is 120.
  EXPECT_GE(hiveLoads_.load(), 1);
  EXPECT_EQ(hiveLoads_.load() + hiveRefusals_.load(), kThreads * kRounds);
  // Every LOCKED01 run must end connected, whatever number of retries it took.
  EXPECT_EQ(lockedConnects_.load(), kThreads * kRounds);
  // Retry and refusal counts vary from run to run, so they are recorded as test properties rather
  // than asserted.
  RecordProperty("hiveRefusals", hiveRefusals_.load());
  RecordProperty("unloadRetries", unloadRetries_.load());
  RecordProperty("lockedRetries", lockedRetries_.load());

  // Nothing is left behind: no key handle, no service handle, no mounted hive, no file.
  EXPECT_EQ(registry_->OpenHandles(), 0u);
  EXPECT_EQ(services_->OpenHandles(), 0);
  const auto hives = lab_->UserHives("VISTA01");
  // The lab's list of hives mounted on VISTA01 must no longer contain mbrown's SID.
  EXPECT_EQ(std::count(hives.begin(), hives.end(), kMbrownSid), 0);
  EXPECT_TRUE(IsServiceRunning(platform_, "XP02", "RemoteRegistry"));
  for (const char* machine : {"XP01", "VISTA01"}) {
    std::vector<platform::FindData> entries;
    platform_.files->FindFiles(std::string("\\\\") + machine + "\\C$\\Temp\\*", &entries);
    for (const auto& entry : entries) {
      // Only entries that IsRealEntryName rejects may remain in Temp, so every worker's folder was
      // removed.
      EXPECT_TRUE(!IsRealEntryName(entry.name)) << machine << ": " << entry.name;
    }
  }
}

}  // namespace
}  // namespace lw::adminlib::test
