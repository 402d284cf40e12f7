#include "platform/regfile/RegTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lw::platform::regfile {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<std::string> SubKeyNames(const RegKey& key) {
  std::vector<std::string> names;
  for (const auto& subKey : key.subKeys())
    names.push_back(subKey->name());
  return names;
}

std::vector<std::string> ValueNames(const RegKey& key) {
  std::vector<std::string> names;
  for (const auto& value : key.values())
    names.push_back(value.name);
  return names;
}

RegValue Dword(std::string name, std::uint8_t low) {
  return {std::move(name), RegType::Dword, {low, 0, 0, 0}};
}

TEST(NamesEqual, IgnoresLetterCaseOfWesternLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Software", "SOFTWARE", true},
      {"CurrentVersion", "currentversion", true},
      {"Software", "Softwar", false},
      {"a", "b", false},
      {"Startmen\xC3\xBC", "STARTMEN\xC3\x9C", true},  // ü Ü
      {"\xC3\xBF", "\xC5\xB8", true},                  // ÿ Ÿ
      {"\xC3\x97", "\xC3\xB7", false},                 // × ÷ are not a letter pair
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x82\xC3\x93"
       "D\xC5\xB9",
       true},                                          // Łódź łÓDŹ
      {"\xCE\xA9", "\xCF\x89", true},                  // Ω ω
      {"\xD0\x94\xD0\x81", "\xD0\xB4\xD1\x91", true},  // ДЁ дё
      {"M\xFC", "M\xDC", false},  // bytes that are not UTF-8 compare as they are
      {"M\xFC", "m\xFC", true},
      {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(RegKey, CreatesPathsAsWrittenAndFindsThemIgnoringCase) {
  RegKey root("HKEY_LOCAL_MACHINE");
  const auto created = root.CreatePath("SOFTWARE\\Microsoft\\Windows");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->name(), "Windows");
  const auto nt = root.CreatePath("software\\MICROSOFT\\Windows NT");
  EXPECT_EQ(root.FindPath("Software\\Microsoft\\windows nt"), nt);
  EXPECT_EQ(root.FindPath("software\\microsoft\\windows"), created);
  EXPECT_EQ(SubKeyNames(*root.FindSubKey("Software")), (std::vector<std::string>{"Microsoft"}));
  EXPECT_EQ(SubKeyNames(*root.FindPath("SOFTWARE\\Microsoft")),
            (std::vector<std::string>{"Windows", "Windows NT"}));
  EXPECT_EQ(root.FindPath("Software\\Missing\\Windows"), nullptr);
  EXPECT_EQ(root.FindPath("\\Software\\\\Microsoft\\"), root.FindPath("Software\\Microsoft"));
  EXPECT_EQ(root.FindPath(""), nullptr);
  EXPECT_EQ(root.CreatePath("\\"), nullptr);
}

TEST(RegKey, ValuesKeepOrderAndAreReplacedInPlace) {
  RegKey key("Run");
  key.SetValue(Dword("First", 1));
  key.SetValue(Dword("", 2));
  key.SetValue(Dword("Third", 3));
  key.SetValue({"FIRST", RegType::Sz, {'x', 0, 0, 0}});
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"FIRST", "", "Third"}));
  ASSERT_NE(key.FindValue("first"), nullptr);
  EXPECT_EQ(key.FindValue("first")->type, RegType::Sz);
  EXPECT_TRUE(key.DeleteValue(""));
  EXPECT_FALSE(key.DeleteValue(""));
  EXPECT_EQ(key.FindValue(""), nullptr);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"FIRST", "Third"}));
}

TEST(RegKey, DetachedKeysStayAliveAndAttachRefusesTakenNames) {
  RegKey users("HKEY_USERS");
  auto hive = std::make_shared<RegKey>("S-1-5-21-1004");
  hive->CreatePath("Software\\Microsoft");
  ASSERT_TRUE(users.AttachSubKey(hive));
  EXPECT_FALSE(users.AttachSubKey(std::make_shared<RegKey>("s-1-5-21-1004")));
  EXPECT_FALSE(users.AttachSubKey(nullptr));

  const auto held = users.FindPath("S-1-5-21-1004\\Software");
  EXPECT_EQ(users.DetachSubKey("S-1-5-21-1004"), hive);
  EXPECT_EQ(users.DetachSubKey("S-1-5-21-1004"), nullptr);
  EXPECT_TRUE(users.subKeys().empty());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->FindSubKey("microsoft")->name(), "Microsoft");  // a handle still works
}

TEST(RegKey, CloneIsDeep) {
  RegKey original("Root");
  original.CreatePath("A\\B")->SetValue(Dword("v", 1));
  const auto copy = original.Clone();
  copy->FindPath("A\\B")->SetValue(Dword("v", 2));
  copy->FindPath("A")->DetachSubKey("B");
  copy->CreatePath("C");
  EXPECT_EQ(original.FindPath("A\\B")->FindValue("v")->data[0], 1);
  EXPECT_EQ(SubKeyNames(original), (std::vector<std::string>{"A"}));
  EXPECT_EQ(SubKeyNames(*copy), (std::vector<std::string>{"A", "C"}));
}

