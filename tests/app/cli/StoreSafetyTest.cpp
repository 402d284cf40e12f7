// The runner's own stores under concurrent and hostile use, and the files of a run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/ActionCommand.h"
#include "tests/app/cli/RunCliFixture.h"

namespace lw::app::cli::test {
namespace {

using StoreSafetyTest = RunCliTest;

// Ten runners adding at once each find their definition in the store afterwards: the load, the
// change and the save of one never interleave with another's.
TEST_F(StoreSafetyTest, ConcurrentAddsAllLand) {
  AddDemoDefinition();
  constexpr int kRunners = 10;
  std::vector<pid_t> children;
  for (int i = 0; i < kRunners; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const CliResult result = Cli({"definitions", "add", "--name", "Runner " + std::to_string(i),
                                    "--target", "C:\\x" + std::to_string(i) + ".exe"});
      ::_exit(result.code);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const CliResult listed = Cli({"definitions", "list"});
  for (int i = 0; i < kRunners; ++i)
    EXPECT_NE(listed.out.find("Runner " + std::to_string(i) + "\t"), std::string::npos)
        << listed.out;
}

// A store that does not read as one (a copy in UTF-16, garbage) is refused with a message and
// left byte for byte; before, it read as blank rows and the next save replaced it.
TEST_F(StoreSafetyTest, AStoreThatDoesNotReadCleanlyIsRefusedAndKept) {
  AddDemoDefinition();
  const fs::path store = temp_.path() / "program" / "Database" / "ShortCut_Normal.dat";
  const std::string good = lw::test::ReadText(store);
  std::string utf16 = "\xFF\xFE";
  for (const char c : good) {
    utf16 += c;
    utf16 += '\0';
  }
  const std::string garbage(3000, '\n');
  for (const std::string& damaged : {utf16, std::string("garbage\r\n") + garbage + "x\r\ny\r\n"}) {
    lw::test::WriteText(store, damaged);
    const CliResult added = Cli({"definitions", "add", "--name", "Another"});
    EXPECT_EQ(added.code, 2) << added.out;
    EXPECT_NE(added.err.find("ShortCut_Normal.dat"), std::string::npos) << added.err;
    EXPECT_EQ(lw::test::ReadText(store), damaged);
    EXPECT_EQ(Cli({"definitions", "list"}).code, 2);
  }
}

// Files whose size someone else decides are read only up to a size no real one reaches, and
// only when they are plain files: a huge or FIFO store is refused at once.
TEST_F(StoreSafetyTest, HugeOrSpecialStoresAreRefusedWithoutReadingThem) {
  AddDemoDefinition();
  const fs::path store = temp_.path() / "program" / "Database" / "ShortCut_Normal.dat";
  fs::resize_file(store, 1LL << 30);  // sparse: costs no disk
  const auto began = std::chrono::steady_clock::now();
  const CliResult huge = Cli({"definitions", "list"});
  EXPECT_EQ(huge.code, 2);
  EXPECT_NE(huge.err.find("larger than"), std::string::npos) << huge.err;
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));

  fs::remove(store);
  ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
  const CliResult fifo = Cli({"definitions", "list"});
  EXPECT_EQ(fifo.code, 2);
  EXPECT_NE(fifo.err.find("not a plain file"), std::string::npos) << fifo.err;

