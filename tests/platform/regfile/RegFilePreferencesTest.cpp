#include "platform/regfile/RegFilePreferences.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace lw::platform::regfile {
namespace {

using Bytes = std::vector<std::uint8_t>;

RegData Text(RegType type, std::string_view text) {
  RegData data{type, {text.begin(), text.end()}};
  data.bytes.push_back(0);
  return data;
}

const char kSettings[] = "Software\\Linkwright\\Settings";

TEST(RegFilePreferences, ValuesAndTypesSurviveANewInstance) {
  test::TempDir dir;
  const auto folder = dir.path() / "config" / "linkwright";  // created on first write
  const RegData values[] = {
      Text(RegType::Sz, "C:\\Users\\J\xC3\xBCrgen \"quoted\""),
      Text(RegType::ExpandSz, "%APPDATA%\\Linkwright"),
      {RegType::MultiSz, {'S', 'R', 'V', '1', 0, 'S', 'R', 'V', '2', 0, 0}},
      {RegType::Dword, {0x2a, 0, 0, 0}},
      {RegType::Qword, {1, 2, 3, 4, 5, 6, 7, 8}},
      {RegType::Binary, Bytes(200, 0xab)},
      {RegType::None, {}},
  };
  const char* names[] = {"LastFolder", "Data", "Servers", "Threads", "Stamp", "Layout", ""};
  {
    RegFilePreferences writer(folder);
    EXPECT_EQ(writer.LoadError(), "");
    for (std::size_t i = 0; i < std::size(values); ++i) {
      ASSERT_EQ(writer.SetValue(kSettings, names[i], values[i]), kErrorSuccess) << names[i];
    }
    ASSERT_EQ(writer.SetValue("", "AtRoot", {RegType::Dword, {1, 0, 0, 0}}), kErrorSuccess);
    ASSERT_EQ(
        writer.SetValue("Software\\Linkwright\\Columns", "Width", {RegType::Dword, {9, 0, 0, 0}}),
        kErrorSuccess);
  }
  RegFilePreferences reader(folder);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    RegData data;
    ASSERT_EQ(reader.QueryValue("software\\LINKWRIGHT\\settings", names[i], &data), kErrorSuccess)
        << names[i];
    EXPECT_EQ(data.type, values[i].type) << names[i];
    EXPECT_EQ(data.bytes, values[i].bytes) << names[i];
  }
  std::vector<std::string> found;
  ASSERT_EQ(reader.EnumValues(kSettings, &found), kErrorSuccess);
  EXPECT_EQ(found, (std::vector<std::string>(std::begin(names), std::end(names))));
  ASSERT_EQ(reader.EnumKeys("Software\\Linkwright", &found), kErrorSuccess);
  EXPECT_EQ(found, (std::vector<std::string>{"Settings", "Columns"}));
  ASSERT_EQ(reader.EnumValues("", &found), kErrorSuccess);
  EXPECT_EQ(found, (std::vector<std::string>{"AtRoot"}));

  // A person can read it: Version 5.00 text in UTF-8 below HKEY_CURRENT_USER.
  const std::string text = test::ReadText(folder / "HKCU.reg");
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Linkwright\\Settings]\r\n"
                      "\"LastFolder\"=\"C:\\\\Users\\\\J\xC3\xBCrgen \\\"quoted\\\"\"\r\n"),
            std::string::npos);
}

TEST(RegFilePreferences, MissingKeysAndValuesAnswerFileNotFound) {
  test::TempDir dir;
  RegFilePreferences preferences(dir.path());
  RegData data;
  std::vector<std::string> names;
  EXPECT_EQ(preferences.QueryValue(kSettings, "Nothing", &data), kErrorFileNotFound);
  EXPECT_EQ(preferences.EnumValues(kSettings, &names), kErrorFileNotFound);
  EXPECT_EQ(preferences.EnumKeys(kSettings, &names), kErrorFileNotFound);
  EXPECT_EQ(preferences.DeleteValue(kSettings, "Nothing"), kErrorFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "HKCU.reg"));  // reading never writes

  ASSERT_EQ(preferences.SetValue(kSettings, "Present", Text(RegType::Sz, "x")), kErrorSuccess);
  EXPECT_EQ(preferences.QueryValue(kSettings, "Absent", &data), kErrorFileNotFound);
  EXPECT_EQ(preferences.DeleteValue(kSettings, "Absent"), kErrorFileNotFound);
  EXPECT_EQ(preferences.QueryValue("Software\\Other", "Present", &data), kErrorFileNotFound);
  ASSERT_EQ(preferences.DeleteValue(kSettings, "PRESENT"), kErrorSuccess);
  EXPECT_EQ(RegFilePreferences(dir.path()).QueryValue(kSettings, "Present", &data),
            kErrorFileNotFound);
  ASSERT_EQ(preferences.EnumValues(kSettings, &names), kErrorSuccess);  // the key stays
  EXPECT_TRUE(names.empty());
}

