#include "adminlib/FileTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "adminlib/LastError.h"
#include "tests/adminlib/files/FilesLabFixture.h"
#include "tests/support/TestSupport.h"

namespace lw::adminlib::test {
namespace {

/// The lab's files, refusing to create more than `budget` folders, so a walk that runs away ends
/// soon with a failure instead of growing its paths until they are too long.
class FolderBudgetFiles : public ForwardingFiles {
 public:
  FolderBudgetFiles(std::shared_ptr<platform::Files> inner, int budget)
      : ForwardingFiles(std::move(inner)), budget_(budget) {}
  platform::WinError CreateDirectory(std::string_view path) override {
    if (--budget_ < 0) return platform::kErrorDiskFull;
    return ForwardingFiles::CreateDirectory(path);
  }

 private:
  std::atomic<int> budget_;
};

/// The lab's files, with the folders named "Junction" shown as reparse points (the lab has no
/// links of its own).
class JunctionFiles : public ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  platform::WinError FindFiles(std::string_view pattern,
                               std::vector<platform::FindData>* entries) override {
    const auto error = ForwardingFiles::FindFiles(pattern, entries);
    for (auto& entry : *entries) {
      if (entry.name == "Junction") entry.attributes |= 0x400;
    }
    return error;
  }
};

class FileTreeTest : public FilesLabFixture {
 protected:
  void SetUp() override {
    FilesLabFixture::SetUp();
    Build(src_, {"a.lnk", "b.lnk", "c.lnk", "README", "Sub\\", "Sub\\s.lnk", "Sub\\Deep\\",
                 "Sub\\Deep\\d.lnk", "Empty\\"});
  }