// Large keys switch to an index; order, lookups and removals must behave as in small ones.
TEST(RegKey, ManySubKeysAndValuesKeepOrderAndLookups) {
  RegKey key("CLSID");
  std::vector<std::string> expectedKeys;
  std::vector<std::string> expectedValues;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "Entry" + std::to_string(i) + "\xC3\x84";  // Ä
    key.CreatePath(name);
    key.SetValue(Dword(name, static_cast<std::uint8_t>(i)));
    expectedKeys.push_back(name);
    expectedValues.push_back(name);
  }
  for (int i = 59; i >= 0; i -= 3) {
    const std::string name = "ENTRY" + std::to_string(i) + "\xC3\xA4";  // ä
    ASSERT_NE(key.DetachSubKey(name), nullptr) << name;
    ASSERT_TRUE(key.DeleteValue(name)) << name;
    expectedKeys.erase(expectedKeys.begin() + i);
    expectedValues.erase(expectedValues.begin() + i);
  }
  EXPECT_EQ(SubKeyNames(key), expectedKeys);
  EXPECT_EQ(ValueNames(key), expectedValues);
  for (int i = 0; i < 60; ++i) {
    const std::string name = "entry" + std::to_string(i) + "\xC3\xA4";
    const bool present = (59 - i) % 3 != 0;
    EXPECT_EQ(key.FindSubKey(name) != nullptr, present) << name;
    ASSERT_EQ(key.FindValue(name) != nullptr, present) << name;
    if (present) {
      EXPECT_EQ(key.FindValue(name)->data[0], i);
    }
  }
  // Shrinking below the index size and growing again.
  while (key.subKeys().size() > 3)
    key.DetachSubKey(key.subKeys().front()->name());
  for (int i = 0; i < 20; ++i)
    key.CreatePath("Again" + std::to_string(i));
  EXPECT_EQ(key.subKeys().size(), 23u);
  EXPECT_NE(key.FindSubKey("AGAIN19"), nullptr);
  EXPECT_EQ(key.FindSubKey(expectedKeys.back()), key.subKeys()[2]);
  const auto copy = key.Clone();
  EXPECT_EQ(copy->FindSubKey("again7")->name(), "Again7");
  EXPECT_EQ(copy->FindValue(expectedValues[5])->name, expectedValues[5]);
}

TEST(RegData, HiveFormBecomesApiFormWithTerminators) {
  struct Case {
    const char* what;
    RegType type;
    std::vector<std::uint8_t> hive;
    std::vector<std::uint8_t> api;
  };
  using B = std::vector<std::uint8_t>;
  const Case cases[] = {
      {"terminated string", RegType::Sz, {'a', 0, 'b', 0, 0, 0}, Bytes({"ab\0", 3})},
      {"string without NUL", RegType::Sz, {'a', 0, 'b', 0}, Bytes({"ab\0", 3})},
      {"empty data", RegType::ExpandSz, {}, B{0}},
      {"non-ASCII",
       RegType::ExpandSz,
       {0xFC, 0, 0xAC, 0x20, 0, 0},
       Bytes({"\xC3\xBC\xE2\x82\xAC\0", 6})},
      {"list", RegType::MultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}, Bytes({"a\0b\0\0", 5})},
      {"list without final NUL",
       RegType::MultiSz,
       {'a', 0, 0, 0, 'b', 0, 0, 0},
       Bytes({"a\0b\0\0", 5})},
      {"list without any NUL", RegType::MultiSz, {'a', 0}, Bytes({"a\0\0", 3})},
      {"empty list", RegType::MultiSz, {0, 0}, B{0}},
      {"dword", RegType::Dword, {1, 2, 3, 4}, B{1, 2, 3, 4}},
      {"binary", RegType::Binary, {0, 0xFF}, B{0, 0xFF}},
  };
  for (const auto& c : cases) {
    const RegData data = ToApiData({"v", c.type, c.hive});
    EXPECT_EQ(data.type, c.type) << c.what;
    EXPECT_EQ(data.bytes, c.api) << c.what;
  }
}

TEST(RegData, ApiFormBecomesHiveFormCharacterForCharacter) {
  const RegValue string = FromApiData("Name", {RegType::Sz, Bytes({"M\xC3\xBCller\0", 8})});
  EXPECT_EQ(string.name, "Name");
  EXPECT_EQ(string.type, RegType::Sz);
  EXPECT_EQ(string.data,
            (std::vector<std::uint8_t>{'M', 0, 0xFC, 0, 'l', 0, 'l', 0, 'e', 0, 'r', 0, 0, 0}));
  const RegValue list = FromApiData("", {RegType::MultiSz, Bytes({"a\0\0", 3})});
  EXPECT_EQ(list.data, (std::vector<std::uint8_t>{'a', 0, 0, 0, 0, 0}));
  const RegValue binary = FromApiData("b", {RegType::Binary, {0xC3, 0}});
  EXPECT_EQ(binary.data, (std::vector<std::uint8_t>{0xC3, 0}));
  // And back: the API form the caller gave is what it reads.
  EXPECT_EQ(ToApiData(string).bytes, Bytes({"M\xC3\xBCller\0", 8}));
  EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le("\xCE\xA9 \xF0\x9F\x98\x80")), "\xCE\xA9 \xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace lw::platform::regfile
