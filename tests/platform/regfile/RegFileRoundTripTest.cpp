#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/regfile/RegFile.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::regfile {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

Bytes Utf16(std::string_view utf8, bool terminated = true) {
  Bytes bytes = Utf8ToUtf16Le(utf8);
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// A string as the "A" functions give it: the text and its NUL.
std::string Z(std::string text) {
  return text + '\0';
}

// The value as the "A" functions give it: UTF-8 text with its terminator(s).
std::string ApiText(const RegValue* value) {
  if (!value) return "<missing>";
  const RegData data = ToApiData(*value);
  return {data.bytes.begin(), data.bytes.end()};
}

const RegValue* Value(const RegDocument& document, std::string_view key, std::string_view name) {
  const auto found = key.empty() ? document.root : document.root->FindPath(key);
  return found ? found->FindValue(name) : nullptr;
}

std::vector<std::string> ValueNames(const RegKey& key) {
  std::vector<std::string> names;
  for (const auto& value : key.values())
    names.push_back(value.name);
  return names;
}

std::vector<std::string> SubKeyNames(const RegKey& key) {
  std::vector<std::string> names;
  for (const auto& subKey : key.subKeys())
    names.push_back(subKey->name());
  return names;
}

// Same keys in the same order, same values with the same types and bytes.
void ExpectSameTree(const RegKey& expected, const RegKey& actual, const std::string& path) {
  EXPECT_EQ(expected.name(), actual.name()) << path;
  ASSERT_EQ(ValueNames(expected), ValueNames(actual)) << path;
  for (std::size_t i = 0; i < expected.values().size(); ++i) {
    EXPECT_EQ(expected.values()[i].type, actual.values()[i].type)
        << path << " value " << expected.values()[i].name;
    EXPECT_EQ(expected.values()[i].data, actual.values()[i].data)
        << path << " value " << expected.values()[i].name;
  }
  ASSERT_EQ(SubKeyNames(expected), SubKeyNames(actual)) << path;
  for (std::size_t i = 0; i < expected.subKeys().size(); ++i) {
    ExpectSameTree(*expected.subKeys()[i], *actual.subKeys()[i],
                   path + "\\" + expected.subKeys()[i]->name());
  }
}

RegDocument Reparse(const RegDocument& document) {
  return ParseRegFile(WriteRegFile(document));
}

TEST(RegFileRoundTrip, Version5Utf16FileIsReadAndReproducedByteForByte) {
  const Bytes bytes = test::ReadBytes(test::FixturePath("regfile/machine-v5-utf16.reg"));
  const RegDocument document = ParseRegFile(bytes);
  EXPECT_EQ(document.version, RegFileVersion::Version5);
  EXPECT_EQ(document.encoding, RegFileEncoding::Utf16LeBom);
  EXPECT_EQ(document.rootName, "HKEY_LOCAL_MACHINE");
  EXPECT_TRUE(document.rootSection);
  EXPECT_EQ(SubKeyNames(*document.root), (std::vector<std::string>{"SOFTWARE", "SYSTEM"}));

  const std::string windows = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  const RegValue* devicePath = Value(document, windows, "devicepath");
  ASSERT_NE(devicePath, nullptr);
  EXPECT_EQ(devicePath->type, RegType::ExpandSz);
  EXPECT_EQ(devicePath->data, Utf16("%SystemRoot%\\inf"));
  EXPECT_EQ(ApiText(Value(document, windows, "SM_AccessoriesName")), Z("Zubeh\xC3\xB6r"));

  const std::string nt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(ApiText(Value(document, nt, "RegisteredOrganization")),
            std::string("\xCE\xA9mega \xCE\xA3\xCF\x85\xCF\x83\xCF\x84\xCE\xAE\xCE\xBC\xCE\xB1\xCF"
                        "\x84\xCE\xB1 \xC2\xAB\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\xC2\xBB "
                        "\xE2\x80\x94 \xD0\x9E\xD1\x82\xD0\xB4\xD0\xB5\xD0\xBB \xF0\x9F\x98\x80") +
                std::string(1, '\0'));
  const RegValue* installDate = Value(document, nt, "InstallDate");
  ASSERT_NE(installDate, nullptr);
  EXPECT_EQ(installDate->type, RegType::Dword);
  EXPECT_EQ(installDate->data, (Bytes{0x3d, 0x2c, 0x1b, 0x4a}));
  const RegValue* installTime = Value(document, nt, "InstallTime");
  ASSERT_NE(installTime, nullptr);
  EXPECT_EQ(installTime->type, RegType::Qword);
  EXPECT_EQ(installTime->data, (Bytes{0xe6, 0xd5, 0xc4, 0xb3, 0xa2, 0xc1, 0xd9, 0x01}));
  EXPECT_EQ(Value(document, nt, "DigitalProductId")->data.size(), 164u);

  const std::string service = "SYSTEM\\CurrentControlSet\\Services\\RemoteRegistry";
  EXPECT_EQ(Value(document, service, "RequiredPrivileges")->type, RegType::MultiSz);
  EXPECT_EQ(ApiText(Value(document, service, "RequiredPrivileges")),
            std::string("SeChangeNotifyPrivilege\0SeCreateGlobalPrivilege\0"
                        "SeImpersonatePrivilege\0\0",
                        72));
  EXPECT_EQ(Value(document, service + "\\Parameters", "")->data, (Bytes{0, 0}));

  const std::string vendor = "SOFTWARE\\Vendor \"Quoted\" Tools";
  EXPECT_EQ(ApiText(Value(document, vendor, "")), Z("The \\ default \\ with \"quotes\""));
  EXPECT_EQ(ApiText(Value(document, vendor, "Path with \"quotes\" and \\backslash\\")),
            Z("a \"quoted\" \\\\server\\share value"));
  EXPECT_EQ(Value(document, vendor, "NoTerminator")->type, RegType::Sz);
  EXPECT_EQ(Value(document, vendor, "NoTerminator")->data, Utf16("abc", false));
  EXPECT_EQ(Value(document, vendor, "Big type")->type, static_cast<RegType>(0x100000));
  EXPECT_EQ(Value(document, vendor, "Empty")->data, Bytes{});
  EXPECT_EQ(Value(document, vendor, "Nothing")->type, RegType::None);
  const auto emptyKey = document.root->FindPath(vendor + "\\Empty Key");
  ASSERT_NE(emptyKey, nullptr);
  EXPECT_TRUE(emptyKey->values().empty());

  EXPECT_EQ(WriteRegFile(document), bytes);
}

TEST(RegFileRoundTrip, Regedit4Windows1252FileIsReadAndReproducedByteForByte) {
  const Bytes bytes = test::ReadBytes(test::FixturePath("regfile/user-regedit4-cp1252.reg"));
  const RegDocument document = ParseRegFile(bytes);
  EXPECT_EQ(document.version, RegFileVersion::Regedit4);
  EXPECT_EQ(document.encoding, RegFileEncoding::Windows1252);
  EXPECT_EQ(document.rootName, "HKEY_CURRENT_USER");
  EXPECT_FALSE(document.rootSection);

  EXPECT_EQ(Value(document, "Control Panel\\International", "sCurrency")->data,
            Utf16("\xE2\x82\xAC"));
  // Single-byte hex(2)/hex(7) text is held the way the hive holds it: UTF-16LE.
  const RegValue* temp = Value(document, "Environment", "TEMP");
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->type, RegType::ExpandSz);
  EXPECT_EQ(temp->data, Utf16("%USERPROFILE%\\Lokale Einstellungen\\Temp"));
  EXPECT_EQ(ApiText(Value(document, "Software\\Linkwright", "Servers")),
            std::string("SRV01\0SRV02\0B\xC3\xBCrorechner\0\0", 26));
  EXPECT_EQ(ApiText(Value(document, "Software\\Linkwright", "")),
            Z("Einstellungen f\xC3\xBCr Verkn\xC3\xBCpfungen"));
  EXPECT_EQ(ApiText(Value(document, "Software\\Linkwright", "Quote")), Z("He said \"hi\" \\o/"));
  EXPECT_EQ(Value(document, "Software\\Linkwright", "Odd bytes")->data,
            (Bytes{0x81, 0, 0x8d, 0, 0x8f, 0, 0x90, 0, 0x9d, 0, 0xac, 0x20, 0xff, 0, 0, 0}));
  EXPECT_NE(document.root->FindPath("Software\\Linkwright\\Empty"), nullptr);

  EXPECT_EQ(WriteRegFile(document), bytes);
}

