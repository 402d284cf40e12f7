#include "adminlib/AdminPaths.h"

#include <gtest/gtest.h>

#include <set>

namespace lw::adminlib::test {
namespace {

TEST(LocalPathToAdminShareTest, DriveLetterBecomesTheShareOfTheMachineInCapitals) {
  struct Case {
    const char* machine;
    const char* local;
    bool ok;
    const char* share;
  };
  const Case cases[] = {
      {"xp01", "c:\\Documents and Settings\\jsmith", true,
       "\\\\XP01\\c$\\Documents and Settings\\jsmith"},
      {"\\\\Vista01", "D:\\Data\\a:b", true, "\\\\VISTA01\\D$\\Data\\a:b"},
      {"xp01", "c:", true, "\\\\XP01\\c$"},
      {"xp01", "\\\\server\\share\\x", false, ""},
      {"xp01", "WINDOWS\\system32", false, ""},
      {"xp01", ":\\x", false, ""},
      {"xp01", "", false, ""},
      {"", "C:\\WINDOWS", false, ""},
  };
  for (const Case& c : cases) {
    std::string share = "stale";
    EXPECT_EQ(LocalPathToAdminShare(c.machine, c.local, share), c.ok) << c.local;
    EXPECT_EQ(share, c.share) << c.local;
  }
}

TEST(LastPathComponentTest, TakesThePartAfterTheLastBackslash) {
  struct Case {
    std::string path;
    bool ok;
    std::string result;
  };
  const Case cases[] = {
      {"C:\\WINDOWS", true, "WINDOWS"},
      {"C:\\WINNT\\", true, "WINNT"},
      {"\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP", true, "jsmith.CORP"},
      {"C:\\", false, "C:\\"},
      {"WINDOWS", false, "WINDOWS"},
      {"", false, ""},
      {"C:\\" + std::string(300, 'x'), true, std::string(260, 'x')},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(LastPathComponent(path), c.ok) << c.path;
    EXPECT_EQ(path, c.result) << c.path;
  }
}

TEST(FindShellVariableTest, FirstTokenOfTheTableWinsWhereverItStands) {
  struct Case {
    const char* path;
    const char* token;
    int folderId;
  };
  const Case cases[] = {
      {"%WINDIR%\\x\\%WINSYSDIR%", "%WINSYSDIR%", 37},
      {"%SystemRoot%\\system32", "%SYSTEMROOT%", 36},
      {"%ProgramFiles%\\Contoso Ledger", "%PROGRAMFILES%", 38},
      {"%programfilesx86%\\Contoso", "%PROGRAMFILESX86%", 42},
      {"%COMMONSTARTMENU%\\Programs", "%COMMONSTARTMENU%", 22},
      {"C:\\x\\%UserProfile%\\%Desktop%", "%DESKTOP%", 0},
  };
  for (const Case& c : cases) {
    std::string token;
    std::uint8_t folderId = 255;
    ASSERT_TRUE(FindShellVariable(c.path, token, folderId)) << c.path;
    EXPECT_EQ(token, c.token) << c.path;
    EXPECT_EQ(folderId, c.folderId) << c.path;
  }
}

TEST(FindShellVariableTest, UnknownTokensAndPlainPathsAreNotFound) {
  for (const char* path : {"%TEMP%\\x", "C:\\WINDOWS", "", "%WINDIR", "WINDIR%"}) {
    std::string token = "unchanged";
    std::uint8_t folderId = 99;
    EXPECT_FALSE(FindShellVariable(path, token, folderId)) << path;
    EXPECT_EQ(token, "unchanged");
    EXPECT_EQ(folderId, 99);
  }
}

TEST(FindShellVariableTest, EveryRowIsFoundAsItselfAndNoTokenHidesAnother) {
  ASSERT_EQ(ShellVarTable.size(), 38u);
  std::set<std::string> tokens;
  for (const TShellVarRec& row : ShellVarTable) {
    const std::string text = row.token;
    EXPECT_TRUE(text.size() > 2 && text.front() == '%' && text.back() == '%') << text;
    EXPECT_TRUE(tokens.insert(text).second) << text;
    std::string token;
    std::uint8_t folderId = 0;
    ASSERT_TRUE(FindShellVariable("\\\\PC\\C$\\" + text + "\\x", token, folderId));
    EXPECT_EQ(token, text);
    EXPECT_EQ(folderId, row.folderId) << text;
  }
  EXPECT_STREQ(ShellVarTable[0].token, "%WINSYSDIR%");
  EXPECT_STREQ(ShellVarTable[37].token, "%ADMINTOOLS%");
  EXPECT_EQ(ShellVarTable[37].folderId, 48);
}

TEST(MatchesMaskTest, WildcardsSetsAndRanges) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"readme.txt", "*.txt", true}, {"README.TXT", "*.txt", true},
      {"readme.txt", "*.TXT", true}, {"readme", "*.*", false},
      {"readme.", "*.*", true},      {"a.b.c", "*.*", true},
      {"readme", "*", true},         {"", "*", true},
      {"readme", "", false},         {"abc", "a?c", true},
      {"ac", "a?c", false},          {"abcd", "abc", false},
      {"ab", "abc", false},          {"abcabc", "*abc", true},
      {"aXbYbc", "a*b*c", true},     {"notepad.lnk", "note*.l?k", true},
      {"b.lnk", "[abc].lnk", true},  {"d.lnk", "[abc].lnk", false},
      {"m.lnk", "[a-z].lnk", true},  {"M.LNK", "[A-Z].lnk", true},
      {"5.lnk", "[a-z].lnk", false}, {"5.lnk", "[a-c0-9].lnk", true},
      {"-.lnk", "[a-].lnk", true},   {"m.lnk", "[z-a].lnk", false},
      {"d.lnk", "[!abc].lnk", true}, {"a.lnk", "[!abc].lnk", false},
      {"d.lnk", "[^abc].lnk", true}, {"A.lnk", "[^abc].lnk", false},
      {"a.lnk", "[abc.lnk", false},  {"[abc.lnk", "[abc.lnk", false},
      {"x.lnk", "[].lnk", false},    {"x.lnk", "*[]*", false},
      {"x.lnk", "[!].lnk", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
  }
}

TEST(ReplaceAllIgnoreCaseTest, ReplacesEveryOccurrenceOnce) {
  struct Case {
    const char* text;
    const char* oldText;
    const char* newText;
    const char* result;
  };
  const Case cases[] = {
      {"\\\\ADMINPC\\C$\\Documents and Settings\\admin.AdminPC\\Desktop", "adminpc", "PC17",
       "\\\\PC17\\C$\\Documents and Settings\\admin.PC17\\Desktop"},
      {"%WinDir%\\system32", "%WINDIR%", "\\\\XP01\\C$\\WINDOWS",
       "\\\\XP01\\C$\\WINDOWS\\system32"},
      {"aAa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
      {"abc", "d", "x", "abc"},
      {"", "a", "x", ""},
      {"abab", "AB", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.oldText, c.newText), c.result) << c.text;
  }
}

}  // namespace
}  // namespace lw::adminlib::test