  const std::string src_ = std::string(kTemp) + "\\Src";
  const std::string dst_ = "\\\\VISTA01\\C$\\Users\\mbrown\\Links\\Copied";
};

TEST_F(FileTreeTest, CopyTreeMirrorsTheMatchingFilesIntoANewDestination) {
  ASSERT_TRUE(CopyTree(platform_, src_, "*.*", dst_, nullptr, true, kCopyModeOverwrite, true));
  for (const char* file : {"a.lnk", "b.lnk", "c.lnk", "Sub\\s.lnk", "Sub\\Deep\\d.lnk"}) {
    EXPECT_EQ(Read(dst_ + "\\" + file), Read(src_ + "\\" + file)) << file;
  }
  EXPECT_TRUE(DirectoryExists(platform_, dst_ + "\\Empty"));
  EXPECT_FALSE(Exists(dst_ + "\\README"));  // "*.*" needs a period
  EXPECT_EQ(Read(src_ + "\\a.lnk"), "a.lnk");
}

TEST_F(FileTreeTest, WithoutSubfoldersOnlyTheFolderItselfIsCopied) {
  ASSERT_TRUE(CopyTree(platform_, src_ + "\\", "[ab].LNK", dst_ + "\\", nullptr, false,
                       kCopyModeOverwrite, true));
  EXPECT_TRUE(Exists(dst_ + "\\a.lnk"));
  EXPECT_TRUE(Exists(dst_ + "\\b.lnk"));
  EXPECT_FALSE(Exists(dst_ + "\\c.lnk"));
  EXPECT_FALSE(Exists(dst_ + "\\Sub"));
}

TEST_F(FileTreeTest, CopyModeDecidesAboutExistingDestinationFiles) {
  struct Case {
    int mode;
    bool ok;
    const char* bAfter;
    std::uint32_t code;
  };
  const Case cases[] = {
      {kCopyModeKeepExisting, true, "kept", platform::kErrorNoMoreItems},
      {kCopyModeOverwrite, true, "b.lnk", platform::kErrorNoMoreItems},
      {kCopyModeFailIfExists, false, "kept", platform::kErrorFileExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    SetLastErrorCode(platform::kErrorNoMoreItems);
    Build(dst_, {});
    Write(dst_ + "\\b.lnk", "kept");
    files().DeleteFile(dst_ + "\\c.lnk");
    EXPECT_EQ(CopyTree(platform_, src_, "*.lnk", dst_, nullptr, false, c.mode, false), c.ok);
    EXPECT_EQ(Read(dst_ + "\\b.lnk"), c.bAfter);
    EXPECT_EQ(Read(dst_ + "\\c.lnk"), "c.lnk");  // no stop: the files after it still go
    EXPECT_EQ(GetLastErrorCode(), c.code);
  }
}

TEST_F(FileTreeTest, StopAtFirstErrorLeavesTheRestOfTheFolder) {
  Build(dst_, {"b.lnk"});
  EXPECT_FALSE(CopyTree(platform_, src_, "*.*", dst_, nullptr, true, kCopyModeFailIfExists, true));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorFileExists);
  // Subfolders come first, then the files in listing order: a.lnk went, c.lnk did not.
  EXPECT_TRUE(Exists(dst_ + "\\Sub\\Deep\\d.lnk"));
  EXPECT_TRUE(Exists(dst_ + "\\a.lnk"));
  EXPECT_FALSE(Exists(dst_ + "\\c.lnk"));
}

TEST_F(FileTreeTest, CopyingClearsReadOnlyOfTheSourceFilesAndOfNothingElse) {
  Write(std::string(kTemp) + "\\outside.lnk", "x");
  for (const std::string& file : {src_ + "\\a.lnk", src_ + "\\Sub\\s.lnk", src_ + "\\README",
                                  std::string(kTemp) + "\\outside.lnk"}) {
    SetReadOnly(file);
  }
  Build(dst_, {"a.lnk"});
  SetReadOnly(dst_ + "\\a.lnk");

  ASSERT_TRUE(CopyTree(platform_, src_, "*.*", dst_, nullptr, true, kCopyModeKeepExisting, true));
  EXPECT_FALSE(IsReadOnly(src_ + "\\a.lnk"));
  EXPECT_FALSE(IsReadOnly(src_ + "\\Sub\\s.lnk"));
  EXPECT_FALSE(IsReadOnly(dst_ + "\\Sub\\s.lnk"));
  // Not part of the work: a file the mask leaves out, a file beside the tree, a kept target.
  EXPECT_TRUE(IsReadOnly(src_ + "\\README"));
  EXPECT_TRUE(IsReadOnly(std::string(kTemp) + "\\outside.lnk"));
  EXPECT_TRUE(IsReadOnly(dst_ + "\\a.lnk"));
}

TEST_F(FileTreeTest, CopyIntoAFolderOfTheSourceDoesNotCopyTheCopy) {
  struct Case {
    std::string source;
    std::string destination;
    std::string copied;  // where Sub\Deep\d.lnk lands
    std::string never;
  };
  const Case cases[] = {
      {src_, src_ + "\\Backup", src_ + "\\Backup\\Sub\\Deep\\d.lnk", src_ + "\\Backup\\Backup"},
      {src_, "\\\\xp01\\c$\\temp\\SRC\\.\\x\\..\\Backup\\", src_ + "\\Backup\\Sub\\Deep\\d.lnk",
       src_ + "\\Backup\\Backup"},
      {src_, src_ + "\\Sub\\Copy", src_ + "\\Sub\\Copy\\Sub\\Deep\\d.lnk",
       src_ + "\\Sub\\Copy\\Sub\\Copy"},
      {"C:\\Temp\\Src", "\\\\ADMINPC\\C$\\Temp\\Src\\Backup",
       "C:\\Temp\\Src\\Backup\\Sub\\Deep\\d.lnk", "C:\\Temp\\Src\\Backup\\Backup"},
  };
  Build("C:\\Temp\\Src",
        {"a.lnk", "b.lnk", "c.lnk", "Sub\\", "Sub\\s.lnk", "Sub\\Deep\\", "Sub\\Deep\\d.lnk"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    MakeFolder(c.destination);  // listed with the source's own folders
    const auto lab = platform_.files;
    platform_.files = std::make_shared<FolderBudgetFiles>(lab, 20);
    int files = 0;
    const TreeFileCallback count = [&](const std::string&, std::uint32_t) { return ++files > 0; };
    EXPECT_TRUE(
        CopyTree(platform_, c.source, "*.*", c.destination, count, true, kCopyModeOverwrite, true));
    platform_.files = lab;
    EXPECT_EQ(files, 5);
    EXPECT_EQ(Read(c.copied), "Sub\\Deep\\d.lnk");
    EXPECT_FALSE(Exists(c.never));
    DeleteTree(platform_, c.destination, "*", false, nullptr, true);
  }
}

TEST_F(FileTreeTest, MoveLeavesOnlyWhatTheMaskKeptOut) {
  ASSERT_TRUE(ProcessTree(platform_, TreeMode::Move, src_, "*.*", nullptr, true,
                          kCopyModeFailIfExists, true, dst_));
  EXPECT_EQ(Read(dst_ + "\\Sub\\Deep\\d.lnk"), "Sub\\Deep\\d.lnk");
  EXPECT_EQ(Read(dst_ + "\\a.lnk"), "a.lnk");
  EXPECT_FALSE(Exists(src_ + "\\a.lnk"));
  EXPECT_FALSE(Exists(src_ + "\\Sub"));
  EXPECT_FALSE(Exists(src_ + "\\Empty"));
  EXPECT_EQ(Read(src_ + "\\README"), "README");
}

TEST_F(FileTreeTest, DeleteTreeRemovesTheFoldersItEmptied) {
  SetReadOnly(src_ + "\\Sub\\s.lnk");
  ASSERT_TRUE(DeleteTree(platform_, src_, "*.*", true, nullptr, true));
  EXPECT_FALSE(Exists(src_ + "\\Sub"));
  EXPECT_FALSE(Exists(src_ + "\\Empty"));
  EXPECT_FALSE(Exists(src_ + "\\a.lnk"));
  // A file without a period is no match for "*.*", so it and its folder stay.
  EXPECT_EQ(Read(src_ + "\\README"), "README");

  ASSERT_TRUE(DeleteTree(platform_, src_, "*", true, nullptr, true));
  EXPECT_FALSE(Exists(src_));
  EXPECT_TRUE(Exists(kTemp));
}

TEST_F(FileTreeTest, NothingToDoFailsWithoutSubfoldersOnly) {
  EXPECT_FALSE(DeleteTree(platform_, src_ + "\\Sub", "*.txt", true, nullptr, false));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorFileNotFound);
  EXPECT_TRUE(Exists(src_ + "\\Sub\\s.lnk"));

  SetLastErrorCode(platform::kErrorNoMoreItems);
  EXPECT_TRUE(DeleteTree(platform_, src_ + "\\Empty", "*.*", true, nullptr, true));
  EXPECT_FALSE(Exists(src_ + "\\Empty"));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorNoMoreItems);
}

