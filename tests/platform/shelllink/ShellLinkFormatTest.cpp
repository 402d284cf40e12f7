#include "platform/shelllink/ShellLinkFormat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/shelllink/LinkFileReading.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::shelllink {
namespace {

using test::U32At;

std::vector<std::uint8_t> Encode(const ShellLinkFields& fields, const LinkTargetInfo& target = {}) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(EncodeShellLink(fields, target, &bytes), kErrorSuccess);
  return bytes;
}

std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::vector<std::uint8_t> Utf16(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// The published sample link to C:\test\a.txt, without the parts we do not write (its item ID
// list and tracker block, and their flags): header, LinkInfo and string data must match it.
TEST(ShellLinkFormat, MatchesThePublishedSampleLessItsIdList) {
  ShellLinkFields fields;
  fields.targetPath = "C:\\test\\a.txt";
  fields.relativePath = ".\\a.txt";
  fields.workingDirectory = "C:\\test";
  LinkTargetInfo target;
  target.known = true;
  target.attributes = 0x20;
  target.creationTime = target.accessTime = target.writeTime = 0x01C91515F2EEE9D0;
  target.driveSerialNumber = 0x307A8A81;

  std::vector<std::uint8_t> expected =
      Hex("4C 00 00 00 01 14 02 00 00 00 00 00 C0 00 00 00 00 00 00 46 9A 00 00 00 20 00 00 00 "
          "D0 E9 EE F2 15 15 C9 01 D0 E9 EE F2 15 15 C9 01 D0 E9 EE F2 15 15 C9 01 00 00 00 00 "
          "00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
          // LinkInfo
          "3C 00 00 00 1C 00 00 00 01 00 00 00 1C 00 00 00 2D 00 00 00 00 00 00 00 3B 00 00 00 "
          "11 00 00 00 03 00 00 00 81 8A 7A 30 10 00 00 00 00 "
          "43 3A 5C 74 65 73 74 5C 61 2E 74 78 74 00 00 "
          // relative path, working directory
          "07 00 2E 00 5C 00 61 00 2E 00 74 00 78 00 74 00 "
          "07 00 43 00 3A 00 5C 00 74 00 65 00 73 00 74 00 "
          // terminal block
          "00 00 00 00 ");
  EXPECT_EQ(Encode(fields, target), expected);
}

// LinkFlags bits: 0x02 LinkInfo, 0x04 Name, 0x08 RelativePath, 0x10 WorkingDir, 0x20 Arguments,
// 0x40 IconLocation, 0x80 IsUnicode, 0x200 ExpString, 0x4000 ExpIcon.
struct LinkCase {
  const char* name;
  ShellLinkFields fields;
  std::uint32_t flags;
  std::uint32_t storedShowCommand;
  std::uint32_t linkInfoHeaderSize;                        // 0: no LinkInfo
  std::vector<std::pair<std::string, std::string>> shown;  // what lnkinfo must print
};

// gtest names a case by its name rather than by its bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLongArguments = "/data=" + std::string(5000, 'a') + " /end";

std::vector<LinkCase> LinkCases() {
  return {
      {"LocalDriveAllFields",
       {"C:\\WINDOWS\\notepad.exe", "/p readme.txt", "C:\\WINDOWS\\", "Notepad",
        "C:\\WINDOWS\\notepad.exe", 0, 1, 0, ""},
       0xF6,
       1,
       0x1C,
       {{"Local path", "C:\\WINDOWS\\notepad.exe"},
        {"Command line arguments", "/p readme.txt"},
        {"Working directory", "C:\\WINDOWS\\"},
        {"Description", "Notepad"},
        {"Icon location", "C:\\WINDOWS\\notepad.exe"}}},
      {"UncTargetMaximizedIconIndex5",
       {"\\\\SERVER\\share\\dir\\file.exe", "", "", "", "\\\\SERVER\\share\\dir\\file.exe", 5, 3, 0,
        ""},
       0xC2,
       3,
       0x1C,
       {{"Network path", "\\\\SERVER\\share\\dir\\file.exe"},
        {"Icon location", "\\\\SERVER\\share\\dir\\file.exe"}}},
      {"WindirTargetMinimizedControlAltKey",
       {"%windir%\\notepad.exe", "", "%windir%\\", "", "%windir%\\notepad.exe", 0, 2, 0x0641, ""},
       0x42D0,
       7,
       0,
       {{"Environment variables location", "%windir%\\notepad.exe"},
        {"Working directory", "%windir%\\"},
        {"Icon location", "%windir%\\notepad.exe"}}},
      {"ProgramFilesTargetMinNoActive",
       {"%ProgramFiles%\\App\\app.exe", "-q", "", "", "", 0, 7, 0, ""},
       0x2A0,
       7,
       0,
       {{"Environment variables location", "%ProgramFiles%\\App\\app.exe"},
        {"Command line arguments", "-q"}}},
      {"IconWithVariablesOnDriveTarget",
       {"C:\\Program Files\\App\\app.exe", "", "", "", "%SystemRoot%\\system32\\shell32.dll", 5, 1,
        0, ""},
       0x40C2,
       1,
       0x1C,
       {{"Local path", "C:\\Program Files\\App\\app.exe"},
        {"Icon location", "%SystemRoot%\\system32\\shell32.dll"}}},
      {"Windows1252Names",
       {"C:\\Programme\\Bücher\\Café.exe", "", "C:\\Programme\\Bücher\\", "Übersicht €", "", 0, 1,
        0, ""},
       0x96,
       1,
       0x24,
       {{"Local path", "C:\\Programme\\Bücher\\Café.exe"},
        {"Working directory", "C:\\Programme\\Bücher\\"},
        {"Description", "Übersicht €"}}},
      {"NamesBeyondWindows1252",
       {"C:\\Данные\\編集.exe", "--title=日本", "", "Редактор", "", 0, 1, 0, ""},
       0xA6,
       1,
       0x24,
       {{"Local path", "C:\\Данные\\編集.exe"},
        {"Command line arguments", "--title=日本"},
        {"Description", "Редактор"}}},
      {"UncShareBeyondWindows1252",
       {"\\\\SERVER\\Общий\\Папка\\app.exe", "", "", "", "", 0, 1, 0, ""},
       0x82,
       1,
       0x24,
       {{"Network path", "\\\\SERVER\\Общий\\Папка\\app.exe"}}},
      {"OnlyATargetUnknownShowCommand",
       {"C:\\app.exe", "", "", "", "", 0, 5, 0, ""},
       0x82,
       1,
       0x1C,
       {{"Local path", "C:\\app.exe"}}},
      {"LongArgumentsAndRelativePath",
       {"D:\\Tools\\run.exe", kLongArguments, "", "", "", 0, 1, 0x0674, ".\\run.exe"},
       0xAA,
       1,
       0x1C,
       {{"Local path", "D:\\Tools\\run.exe"},
        {"Command line arguments", kLongArguments},
        {"Relative path", ".\\run.exe"}}},
  };
}

class ShellLinkCases : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ShellLinkCases, HeaderAndLnkinfoShowTheFields) {
  const LinkCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = Encode(c.fields);
  ASSERT_GE(bytes.size(), test::kHeaderEnd + 4);