TEST(RegFileRoundTrip, DocumentsConvertBetweenEncodingsAndDialects) {
  const RegDocument machine =
      ParseRegFile(test::ReadBytes(test::FixturePath("regfile/machine-v5-utf16.reg")));
  const RegDocument user =
      ParseRegFile(test::ReadBytes(test::FixturePath("regfile/user-regedit4-cp1252.reg")));
  for (const auto encoding : {RegFileEncoding::Utf8, RegFileEncoding::Utf8Bom}) {
    RegDocument converted = machine;
    converted.encoding = encoding;
    const Bytes written = WriteRegFile(converted);
    EXPECT_EQ(written.front(), encoding == RegFileEncoding::Utf8Bom ? 0xEF : 'W');
    const RegDocument back = ParseRegFile(written);
    EXPECT_EQ(back.encoding, encoding);
    ExpectSameTree(*machine.root, *back.root, "utf-8");
    EXPECT_EQ(WriteRegFile(back), written);
  }
  // A REGEDIT4 hive exported as Version 5.00 keeps its strings; hex(2) now carries UTF-16LE.
  RegDocument modern = user;
  modern.version = RegFileVersion::Version5;
  modern.encoding = RegFileEncoding::Utf16LeBom;
  const RegDocument back = Reparse(modern);
  EXPECT_EQ(back.version, RegFileVersion::Version5);
  ExpectSameTree(*user.root, *back.root, "version 5");
}

