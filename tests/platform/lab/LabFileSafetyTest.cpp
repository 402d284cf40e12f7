#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

namespace fs = std::filesystem;

class LabFileSafetyTest : public LabFixture {
 protected:
  static constexpr const char* kDesktop =
      "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Desktop";

  fs::path RealDesktop() const {
    return folder / "XP01" / "C" / "Documents and Settings" / "jsmith.CORP" / "Desktop";
  }

  /// The names in the machine's Desktop folder.
  std::vector<std::string> DesktopNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(RealDesktop()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
  }
};

// A link planted on the machine, at the file or at its folder, never sends a write, copy or
// delete to what it names: the host file outside the lab stays as it was.
TEST_F(LabFileSafetyTest, NothingIsDoneThroughASymbolicLinkOnAShare) {
  const fs::path outside = temp.path() / "outside";
  fs::create_directories(outside);
  test::WriteText(outside / "precious.txt", "precious");
  test::WriteText(outside / "Notepad.lnk", "precious");
  fs::create_directories(RealDesktop());
  fs::create_symlink(outside / "precious.txt", RealDesktop() / "Notepad.lnk");
  fs::create_directory_symlink(outside, RealDesktop() / "Linked");
  const std::string source = "\\\\XP01\\C$\\WINDOWS\\notepad.exe";
  struct Case {
    const char* what;
    std::function<WinError(Files&, const std::string&)> call;
  };
  const Case cases[] = {
      {"write", [](Files& f, const std::string& p) { return f.WriteWholeFile(p, Bytes("new")); }},
      {"open for writing",
       [](Files& f, const std::string& p) {
         OpenFileOptions options;
         options.disposition = CreateDisposition::OpenAlways;
         options.write = true;
         std::unique_ptr<FileStream> stream;
         return f.OpenFile(p, options, &stream);
       }},
      {"read",
       [](Files& f, const std::string& p) {
         std::vector<std::uint8_t> bytes;
         return f.ReadWholeFile(p, kMaxLinkFileBytes, &bytes);
       }},
      {"copy over", [&](Files& f, const std::string& p) { return f.CopyFile(source, p, false); }},
      {"delete", [](Files& f, const std::string& p) { return f.DeleteFile(p); }},
      {"read-only", [](Files& f, const std::string& p) { return f.SetFileAttributes(p, 1); }},
  };
  for (const std::string& link :
       {std::string(kDesktop) + "\\Notepad.lnk", std::string(kDesktop) + "\\Linked\\Notepad.lnk"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(link + ": " + c.what);
      EXPECT_EQ(c.call(*files, link), kErrorCantAccessFile);
      EXPECT_EQ(test::ReadText(outside / "precious.txt"), "precious");
      EXPECT_EQ(test::ReadText(outside / "Notepad.lnk"), "precious");
    }
  }
  EXPECT_EQ(files->CreateDirectory(std::string(kDesktop) + "\\Linked\\New"), kErrorCantAccessFile);
  EXPECT_FALSE(fs::exists(outside / "New"));
  // Like Windows, the attributes are the link's own, which says it is one.
  EXPECT_NE(files->GetFileAttributes(std::string(kDesktop) + "\\Notepad.lnk") &
                kFileAttributeReparsePoint,
            0u);
}

// A write goes to a temporary file beside the old one and is moved over it: a failure at any
// step leaves the old file byte for byte, and takes the temporary file away again.
TEST_F(LabFileSafetyTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  struct Case {
    const char* fault;
    WinError error;
  };
  const Case cases[] = {
      {R"({ "call": "CreateFile", "error": 5 })", kErrorAccessDenied},
      {R"({ "call": "WriteFile", "error": 112 })", kErrorDiskFull},  // a full share
      {R"({ "call": "MoveFile", "error": 112 })", kErrorDiskFull},
      {R"({ "call": "MoveFile", "after": 1, "error": 32 })", kErrorSharingViolation},
  };
  const std::string original = test::ReadText(folder / "lab.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    test::WriteText(folder / "lab.json", original);
    fs::remove_all(RealDesktop());
    fs::create_directories(RealDesktop());
    test::WriteText(RealDesktop() / "Notepad.lnk", "the old link");
    ChangeMachine("XP01", std::string(R"("faults": { "calls": [ )") + c.fault + " ] }");
    const std::string link = std::string(kDesktop) + "\\Notepad.lnk";
    const WinError written = files->WriteWholeFile(link, Bytes("the new link, longer"));
    EXPECT_EQ(written, c.error);
    EXPECT_EQ(test::ReadText(RealDesktop() / "Notepad.lnk"), "the old link");
    EXPECT_EQ(DesktopNames(), std::vector<std::string>{"Notepad.lnk"});
  }
}

