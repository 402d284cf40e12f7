#include "platform/posix/DosMask.h"

#include <gtest/gtest.h>

namespace lw::platform::posix {
namespace {

TEST(DosMaskTest, MatchesAsFindFirstFileDoes) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "readme", true},
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      {"*.txt", "NOTES.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "a.b.txt", true},
      {"*.", "readme", true},
      {"*.", "a.txt", false},
      {"a.*", "a", true},
      {"a.*", "ab", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"a?.txt", "a.txt", true},
      {"a??", "a", true},
      {"a?c", "ac", false},
      {"?", ".", false},
      {"*", "..", true},
      {"Lnk~1.*", "LNK~1.TMP", true},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"*a*b", "xxaYYb", true},
      {"*.t?t", "x.tXt", true},
      {"*.t?t", "x.tt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesDosMask(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
  }
}

}  // namespace
}  // namespace lw::platform::posix
