/*
 * Exercises the list-view file format through SaveListViewFile and LoadListViewFile: a
 * three-letter "LVF" tag, a 16-bit item count, then for each item a 16-bit sub-item count, a
 * 32-bit number and length-prefixed texts. The tests pin the exact bytes and the round trip of
 * empty and maximal texts. They also check how a load recovers from a file cut at any byte and
 * which headers are refused with which status and message. Finally, a save too big for the 16-bit
 * fields must throw without touching the file already there.
 */
#include "app/results/ListViewFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace lw::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares file contents as raw bytes, so the zero bytes inside the expected strings count.
Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The third item has an empty caption, a negative number and no sub-items, the edge value of each
// field.
const std::vector<ListItem> kThreeItems = {
    {"LAB", 0, {"PC-01", "Create Shortcut - Finished"}},
    {"WORKGROUP", 1, {"PC-02", "Cannot Ping Machine under 3000ms"}},
    {"", -1, {}},
};

TEST(ListViewFile, LayoutIsByteExact) {
  lw::test::TempDir dir;
  const auto file = dir.path() / "small.dat";
  // U+00E9 and U+20AC are in Windows-1252 (0xE9, 0x80); U+0416 is not and becomes '?'.
  SaveListViewFile(file, {{"DOM", 1, {"PC1", "caf\xC3\xA9 \xE2\x82\xAC\xD0\x96"}}, {"X", 0, {}}});
  // After the tag and the count 2, item one is sub-item count 2, number 1, then "DOM", "PC1" and
  // the seven-byte Windows-1252 text, each behind a little-endian 16-bit length. Item two is count
  // 0, number 0 and "X". That makes 5 + 25 + 9 = 39 bytes, and the explicit length keeps the
  // embedded zeros.
  const std::string expected(
      "LVF\x02\x00"
      "\x02\x00"
      "\x01\x00\x00\x00"
      "\x03\x00"
      "DOM"
      "\x03\x00"
      "PC1"
      "\x07\x00"
      "caf\xE9 \x80?"
      "\x00\x00"
      "\x00\x00\x00\x00"
      "\x01\x00"
      "X",
      39);
  EXPECT_EQ(lw::test::ReadBytes(file), ToBytes(expected));
  // The save leaves no small.dat.tmp beside the file it wrote.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "small.dat.tmp"));

  const ListViewLoadResult loaded = LoadListViewFile(file);
  ASSERT_EQ(loaded.status, ListViewLoadStatus::Loaded);
  EXPECT_FALSE(loaded.truncated);
  // The text comes back as UTF-8, but the character that had no Windows-1252 byte stays a question
  // mark.
  EXPECT_EQ(loaded.items, (std::vector<ListItem>{{"DOM", 1, {"PC1", "caf\xC3\xA9 \xE2\x82\xAC?"}},
                                                 {"X", 0, {}}}));
}

TEST(ListViewFile, ZeroItemsAndLongTextsRoundTrip) {
  lw::test::TempDir dir;
  const auto empty = dir.path() / "empty.dat";
  // No items give just the five header bytes with a count of zero, and that still loads as Loaded.
  SaveListViewFile(empty, {});
  EXPECT_EQ(lw::test::ReadBytes(empty), ToBytes(std::string("LVF\0\0", 5)));
  const ListViewLoadResult none = LoadListViewFile(empty);
  EXPECT_EQ(none.status, ListViewLoadStatus::Loaded);
  EXPECT_TRUE(none.items.empty());

  std::vector<ListItem> items = kThreeItems;
  items[1].subItems[1] = std::string(300, 'x');
  // The 35000-byte caption and the 65535-byte sub-item, the largest a 16-bit length holds, must
  // come back whole.
  items.push_back({std::string(70000 / 2, 'c'), 7, {std::string(65535, 's')}});
  const auto file = dir.path() / "long.dat";
  SaveListViewFile(file, items);
  const ListViewLoadResult loaded = LoadListViewFile(file);
  EXPECT_EQ(loaded.status, ListViewLoadStatus::Loaded);
  EXPECT_EQ(loaded.items, items);
}