TEST(RegFilePreferences, MalformedFileIsKeptReportedAndNeverOverwritten) {
  test::TempDir dir;
  const std::string broken =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:xyz\n";
  test::WriteText(dir.path() / "HKCU.reg", broken);
  RegFilePreferences preferences(dir.path());
  const std::string error = preferences.LoadError();
  EXPECT_NE(error.find("HKCU.reg: line 4: bad dword"), std::string::npos) << error;
  RegData data;
  std::vector<std::string> names;
  EXPECT_EQ(preferences.EnumKeys("", &names), kErrorSuccess);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(preferences.SetValue(kSettings, "v", Text(RegType::Sz, "x")), kErrorBadDbConfig);
  EXPECT_EQ(test::ReadText(dir.path() / "HKCU.reg"), broken);

  // Once someone repairs the file, it is read again and changes are accepted.
  test::WriteText(dir.path() / "HKCU.reg",
                  "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n"
                  "\"a\"=dword:0000000f\n");
  EXPECT_EQ(preferences.LoadError(), "");
  EXPECT_EQ(preferences.SetValue(kSettings, "v", Text(RegType::Sz, "x")), kErrorSuccess);
  ASSERT_EQ(preferences.QueryValue("Software", "a", &data), kErrorSuccess);
  EXPECT_EQ(data.bytes, (Bytes{0x0f, 0, 0, 0}));

  test::WriteText(dir.path() / "HKCU.reg",
                  "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n");
  EXPECT_NE(preferences.LoadError().find("not below HKEY_CURRENT_USER"), std::string::npos);
  EXPECT_EQ(preferences.QueryValue("Software", "a", &data), kErrorFileNotFound);
}

TEST(RegFilePreferences, SeesAndKeepsChangesOtherWritersMade) {
  test::TempDir dir;
  RegFilePreferences first(dir.path());
  RegFilePreferences second(dir.path());
  ASSERT_EQ(first.SetValue(kSettings, "FromFirst", {RegType::Dword, {1, 0, 0, 0}}), kErrorSuccess);
  RegData data;
  ASSERT_EQ(second.QueryValue(kSettings, "FromFirst", &data), kErrorSuccess);
  ASSERT_EQ(second.SetValue(kSettings, "FromSecond", {RegType::Dword, {2, 0, 0, 0}}),
            kErrorSuccess);
  ASSERT_EQ(first.SetValue(kSettings, "FromFirstAgain", {RegType::Dword, {3, 0, 0, 0}}),
            kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(RegFilePreferences(dir.path()).EnumValues(kSettings, &names), kErrorSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{"FromFirst", "FromSecond", "FromFirstAgain"}));
}

TEST(RegFilePreferences, ConcurrentWritersLoseNoUpdate) {
  test::TempDir dir;
  constexpr int kThreads = 6;
  constexpr int kWrites = 15;
  RegFilePreferences shared(dir.path());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Half the threads share one instance; the others each have their own, as separate
      // processes would.
      RegFilePreferences own(dir.path());
      RegFilePreferences& preferences = t % 2 == 0 ? shared : own;
      for (int i = 0; i < kWrites; ++i) {
        const std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
        EXPECT_EQ(preferences.SetValue(kSettings, name,
                                       {RegType::Dword, {static_cast<std::uint8_t>(i), 0, 0, 0}}),
                  kErrorSuccess);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  RegFilePreferences reader(dir.path());
  std::vector<std::string> names;
  ASSERT_EQ(reader.EnumValues(kSettings, &names), kErrorSuccess);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kThreads * kWrites));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      RegData data;
      const std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
      ASSERT_EQ(reader.QueryValue(kSettings, name, &data), kErrorSuccess) << name;
      EXPECT_EQ(data.bytes[0], i);
    }
  }
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const auto name = entry.path().filename().string();
    EXPECT_TRUE(name == "HKCU.reg" || name == "HKCU.reg.lock") << name;
  }
}

// A full disk: the file size limit makes the write of the new file fail.
TEST(RegFilePreferences, FailedWriteReturnsTheCodeAndKeepsTheOldFile) {
  test::TempDir dir;
  RegFilePreferences preferences(dir.path());
  ASSERT_EQ(preferences.SetValue(kSettings, "Kept", Text(RegType::Sz, "old")), kErrorSuccess);
  const Bytes before = test::ReadBytes(dir.path() / "HKCU.reg");

  struct rlimit original {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = original;
  small.rlim_cur = before.size();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const WinError result = preferences.SetValue(kSettings, "Big", {RegType::Binary, Bytes(4096, 1)});
  setrlimit(RLIMIT_FSIZE, &original);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, kErrorDiskFull);
  EXPECT_EQ(test::ReadBytes(dir.path() / "HKCU.reg"), before);
  RegData data;
  EXPECT_EQ(preferences.QueryValue(kSettings, "Big", &data), kErrorFileNotFound);
  EXPECT_EQ(preferences.QueryValue(kSettings, "Kept", &data), kErrorSuccess);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const auto name = entry.path().filename().string();
    EXPECT_TRUE(name == "HKCU.reg" || name == "HKCU.reg.lock") << name;
  }
}

TEST(RegFilePreferences, UnwritableFolderAnswersAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  test::TempDir dir;
  RegFilePreferences preferences(dir.path());
  ASSERT_EQ(preferences.SetValue(kSettings, "Kept", Text(RegType::Sz, "old")), kErrorSuccess);
  const Bytes before = test::ReadBytes(dir.path() / "HKCU.reg");
  ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
  const WinError result = preferences.SetValue(kSettings, "New", Text(RegType::Sz, "x"));
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(result, kErrorAccessDenied);
  EXPECT_EQ(test::ReadBytes(dir.path() / "HKCU.reg"), before);
}

}  // namespace
}  // namespace lw::platform::regfile
