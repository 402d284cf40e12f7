/*
 * Test base that runs the command-line runner in-process against a private copy of the lab-basic
 * fixture, with program and configuration folders inside a per-test temporary folder. Each Cli
 * call puts fixed --lab, --program-dir and --config-dir options first and the test's arguments
 * after them, then returns the exit code and captured streams. FailedRows and
 * FailedRowsWithReasons read back a failed computers list the runner wrote. OnFirstMachineLine is
 * a stream buffer that lets a test act in the middle of a run, once the first per-machine result
 * line appears.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/cli/RunCli.h"
#include "app/results/RunTables.h"
#include "tables/Table.h"
#include "tests/support/TestSupport.h"

namespace lw::app::cli::test {

namespace fs = std::filesystem;

// Exit code and captured text of one runner call; code holds -1 until RunCli returns.
struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

/// The runner in-process on a private copy of the fixture lab, with its own program and
/// configuration folders.
class RunCliTest : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of the lab under its own temporary folder, so a test that edits
  // lab files, such as lab.json, cannot affect another.
  void SetUp() override { lab_ = lw::test::CopyFixture("lab-basic", temp_.path()); }

  // Captures standard output in a string stream so that CliResult::out gets filled.
  CliResult Cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    return Cli(args, out);
  }

  // The test's args come after the fixed options, so a test can pass a second --lab or
  // --program-dir, as the no-lab and program-folder tests do.
  CliResult Cli(const std::vector<std::string>& args, std::ostream& out) {
    std::vector<std::string> all = {"linkwright-cli",
                                    "--lab",
                                    lab_.string(),
                                    "--program-dir",
                                    (temp_.path() / "program").string(),
                                    "--config-dir",
                                    (temp_.path() / "config").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream err;
    CliResult result;
    result.code = RunCli(all, out, err);
    // out is copied into the result only when it is a std::ostringstream; with any other stream,
    // such as one over OnFirstMachineLine, result.out stays empty and the caller reads its own
    // buffer.
    if (auto* text = dynamic_cast<std::ostringstream*>(&out)) result.out = text->str();
    result.err = err.str();
    return result;
  }

  // ASSERT_EQ in a void helper returns only from the helper on failure; the calling test carries
  // on.
  void AddDemoDefinition() { ASSERT_EQ(Cli({"definitions", "add", "--demo"}).code, 0); }

  /// (machine, action) of every row of a failed computers list.
  static std::vector<std::pair<std::string, std::string>> FailedRows(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Keeps file order and drops only the reason of each row.
    for (const auto& [machine, reason, action] : FailedRowsWithReasons(file))
      rows.emplace_back(machine, action);
    return rows;
  }

  /// (machine, reason, action) of every row of a failed computers list.
  static std::vector<std::tuple<std::string, std::string, std::string>> FailedRowsWithReasons(
      const fs::path& file) {
    // Built with the failed computers fields so the machine, reason and action columns can be read
    // by row index.
    tables::Table failed(FailedComputersFields());
    failed.LoadFromFile(file, tables::LoadMode::Replace);
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    for (std::size_t row = 0; row < failed.RecordCount(); ++row)
      rows.emplace_back(failed.TextAt(row, kMachineNameField), failed.TextAt(row, kFailReasonField),
                        failed.TextAt(row, kActionField));
    return rows;
  }

  // Names a path under the test's temporary folder; nothing is created.
  fs::path Path(const std::string& name) const { return temp_.path() / name; }

  lw::test::TempDir temp_;
  fs::path lab_;
};

/// Output that calls `hook` once, when the first machine is reported finished.
class OnFirstMachineLine : public std::stringbuf {
 public:
  explicit OnFirstMachineLine(std::function<void()> hook) : hook_(std::move(hook)) {}

 protected:
  // The chunk is stored first and then the whole text so far is searched, so a marker split across
  // two writes is still found. The hook runs inside the write, before it returns, and called_
  // keeps it to one call.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::streamsize written = std::stringbuf::xsputn(text, count);
    if (!called_ &&
        (str().find("[ok]") != std::string::npos || str().find("[failed]") != std::string::npos)) {
      called_ = true;
      hook_();
    }
    return written;
  }

 private:
  std::function<void()> hook_;
  bool called_ = false;
};

}  // namespace lw::app::cli::test