TEST(ListViewFile, TruncatedFileKeepsTheWholeItemsBeforeTheCut) {
  lw::test::TempDir dir;
  const auto full = dir.path() / "full.dat";
  SaveListViewFile(full, kThreeItems);
  const Bytes bytes = lw::test::ReadBytes(full);
  // Item ends: 5 + (2+4+2+3 + 2+5 + 2+26) = 51, then 51 + (2+4+2+9 + 2+5 + 2+32) = 109.
  const std::size_t ends[] = {51, 109};
  const auto cut = dir.path() / "cut.dat";
  // Every length from the bare header up to one byte short of the 117-byte file loads as
  // truncated. The third item, 8 bytes, ends only at 117, so at most two items come back; for
  // example, size 60 passes the end at 51 but not 109 and gives only the LAB item.
  for (std::size_t size = 5; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    lw::test::WriteBytes(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)));
    const ListViewLoadResult loaded = LoadListViewFile(cut);
    ASSERT_EQ(loaded.status, ListViewLoadStatus::Loaded);
    EXPECT_TRUE(loaded.truncated);
    std::size_t whole = 0;
    for (const std::size_t end : ends)
      whole += size >= end ? 1 : 0;
    EXPECT_EQ(loaded.items, std::vector<ListItem>(kThreeItems.begin(),
                                                  kThreeItems.begin() + static_cast<long>(whole)));
  }
}

TEST(ListViewFile, RefusedFilesLeaveTheListAlone) {
  lw::test::TempDir dir;
  const struct {
    const char* name;
    std::string content;
    ListViewLoadStatus status;
  } cases[] = {
      {"other.dat", std::string("LVX\x01\x00", 5), ListViewLoadStatus::NotListView},
      {"short.dat", "LV", ListViewLoadStatus::NotListView},
      {"lower.dat", std::string("lvf\0\0", 5), ListViewLoadStatus::NotListView},
      {"nocount.dat", "LVF", ListViewLoadStatus::Unreadable},
      {"halfcount.dat", "LVF\x01", ListViewLoadStatus::Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.path() / c.name;
    lw::test::WriteBytes(file, ToBytes(c.content));
    const ListViewLoadResult loaded = LoadListViewFile(file);
    EXPECT_EQ(loaded.status, c.status);
    EXPECT_TRUE(loaded.items.empty());
    // Only a wrong, lower-case or too-short tag gets NotListView and a message quoting the full
    // path. A right tag whose count is missing or one byte long is Unreadable with an empty
    // message.
    EXPECT_EQ(loaded.message, c.status == ListViewLoadStatus::NotListView
                                  ? "\"" + file.string() + "\" is not a ListView file!"
                                  : "");
  }

  const ListViewLoadResult missing = LoadListViewFile(dir.path() / "gone.dat");
  EXPECT_EQ(missing.status, ListViewLoadStatus::FileMissing);
  // The missing-file message names the file without its folder, unlike the not-a-list-view
  // message. A directory in place of the file loads as Unreadable.
  EXPECT_EQ(missing.message, "File \"gone.dat\" does not exist!");
  EXPECT_EQ(LoadListViewFile(dir.path()).status, ListViewLoadStatus::Unreadable);
}

TEST(ListViewFile, WhatSixteenBitCountsCannotHoldIsRefused) {
  lw::test::TempDir dir;
  const auto file = dir.path() / "kept.dat";
  SaveListViewFile(file, kThreeItems);
  const Bytes before = lw::test::ReadBytes(file);

  // Each entry goes one past 65535 in a different 16-bit field: the item count, a caption length,
  // a sub-item length and a sub-item count.
  const std::vector<std::vector<ListItem>> tooBig = {
      std::vector<ListItem>(65536, ListItem{"D", 0, {"M"}}),
      {{std::string(65536, 'c'), 0, {}}},
      {{"D", 0, {"M", std::string(65536, 's')}}},
      {{"D", 0, std::vector<std::string>(65536, "s")}},
  };
  for (const auto& items : tooBig) {
    EXPECT_THROW(SaveListViewFile(file, items), ListViewFileError);
    // Every refused save leaves the earlier file byte for byte.
    EXPECT_EQ(lw::test::ReadBytes(file), before);
  }
  try {
    SaveListViewFile(file, tooBig[0]);
  } catch (const ListViewFileError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot save " + file.string() +
                                             ": 65536 items, a list-view file holds at most 65535");
  }
  // A length of exactly 65535 is accepted, while a path in a folder that does not exist throws the
  // same error type.
  EXPECT_NO_THROW(SaveListViewFile(file, {{std::string(65535, 'c'), 0, {}}}));
  EXPECT_THROW(SaveListViewFile(dir.path() / "no" / "folder.dat", kThreeItems), ListViewFileError);
}

}  // namespace
}  // namespace lw::app