  fs::remove(store);
  const fs::path labJson = lab_ / "lab.json";
  fs::resize_file(labJson, 300LL << 20);
  const CliResult lab = Cli({"fetch", R"(CORP\XP01)"});
  EXPECT_EQ(lab.code, 2);
  EXPECT_NE(lab.err.find("larger than"), std::string::npos) << lab.err;
}

// A settings file that cannot be read is named in a warning; the run goes on with defaults.
TEST_F(StoreSafetyTest, AnUnreadableSettingsFileIsNamed) {
  const fs::path settings = temp_.path() / "config" / "HKCU.reg";
  fs::create_directories(settings.parent_path());
  for (const std::string& content :
       {std::string("not a registry file"), std::string(17 << 20, ';')}) {
    lw::test::WriteText(settings, content);
    const CliResult result =
        Cli({"fetch", R"(CORP\XP01)", "--failed", (temp_.path() / "failed.fcl").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("settings: " + settings.string()), std::string::npos) << result.err;
  }
}

// A link planted on the machine in place of the shortcut, or of its folder, is not followed:
// the machine fails, and the host file it names is left byte for byte.
TEST_F(StoreSafetyTest, ACreateNeverWritesThroughAPlantedLink) {
  AddDemoDefinition();
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(outside);
  lw::test::WriteText(outside / "Notepad.lnk", "precious");
  const fs::path profile = lab_ / "XP01" / "C" / "Documents and Settings" / "jsmith.CORP";
  fs::create_directories(profile / "Desktop");
  fs::create_symlink(outside / "Notepad.lnk", profile / "Desktop" / "Notepad.lnk");
  const std::vector<std::string> create = {"create",       "--definition",
                                           "Notepad Link", R"(CORP\XP01)",
                                           "--failed",     (temp_.path() / "failed.fcl").string()};
  CliResult result = Cli(create);
  EXPECT_EQ(result.code, 1) << result.out;
  EXPECT_NE(result.out.find("[failed] CORP\\XP01"), std::string::npos) << result.out;
  EXPECT_EQ(lw::test::ReadText(outside / "Notepad.lnk"), "precious");

  fs::remove_all(profile / "Desktop");
  fs::create_directory_symlink(outside, profile / "Desktop");
  result = Cli(create);
  EXPECT_EQ(result.code, 1) << result.out;
  EXPECT_EQ(lw::test::ReadText(outside / "Notepad.lnk"), "precious");
  EXPECT_EQ(Cli({"remove", "--definition", "Notepad Link", R"(CORP\XP01)", "--failed",
                 (temp_.path() / "failed.fcl").string()})
                .code,
            1);
  EXPECT_TRUE(fs::exists(outside / "Notepad.lnk"));
}

// SIGTERM and SIGHUP end a run as a second Ctrl-C does: the list names the machines not
// processed and abandoned, and the runner is gone within a second although a call still runs.
TEST_F(StoreSafetyTest, TerminationSignalsAbandonTheRunAndWriteTheList) {
  AddDemoDefinition();
  // Every file call of XP02 takes 20 s: a worker sits in one when the signal comes.
  std::string json = lw::test::ReadText(lab_ / "lab.json");
  const std::string anchor = "\"name\": \"XP02\",";
  json.replace(json.find(anchor), anchor.size(),
               anchor + R"( "faults": { "slowShareMs": 20000 },)");
  lw::test::WriteText(lab_ / "lab.json", json);
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path failed = temp_.path() / ("failed-" + std::to_string(signal) + ".fcl");
    const fs::path output = temp_.path() / "out.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ofstream out(output);
      const std::vector<std::string> args = {"linkwright-cli",
                                             "--lab",
                                             lab_.string(),
                                             "--program-dir",
                                             (temp_.path() / "program").string(),
                                             "--config-dir",
                                             (temp_.path() / "config").string(),
                                             "create",
                                             "--definition",
                                             "Notepad Link",
                                             R"(CORP\XP02)",
                                             R"(CORP\XP01)",
                                             "--failed",
                                             failed.string()};
      std::ostringstream err;
      const int code = RunCli(args, out, err);
      out.flush();
      // As the runner's main does when a worker was left in its call.
      ::_exit(WorkersLeftRunning() ? 100 + code : code);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 101);  // 1: machines not processed; a worker left in its call
    EXPECT_EQ(
        FailedRowsWithReasons(failed),
        (std::vector<std::tuple<std::string, std::string, std::string>>{
            {"XP02", "Abandoned", "CREATESHORTCUT"}, {"XP01", "Not processed", "CREATESHORTCUT"}}));
  }
}

}  // namespace
}  // namespace lw::app::cli::test
