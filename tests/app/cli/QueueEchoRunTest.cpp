#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/RunCli.h"
#include "app/results/RunTables.h"
#include "platform/lab/generator/LabGenerator.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"

namespace lw::app::cli::test {
namespace {

namespace fs = std::filesystem;

struct RunOutput {
  int code = -1;
  std::string printed;
  std::string results;
  std::string failed;
  std::vector<std::string> failedRows;
};

// The lines of a text in order, and without the detailed results' own row numbers.
std::vector<std::string> SortedLines(const std::string& text, bool dropFirstField = false) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(dropFirstField ? line.substr(line.find(';') + 1) : line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Times are the only thing two runs may print differently.
std::string WithoutTimes(const std::string& text) {
  static const std::regex elapsed("Elapsed: [0-9.]+ s");
  static const std::regex seconds("\"elapsedSeconds\": *[0-9.eE+-]+");
  return std::regex_replace(std::regex_replace(text, elapsed, "Elapsed: # s"), seconds,
                            "\"elapsedSeconds\": #");
}

// One create over every machine of its own copy of the generated lab.
RunOutput CreateOnEveryMachine(const fs::path& generated, const fs::path& folder, int threads,
                               bool queueEcho, bool json) {
  const fs::path lab = folder / "lab";
  fs::create_directories(folder);
  fs::copy(generated, lab, fs::copy_options::recursive);
  const std::vector<std::string> common = {"linkwright-cli",
                                           "--lab",
                                           lab.string(),
                                           "--program-dir",
                                           (folder / "program").string(),
                                           "--config-dir",
                                           (folder / "config").string()};
  std::ostringstream ignored, ignoredErr;
  std::istringstream nothing;
  auto add = common;
  add.insert(add.end(), {"definitions", "add", "--demo"});
  EXPECT_EQ(RunCli(add, ignored, ignoredErr, false, &nothing), 0);

  auto create = common;
  create.insert(create.end(),
                {"create", "--definition", "Notepad Link", "--all-lab-machines", "--ping",
                 "--threads", std::to_string(threads), "--live", "--results",
                 (folder / "results.csv").string(), "--failed", (folder / "failed.fcl").string()});
  if (json) create.push_back("--json");
  if (!queueEcho) create.push_back("--no-queue-echo");
  std::ostringstream out, err;
  RunOutput output;
  output.code = RunCli(create, out, err, false, &nothing);
  std::string printed = WithoutTimes(out.str());
  for (std::size_t at; (at = printed.find(folder.string())) != std::string::npos;)
    printed.replace(at, folder.string().size(), "RUN");
  output.printed = printed;
  output.results = ReadFile(folder / "results.csv");
  output.failed = ReadFile(folder / "failed.fcl");
  tables::Table failed(FailedComputersFields());
  failed.LoadFromFile(folder / "failed.fcl", tables::LoadMode::Replace);
  for (std::size_t row = 0; row < failed.RecordCount(); ++row) {
    output.failedRows.push_back(
        failed.TextAt(row, kDomainNameField) + "\\" + failed.TextAt(row, kMachineNameField) + ";" +
        failed.TextAt(row, kFailReasonField) + ";" + failed.TextAt(row, kActionField));
  }
  return output;
}

struct Case {
  int threads;
  bool json;
};

class QueueEchoRun : public ::testing::TestWithParam<Case> {};

// The queue's bulk echo changes how long a run waits on machines that are off, and nothing else:
// with one worker the same lines, detailed results and failed computers byte for byte; with
// several (whose machines end in an order of their own in any two runs) the same lines and rows.
// The lab's round trips are real sleeps (scaled down), so workers meet results that are still on
// their way as well as ones that came back long before.
TEST_P(QueueEchoRun, PrintsAndSavesTheSameAsEveryWorkerPingingItself) {
  lw::test::TempDir temp;
  labgen::LabSettings settings;
  settings.machines = 36;
  settings.seed = 11;
  settings.offlineFraction = 0.25;
  settings.timeScale = 0.01;
  GenerateLab(settings, temp.path() / "generated");

  const RunOutput withEcho = CreateOnEveryMachine(temp.path() / "generated", temp.path() / "echo",
                                                  GetParam().threads, true, GetParam().json);
  const RunOutput ownEchoes = CreateOnEveryMachine(temp.path() / "generated", temp.path() / "own",
                                                   GetParam().threads, false, GetParam().json);
  EXPECT_EQ(withEcho.code, ownEchoes.code);
  if (GetParam().threads == 1) {
    // One worker: every line, row and byte in the same order.
    EXPECT_EQ(withEcho.printed, ownEchoes.printed);
    EXPECT_EQ(withEcho.results, ownEchoes.results);
    EXPECT_EQ(withEcho.failed, ownEchoes.failed);
  } else {
    // Several workers finish in an order of their own in any two runs: the same lines and rows.
    EXPECT_EQ(SortedLines(withEcho.printed), SortedLines(ownEchoes.printed));
    EXPECT_EQ(SortedLines(withEcho.results, true), SortedLines(ownEchoes.results, true));
    auto echoRows = withEcho.failedRows, ownRows = ownEchoes.failedRows;
    std::sort(echoRows.begin(), echoRows.end());
    std::sort(ownRows.begin(), ownRows.end());
    EXPECT_EQ(echoRows, ownRows);
  }
  // The lab really had machines that are off, and they failed at the ping.
  EXPECT_NE(withEcho.printed.find("Cannot Ping Machine under 3000ms"), std::string::npos)
      << withEcho.printed;
}

INSTANTIATE_TEST_SUITE_P(Workers, QueueEchoRun,
                         ::testing::Values(Case{1, false}, Case{6, false}, Case{6, true}),
                         [](const ::testing::TestParamInfo<Case>& run) {
                           return std::to_string(run.param.threads) + "Workers" +
                                  (run.param.json ? "Json" : "Text");
                         });

}  // namespace
}  // namespace lw::app::cli::test
