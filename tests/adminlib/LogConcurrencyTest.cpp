#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "adminlib/LastError.h"
#include "adminlib/ProgramLog.h"
#include "tests/adminlib/ProgramLogFixture.h"

namespace lw::adminlib::test {
namespace {

using LogConcurrencyTest = ProgramLogFixture;

// Many workers fail at once: each records errors (logged, as with FORCELOG), writes entries and
// reads the record, while other log objects of the same file (as other processes would) append
// to it. Every line must arrive whole and every text read must be one that was recorded.
TEST_F(LogConcurrencyTest, WorkersRecordAndLogAtOnceWithoutTornLinesOrTexts) {
  WithForceLog();
  ASSERT_TRUE(ForceLog());  // the trace entry opens (and empties) the file first

  constexpr int kWorkers = 6;
  constexpr int kRounds = 40;
  const std::vector<std::uint32_t> codes = {5, 53, 1722, kVktErrorMacAddressNotFound};
  std::set<std::string> recordedTexts;
  for (std::uint32_t code : codes) {
    SetLastErrorCode(code);
    recordedTexts.insert(GetLastErrorText());
  }
  for (int w = 0; w < kWorkers; ++w)
    recordedTexts.insert("Worker " + std::to_string(w) + " failed");

  std::vector<std::thread> threads;
  std::atomic<int> tornTexts{0};
  for (int w = 0; w < kWorkers; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRounds; ++i) {
        SetLastErrorCode(codes[static_cast<std::size_t>(i) % codes.size()]);
        SetLastErrorFmt("Worker %d failed", {w});
        LogTraceFmt("Worker %d round %d", {w, i});
        if (recordedTexts.count(GetLastErrorText()) == 0) ++tornTexts;
      }
    });
  }
  constexpr int kOtherWriters = 3;
  for (int w = 0; w < kOtherWriters; ++w) {
    threads.emplace_back([&, w] {
      TVktLog other(platform_.files, platform_.system, LogPath().string(), TVktLog::kAppend);
      for (int i = 0; i < kRounds; ++i) {
        other.WriteLine("Info,Other object " + std::to_string(w) + "," + std::to_string(i));
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(tornTexts.load(), 0);

  const std::string text = LogText();
  const std::regex line(
      "Trace,FORCELOG=True|"
      "Error,Error,ERROR (5|53|1722|-536739831|-536739839): [^\r\n]+|"
      "Trace,Worker [0-9] round [0-9]+|"
      "Info,Other object [0-9],[0-9]+");
  std::istringstream lines(text);
  std::string entry;
  int count = 0;
  while (std::getline(lines, entry, '\n')) {
    ASSERT_TRUE(entry.ends_with('\r')) << entry;
    entry.pop_back();
    EXPECT_TRUE(std::regex_match(entry, line)) << entry;
    ++count;
  }
  EXPECT_TRUE(text.ends_with("\r\n"));
  // The trace entry, the four recorded before the workers, then 3 per worker round and the
  // other objects' lines.
  EXPECT_EQ(count, 1 + 4 + kWorkers * kRounds * 3 + kOtherWriters * kRounds);
}

}  // namespace
}  // namespace lw::adminlib::test