// What the owner of a machine decides (a file's size, a FIFO in a link's place) cannot take
// the program's memory or stop it.
TEST_F(LabFileSafetyTest, ReadsAreBoundedAndOnlyOfPlainFiles) {
  fs::create_directories(RealDesktop());
  {
    std::FILE* big = std::fopen((RealDesktop() / "Big.lnk").c_str(), "wb");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(big), 1LL << 30), 0);  // 1 GiB, sparse
    std::fclose(big);
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(files->ReadWholeFile(std::string(kDesktop) + "\\Big.lnk", kMaxLinkFileBytes, &bytes),
            kErrorFileTooLarge);
  EXPECT_TRUE(bytes.empty());
  test::WriteBytes(RealDesktop() / "Fits.lnk", std::vector<std::uint8_t>(kMaxLinkFileBytes, 'x'));
  EXPECT_EQ(files->ReadWholeFile(std::string(kDesktop) + "\\Fits.lnk", kMaxLinkFileBytes, &bytes),
            kErrorSuccess);
  EXPECT_EQ(bytes.size(), kMaxLinkFileBytes);

  ASSERT_EQ(::mkfifo((RealDesktop() / "Fifo.lnk").c_str(), 0600), 0);
  EXPECT_EQ(files->ReadWholeFile(std::string(kDesktop) + "\\Fifo.lnk", kMaxLinkFileBytes, &bytes),
            kErrorCantAccessFile);
  EXPECT_EQ(files->WriteWholeFile(std::string(kDesktop) + "\\Fifo.lnk", Bytes("x")),
            kErrorCantAccessFile);
}

// Names Windows refuses fail as Windows fails them; a name ending in dots or blanks is cut the
// way Windows cuts it.
TEST_F(LabFileSafetyTest, NamesWindowsRefusesFailWithItsError) {
  fs::create_directories(RealDesktop());
  const std::pair<std::string, WinError> cases[] = {
      {"CON.lnk", kErrorAccessDenied},
      {"nul.lnk", kErrorAccessDenied},
      {"COM1.lnk", kErrorAccessDenied},
      {"Lpt9", kErrorAccessDenied},
      {"AUX .lnk", kErrorAccessDenied},
      {"a*b.lnk", kErrorInvalidName},
      {"a?b.lnk", kErrorInvalidName},
      {"a<b.lnk", kErrorInvalidName},
      {"a>b.lnk", kErrorInvalidName},
      {"a|b.lnk", kErrorInvalidName},
      {"a\"b.lnk", kErrorInvalidName},
      {std::string("a\tb.lnk"), kErrorInvalidName},
      {std::string("a\x01.lnk"), kErrorInvalidName},
  };
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files->WriteWholeFile(std::string(kDesktop) + "\\" + name, Bytes("x")), error);
  }
  EXPECT_TRUE(fs::is_empty(RealDesktop()));
  // Neither a longer name with a device name inside nor COM0 is a device.
  EXPECT_EQ(files->WriteWholeFile(std::string(kDesktop) + "\\CONSOLE.lnk", Bytes("x")), 0u);
  EXPECT_EQ(files->WriteWholeFile(std::string(kDesktop) + "\\Notepad.lnk. . ", Bytes("x")), 0u);
  EXPECT_EQ(DesktopNames(), (std::vector<std::string>{"CONSOLE.lnk", "Notepad.lnk"}));
}

}  // namespace
}  // namespace lw::platform::lab
