#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tables/Table.h"

namespace lw::tables {
namespace {

// A loader thread appends under the lock while another thread reads under it: run under the
// thread sanitizer, this shows the lock covers records, cursor and counters alike.
TEST(TableLock, LoaderAndReaderShareTheTableUnderTheLock) {
  Table table({{"ID", FieldType::AutoInc}, {"Name", FieldType::String, 15}});
  constexpr int kRecords = 2000;
  std::atomic<bool> loaded{false};

  std::thread loader([&] {
    for (int i = 0; i < kRecords; ++i) {
      auto guard = table.Guard();
      table.Append();
      table.FieldByName("Name").SetAsString("PC" + std::to_string(i));
    }
    loaded = true;
  });

  std::size_t lastCount = 0;
  bool ordered = true;
  while (!loaded || lastCount < kRecords) {
    table.Lock();
    const std::size_t count = table.RecordCount();
    ordered = ordered && count >= lastCount;
    lastCount = count;
    if (count > 0) {
      table.Last();
      ordered = ordered && table.FieldByName("ID").AsInteger() == static_cast<int>(count);
      ordered = ordered && table.Locate("Name", {"PC" + std::to_string(count / 2)});
    }
    table.Unlock();
    std::this_thread::yield();
  }
  loader.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(table.RecordCount(), static_cast<std::size_t>(kRecords));
}

}  // namespace
}  // namespace lw::tables