TEST_F(FileTreeTest, AFolderThatCannotBeListedIsAFailureNotAnEmptyTree) {
  EXPECT_FALSE(CopyTree(platform_, src_ + "\\None", "*.*", dst_, nullptr, true, 1, true));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorPathNotFound);
  EXPECT_FALSE(Exists(dst_));
  EXPECT_FALSE(DeleteTree(platform_, "\\\\OFFLINE01\\C$\\WINDOWS", "*.*", true, nullptr, true));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
}

TEST_F(FileTreeTest, CallbackSeesEachFileAndMayRefuseIt) {
  SetReadOnly(src_ + "\\b.lnk");
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "go on");
    std::vector<std::pair<std::string, std::uint32_t>> asked;
    const TreeFileCallback callback = [&](const std::string& path, std::uint32_t attributes) {
      asked.emplace_back(path, attributes);
      return !path.ends_with("\\b.lnk");
    };
    EXPECT_FALSE(
        CopyTree(platform_, src_, "*.lnk", dst_, callback, false, kCopyModeOverwrite, stop));
    EXPECT_EQ(GetLastErrorCode(), platform::kErrorCancelled);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, src_ + "\\a.lnk");
    EXPECT_EQ(asked[1].first, src_ + "\\b.lnk");
    EXPECT_NE(asked[1].second & platform::kFileAttributeReadOnly, 0u);
    EXPECT_EQ(asked.size(), stop ? 2u : 3u);
    EXPECT_TRUE(Exists(dst_ + "\\a.lnk"));
    EXPECT_FALSE(Exists(dst_ + "\\b.lnk"));
    EXPECT_EQ(Exists(dst_ + "\\c.lnk"), !stop);
    EXPECT_TRUE(IsReadOnly(src_ + "\\b.lnk"));  // a refused file is left as it was
    DeleteTree(platform_, dst_, "*", false, nullptr, true);
  }
}