  EXPECT_EQ(U32At(bytes, test::kFlagsAt), c.flags);
  EXPECT_EQ(U32At(bytes, test::kShowCommandAt), c.storedShowCommand);
  EXPECT_EQ(U32At(bytes, test::kIconIndexAt), static_cast<std::uint32_t>(c.fields.iconIndex));
  EXPECT_EQ(U32At(bytes, test::kHotKeyAt) & 0xFFFF, c.fields.hotKey);
  EXPECT_EQ(U32At(bytes, test::kAttributesAt), 0x80u);  // FILE_ATTRIBUTE_NORMAL: not looked at
  for (std::size_t at = test::kCreationTimeAt; at < test::kIconIndexAt; at += 4) {
    EXPECT_EQ(U32At(bytes, at), 0u) << "times and size of an unknown target, offset " << at;
  }
  if (c.linkInfoHeaderSize != 0) {
    EXPECT_EQ(U32At(bytes, test::kHeaderEnd + 4), c.linkInfoHeaderSize);
  }
  EXPECT_EQ(U32At(bytes, bytes.size() - 4), 0u);  // terminal block

  lw::test::TempDir temp;
  const auto file = temp.path() / "link.lnk";
  lw::test::WriteBytes(file, bytes);
  const test::LnkInfo info = test::RunLnkInfo(file);
  ASSERT_EQ(info.exitCode, 0) << info.output;
  std::map<std::string, std::string> expected(c.shown.begin(), c.shown.end());
  for (const char* label :
       {"Local path", "Network path", "Environment variables location", "Working directory",
        "Command line arguments", "Icon location", "Description", "Relative path"}) {
    const auto found = info.values.find(label);
    if (expected.count(label)) {
      ASSERT_NE(found, info.values.end()) << label << " missing:\n" << info.output;
      EXPECT_EQ(found->second, expected[label]) << label;
    } else {
      EXPECT_EQ(found, info.values.end()) << label << " should be absent:\n" << info.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ShellLinkCases, ::testing::ValuesIn(LinkCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The environment block sits after the string data: its size and signature, then the path in
// Windows-1252 and in UTF-16, each zero-filled to MAX_PATH characters; the icon block likewise.
TEST(ShellLinkFormat, EnvironmentBlocksHoldBothTextForms) {
  ShellLinkFields fields;
  fields.targetPath = "%ProgramFiles%\\Bücher\\app.exe";
  fields.iconLocation = "%SystemRoot%\\Øl.dll";
  const std::vector<std::uint8_t> bytes = Encode(fields);

  const std::size_t strings = 2 + 2 * 19;  // the icon location's StringData
  const std::size_t targetBlock = test::kHeaderEnd + strings;
  ASSERT_EQ(bytes.size(), targetBlock + 2 * 0x314 + 4);
  const std::size_t iconBlock = targetBlock + 0x314;
  const std::vector<std::pair<std::size_t, std::pair<std::uint32_t, std::string>>> blocks = {
      {targetBlock, {0xA0000001, fields.targetPath}},
      {iconBlock, {0xA0000007, fields.iconLocation}}};
  const std::vector<std::vector<std::uint8_t>> ansi = {
      Hex("25 50 72 6F 67 72 61 6D 46 69 6C 65 73 25 5C 42 FC 63 68 65 72 5C 61 70 70 2E 65 78 "
          "65 "),
      Hex("25 53 79 73 74 65 6D 52 6F 6F 74 25 5C D8 6C 2E 64 6C 6C ")};
  const std::vector<std::vector<std::uint8_t>> unicode = {Utf16(u"%ProgramFiles%\\Bücher\\app.exe"),
                                                          Utf16(u"%SystemRoot%\\Øl.dll")};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t at = blocks[i].first;
    EXPECT_EQ(U32At(bytes, at), 0x314u);
    EXPECT_EQ(U32At(bytes, at + 4), blocks[i].second.first);
    std::vector<std::uint8_t> ansiField(bytes.begin() + at + 8, bytes.begin() + at + 8 + 260);
    std::vector<std::uint8_t> expectedAnsi = ansi[i];
    expectedAnsi.resize(260, 0);
    EXPECT_EQ(ansiField, expectedAnsi);
    std::vector<std::uint8_t> unicodeField(bytes.begin() + at + 268, bytes.begin() + at + 788);
    std::vector<std::uint8_t> expectedUnicode = unicode[i];
    expectedUnicode.resize(520, 0);
    EXPECT_EQ(unicodeField, expectedUnicode);
  }
}

TEST(ShellLinkFormat, RefusesWhatTheFormatCannotHold) {
  struct Refusal {
    const char* what;
    ShellLinkFields fields;
    WinError error;
  };
  const std::string longName(250, 'x');
  const std::vector<Refusal> refusals = {
      {"environment path of 260 characters",
       {"%windir%\\" + longName + "x", "", "", "", "", 0, 1, 0, ""},
       kErrorFilenameExcedRange},
      {"icon path with variables of 260 characters",
       {"C:\\a.exe", "", "", "", "%windir%\\" + longName + "x", 0, 1, 0, ""},
       kErrorFilenameExcedRange},
      {"arguments of 65536 characters",
       {"C:\\a.exe", std::string(65536, 'a'), "", "", "", 0, 1, 0, ""},
       kErrorInvalidParameter},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::uint8_t> bytes = {1};
    EXPECT_EQ(EncodeShellLink(r.fields, {}, &bytes), r.error) << r.what;
    EXPECT_TRUE(bytes.empty()) << r.what;
  }
  // The longest that fits: 259 characters, and 65535.
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(EncodeShellLink({"%windir%\\" + longName, "", "", "", "", 0, 1, 0, ""}, {}, &bytes),
            kErrorSuccess);
  EXPECT_EQ(
      EncodeShellLink({"C:\\a.exe", std::string(65535, 'a'), "", "", "", 0, 1, 0, ""}, {}, &bytes),
      kErrorSuccess);
}

}  // namespace
}  // namespace lw::platform::shelllink