TEST(RegFileRoundTrip, AHiveEmptiedByItsDeletionsKeepsItsRootName) {
  const RegDocument document = ParseRegFile(
      ToBytes("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Vendor]\n"
              "\"Name\"=\"x\"\n\n[-HKEY_CURRENT_USER\\Software]\n"));
  ASSERT_EQ(document.rootName, "HKEY_CURRENT_USER");
  ASSERT_TRUE(document.root->subKeys().empty());
  const RegDocument copy = Reparse(document);
  EXPECT_EQ(copy.rootName, "HKEY_CURRENT_USER");
  EXPECT_EQ(copy.root->name(), document.root->name());
}

TEST(RegFileRoundTrip, HandWrittenUtf8FileKeepsEveryKeyValueAndType) {
  const RegDocument document =
      ParseRegFile(test::ReadBytes(test::FixturePath("regfile/handwritten-utf8-lf.reg")));
  EXPECT_EQ(document.encoding, RegFileEncoding::Utf8);
  EXPECT_EQ(document.rootName, "HKEY_CURRENT_USER");
  EXPECT_EQ(SubKeyNames(*document.root->FindPath("Software\\Vendor")),
            (std::vector<std::string>{"App",
                                      "\xC3\x9Cn\xC3\xAF"
                                      "c\xC3\xB6"
                                      "d\xC3\xA9 "
                                      "\xCE\x9A\xCE\xBB\xCE\xB5\xCE\xB9\xCE\xB4\xCE\xAF"}));
  const auto app = document.root->FindPath("software\\vendor\\app");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(ValueNames(*app), (std::vector<std::string>{
                                  "", "Binary", "Expand", "Multi", "Qword", "Dword", "Str", "Big",
                                  "None", "Continued from the colon", "Indented", "Path"}));
  struct Expected {
    const char* name;
    RegType type;
    Bytes data;
  };
  const Expected expected[] = {
      {"", RegType::Sz, Utf16("Default text")},
      {"Binary", RegType::Binary, {0, 1, 2, 3, 4, 5}},
      {"Expand", RegType::ExpandSz, Utf16("%A%")},
      {"Multi", RegType::MultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {"Qword", RegType::Qword, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Dword", RegType::Dword, {0x1f, 0, 0, 0}},
      {"Str", RegType::Sz, Utf16("tab\\tis not an escape; \"quoted\"")},
      {"Big", static_cast<RegType>(0x100000), {0x0a}},
      {"None", RegType::None, {}},
      {"Continued from the colon", RegType::Binary, {0xff, 0xfe}},
      {"Indented", RegType::Sz, Utf16("value")},
      {"Path", RegType::Sz, Utf16("C:\\Program Files\\App")},
  };
  for (const auto& value : expected) {
    const RegValue* found = app->FindValue(value.name);
    ASSERT_NE(found, nullptr) << value.name;
    EXPECT_EQ(found->type, value.type) << value.name;
    EXPECT_EQ(found->data, value.data) << value.name;
  }
  EXPECT_EQ(SubKeyNames(*app), (std::vector<std::string>{"Sub"}));
  EXPECT_EQ(ValueNames(*app->FindSubKey("SUB")), (std::vector<std::string>{"Stays"}));
  EXPECT_EQ(ApiText(Value(document,
                          "Software\\Vendor\\\xC3\x9Cn\xC3\xAF"
                          "c\xC3\xB6"
                          "d\xC3\xA9 "
                          "\xCE\x9A\xCE\xBB\xCE\xB5\xCE\xB9\xCE\xB4\xCE\xAF",
                          "\xD0\x98\xD0\xBC\xD1\x8F")),
            Z("\xD0\xB7\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5"));

  for (const auto encoding : {RegFileEncoding::Utf8, RegFileEncoding::Utf16LeBom}) {
    RegDocument converted = document;
    converted.encoding = encoding;
    const RegDocument back = Reparse(converted);
    ExpectSameTree(*document.root, *back.root, "HKEY_CURRENT_USER");
  }
}

// The exact lines regedit writes: where hex data breaks, and the forms a quoted string or a
// dword cannot carry.
TEST(RegFileWriter, WritesValuesTheWayRegeditDoes) {
  struct Case {
    const char* what;
    RegValue value;
    std::string line;
  };
  const std::string name66(66, 'n');
  const std::string name67(67, 'n');
  Bytes thirty;
  for (int i = 0; i < 30; ++i)
    thirty.push_back(static_cast<std::uint8_t>(i));
  const Case cases[] = {
      {"prefix 73: two bytes fit",
       {name66, RegType::Binary, {1, 2, 3}},
       "\"" + name66 + "\"=hex:01,02,\\\r\n  03"},
      {"prefix 74: one byte fits",
       {name67, RegType::Binary, {1, 2, 3}},
       "\"" + name67 + "\"=hex:01,\\\r\n  02,03"},
      {"continuation lines hold 25 bytes",
       {std::string(70, 'x'), RegType::Binary, thirty},
       "\"" + std::string(70, 'x') +
           "\"=hex:00,\\\r\n  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,"
           "18,19,\\\r\n  1a,1b,1c,1d"},
      {"string", {"s", RegType::Sz, Utf16("C:\\a \"b\"")}, "\"s\"=\"C:\\\\a \\\"b\\\"\""},
      {"empty string", {"", RegType::Sz, {0, 0}}, "@=\"\""},
      {"string with line break",
       {"s", RegType::Sz, Utf16("a\nb")},
       "\"s\"=hex(1):61,00,0a,00,62,00,00,00"},
      {"string with embedded NUL",
       {"s", RegType::Sz, {'a', 0, 0, 0, 'b', 0, 0, 0}},
       "\"s\"=hex(1):61,00,00,00,62,00,00,00"},
      {"string of odd length", {"s", RegType::Sz, {'a', 0, 0}}, "\"s\"=hex(1):61,00,00"},
      {"dword", {"d", RegType::Dword, {0x2a, 0, 0xff, 0}}, "\"d\"=dword:00ff002a"},
      {"short dword", {"d", RegType::Dword, {1, 2}}, "\"d\"=hex(4):01,02"},
      {"big-endian dword",
       {"d", RegType::DwordBigEndian, {0, 0, 0, 1}},
       "\"d\"=hex(5):00,00,00,01"},
      {"empty binary", {"b", RegType::Binary, {}}, "\"b\"=hex:"},
  };
  for (const auto& c : cases) {
    RegDocument document;
    document.encoding = RegFileEncoding::Utf8;
    document.rootName = "HKEY_LOCAL_MACHINE";
    document.root = std::make_shared<RegKey>("HKEY_LOCAL_MACHINE");
    document.root->CreatePath("K")->SetValue(c.value);
    const Bytes written = WriteRegFile(document);
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n" + c.line +
                  "\r\n\r\n")
        << c.what;
    const RegDocument back = ParseRegFile(written);
    ExpectSameTree(*document.root, *back.root, c.what);
  }
}

TEST(RegFileWriter, Regedit4WritesSingleByteTextAndKeepsWhatTheCodePageLacks) {
  RegDocument document;
  document.version = RegFileVersion::Regedit4;
  document.encoding = RegFileEncoding::Windows1252;
  document.rootName = "HKEY_CURRENT_USER";
  document.root = std::make_shared<RegKey>("HKEY_CURRENT_USER");
  const auto key = document.root->CreatePath("Env");
  key->SetValue({"Path", RegType::ExpandSz, Utf16("%A%\xE2\x82\xAC")});
  key->SetValue({"Cyrillic", RegType::Sz, Utf16("\xD0\x94")});
  key->SetValue({"Euro", RegType::Sz, Utf16("\xE2\x82\xAC")});
  const Bytes written = WriteRegFile(document);
  EXPECT_EQ(std::string(written.begin(), written.end()),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Env]\r\n\"Path\"=hex(2):25,41,25,80,00\r\n"
            "\"Cyrillic\"=hex(1):14,04,00,00\r\n\"Euro\"=\"\x80\"\r\n\r\n");
  ExpectSameTree(*document.root, *ParseRegFile(written).root, "REGEDIT4");
}