TEST_F(FileTreeTest, DeleteStopsAtAFileInUse) {
  std::unique_ptr<platform::FileStream> held;
  ASSERT_EQ(files().OpenFile(src_ + "\\b.lnk", platform::OpenFileOptions{}, &held),
            platform::kErrorSuccess);
  EXPECT_FALSE(DeleteTree(platform_, src_, "*.lnk", true, nullptr, false));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorSharingViolation);
  EXPECT_FALSE(Exists(src_ + "\\a.lnk"));
  EXPECT_TRUE(Exists(src_ + "\\c.lnk"));

  EXPECT_FALSE(DeleteTree(platform_, src_, "*.lnk", false, nullptr, true));
  EXPECT_TRUE(Exists(src_ + "\\b.lnk"));
  EXPECT_FALSE(Exists(src_ + "\\c.lnk"));
  EXPECT_FALSE(Exists(src_ + "\\Sub"));
  EXPECT_TRUE(Exists(src_));
}

TEST_F(FileTreeTest, NamesThatWouldLeaveTheFolderAreNotFollowed) {
  // The host allows a name Windows does not: joined to its folder it would climb out of it.
  if (!lw::test::HostNamesMayHoldBackslashes()) {
    GTEST_SKIP() << "this host's file names cannot hold a backslash";
  }
  Write(std::string(kTemp) + "\\victim.lnk", "victim");
  std::ofstream(RealPath("XP01", "Temp/Src/..\\victim.lnk")) << "odd";
  ASSERT_TRUE(DeleteTree(platform_, src_, "*.lnk", true, nullptr, true));
  EXPECT_EQ(Read(std::string(kTemp) + "\\victim.lnk"), "victim");
  EXPECT_TRUE(std::filesystem::exists(RealPath("XP01", "Temp/Src/..\\victim.lnk")));
}

TEST_F(FileTreeTest, ReparsePointsAreNotWalkedInto) {
  Build(src_, {"Junction\\", "Junction\\elsewhere.lnk"});
  platform_.files = std::make_shared<JunctionFiles>(platform_.files);
  ASSERT_TRUE(DeleteTree(platform_, src_, "*", true, nullptr, true));
  EXPECT_EQ(Read(src_ + "\\Junction\\elsewhere.lnk"), "Junction\\elsewhere.lnk");
  EXPECT_FALSE(Exists(src_ + "\\Sub"));
}

TEST_F(FileTreeTest, WorkersCopyingOneTreeAtOnceAllSucceed) {
  std::atomic<int> succeeded = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      if (CopyTree(platform_, src_, "*.*", dst_, nullptr, true, kCopyModeOverwrite, true)) {
        ++succeeded;
      }
    });
  }
  for (auto& worker : workers)
    worker.join();
  EXPECT_EQ(succeeded.load(), 4);
  EXPECT_EQ(Read(dst_ + "\\Sub\\Deep\\d.lnk"), "Sub\\Deep\\d.lnk");
}

}  // namespace
}  // namespace lw::adminlib::test