TEST(RegFileReader, RootsBelowHkeyUsersTakeTwoComponents) {
  const RegDocument mounted = ParseRegFile(
      ToBytes("Windows Registry Editor Version 5.00\n\n[HKEY_USERS\\S-1-5-21-7-1004]\n\n"
              "[HKEY_USERS\\S-1-5-21-7-1004\\Software]\n\"a\"=\"b\"\n"));
  EXPECT_EQ(mounted.rootName, "HKEY_USERS\\S-1-5-21-7-1004");
  EXPECT_EQ(mounted.root->name(), "S-1-5-21-7-1004");
  EXPECT_TRUE(mounted.rootSection);
  EXPECT_EQ(SubKeyNames(*mounted.root), (std::vector<std::string>{"Software"}));
  RegDocument asUtf16 = mounted;
  asUtf16.encoding = RegFileEncoding::Utf16LeBom;
  EXPECT_EQ(ParseRegFile(WriteRegFile(asUtf16)).rootName, "HKEY_USERS\\S-1-5-21-7-1004");

  const RegDocument users =
      ParseRegFile(ToBytes("REGEDIT4\r\n\r\n[HKEY_USERS]\r\n\r\n[HKEY_USERS\\.DEFAULT]\r\n\r\n["
                           "HKEY_USERS\\S-1-5-18]\r\n"));
  EXPECT_EQ(users.rootName, "HKEY_USERS");
  EXPECT_EQ(SubKeyNames(*users.root), (std::vector<std::string>{".DEFAULT", "S-1-5-18"}));

  const RegDocument empty = ParseRegFile(ToBytes("Windows Registry Editor Version 5.00\r\n"));
  EXPECT_EQ(empty.rootName, "");
  ASSERT_NE(empty.root, nullptr);
  EXPECT_TRUE(empty.root->subKeys().empty());
}

}  // namespace
}  // namespace lw::platform::regfile
