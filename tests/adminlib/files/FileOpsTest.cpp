#include "adminlib/FileOps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "adminlib/LastError.h"
#include "tests/adminlib/files/FilesLabFixture.h"

namespace lw::adminlib::test {
namespace {

constexpr const char* kNtUserDat = "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\NTUSER.DAT";

class FileOpsTest : public FilesLabFixture {
 protected:
  const std::string src_ = std::string(kTemp) + "\\source.lnk";
  const std::string dst_ = "\\\\VISTA01\\C$\\Users\\mbrown\\target.lnk";
};

TEST_F(FileOpsTest, CopyOneFileFollowsTheCopyMode) {
  struct Case {
    int mode;
    bool destinationExists;
    bool ok;
    const char* destinationAfter;
    std::uint32_t code;
  };
  const Case cases[] = {
      {kCopyModeKeepExisting, true, true, "old", platform::kErrorNoMoreItems},
      {kCopyModeKeepExisting, false, true, "new", platform::kErrorNoMoreItems},
      {kCopyModeOverwrite, true, true, "new", platform::kErrorNoMoreItems},
      {kCopyModeFailIfExists, true, false, "old", platform::kErrorFileExists},
      {kCopyModeFailIfExists, false, true, "new", platform::kErrorNoMoreItems},
      {7, true, false, "old", platform::kErrorFileExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " exists " << c.destinationExists);
    SetLastErrorCode(platform::kErrorNoMoreItems);
    Write(src_, "new");
    files().DeleteFile(dst_);
    if (c.destinationExists) Write(dst_, "old");
    EXPECT_EQ(CopyOneFile(platform_, src_, dst_, c.mode), c.ok);
    EXPECT_EQ(Read(dst_), c.destinationAfter);
    EXPECT_EQ(Read(src_), "new");
    EXPECT_EQ(GetLastErrorCode(), c.code);
  }
}

TEST_F(FileOpsTest, CopyOneFileOfAMissingSourceRecordsTheFileCallsCode) {
  EXPECT_FALSE(CopyOneFile(platform_, std::string(kTemp) + "\\none.lnk", dst_, 1));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorFileNotFound);
  EXPECT_FALSE(CopyOneFile(platform_, src_, "\\\\OFFLINE01\\C$\\x.lnk", 1));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
}

TEST_F(FileOpsTest, MoveOneFileCopiesThenDeletesTheSource) {
  Write(src_, "new");
  Write(dst_, "old");
  ASSERT_TRUE(MoveOneFile(platform_, src_, dst_, kCopyModeOverwrite));
  EXPECT_EQ(Read(dst_), "new");
  EXPECT_FALSE(Exists(src_));
}

TEST_F(FileOpsTest, MoveOneFileNeverDeletesASourceWhoseDestinationWasKept) {
  Write(src_, "new");
  Write(dst_, "old");
  EXPECT_TRUE(MoveOneFile(platform_, src_, dst_, kCopyModeKeepExisting));
  EXPECT_EQ(Read(dst_), "old");
  EXPECT_EQ(Read(src_), "new");
  // Moving a file onto itself keeps it too.
  EXPECT_TRUE(
      MoveOneFile(platform_, src_, "\\\\xp01\\c$\\temp\\SOURCE.LNK", kCopyModeKeepExisting));
  EXPECT_EQ(Read(src_), "new");
}

TEST_F(FileOpsTest, MoveOneFileFailsWhenTheSourceCannotBeDeleted) {
  Write(src_, "new");
  SetReadOnly(src_);
  EXPECT_FALSE(MoveOneFile(platform_, src_, dst_, kCopyModeOverwrite));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorAccessDenied);
  EXPECT_EQ(Read(src_), "new");
}

TEST_F(FileOpsTest, DeleteOneFileRecordsWhyItFailed) {
  Write(src_, "x");
  EXPECT_TRUE(DeleteOneFile(platform_, src_));
  EXPECT_FALSE(Exists(src_));
  EXPECT_FALSE(DeleteOneFile(platform_, src_));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorFileNotFound);
  EXPECT_FALSE(DeleteOneFile(platform_, kNtUserDat));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorSharingViolation);
  EXPECT_TRUE(Exists(kNtUserDat));
}

TEST_F(FileOpsTest, IsFolderEmptyTellsMissingFromFilled) {
  const std::string folder = std::string(kTemp) + "\\Box";
  struct Case {
    const char* what;
    std::string path;
    bool empty;
    std::uint32_t code;
  };
  Build(folder, {"Empty\\", "WithFile\\", "WithFile\\a.lnk", "WithFolder\\", "WithFolder\\Sub\\",
                 "plain.txt"});
  const Case cases[] = {
      {"missing", folder + "\\None", false, platform::kErrorDirectory},
      {"a file", folder + "\\plain.txt", false, platform::kErrorDirectory},
      {"offline machine", "\\\\OFFLINE01\\C$\\WINDOWS", false, platform::kErrorDirectory},
      {"a file inside", folder + "\\WithFile", false, platform::kErrorDirNotEmpty},
      {"a folder inside", folder + "\\WithFolder\\", false, platform::kErrorDirNotEmpty},
      {"empty", folder + "\\Empty", true, platform::kErrorNoMoreItems},
      {"empty, trailing backslash", folder + "\\Empty\\", true, platform::kErrorNoMoreItems},
  };
  for (const Case& c : cases) {
    SetLastErrorCode(platform::kErrorNoMoreItems);
    EXPECT_EQ(IsFolderEmpty(platform_, c.path), c.empty) << c.what;
    EXPECT_EQ(GetLastErrorCode(), c.code) << c.what;
  }
}

TEST_F(FileOpsTest, RemoveEmptyFolderRemovesOnlyAnEmptyFolder) {
  const std::string folder = std::string(kTemp) + "\\Box";
  Build(folder, {"Empty\\", "Full\\", "Full\\a.lnk"});
  EXPECT_TRUE(RemoveEmptyFolder(platform_, folder + "\\Empty"));
  EXPECT_FALSE(Exists(folder + "\\Empty"));
  EXPECT_FALSE(RemoveEmptyFolder(platform_, folder + "\\Full"));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorDirNotEmpty);
  EXPECT_EQ(Read(folder + "\\Full\\a.lnk"), "Full\\a.lnk");
  EXPECT_FALSE(RemoveEmptyFolder(platform_, folder + "\\Empty"));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorDirectory);
}

TEST_F(FileOpsTest, PathExistsSearchesForFilesFoldersAndPatterns) {
  Build(std::string(kTemp) + "\\Box", {"Sub\\", "a.lnk"});
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {std::string(kTemp) + "\\Box\\a.lnk", true},
      {std::string(kTemp) + "\\box\\A.LNK", true},
      {std::string(kTemp) + "\\Box\\Sub", true},
      {std::string(kTemp) + "\\Box\\*.lnk", true},
      {std::string(kTemp) + "\\Box\\*.txt", false},
      {std::string(kTemp) + "\\Box\\b.lnk", false},
      {std::string(kTemp) + "\\None\\a.lnk", false},
      {"\\\\OFFLINE01\\C$\\WINDOWS", false},
      {"C:\\WINDOWS\\notepad.exe", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(platform_, c.path), c.exists) << c.path;
  }
}

TEST_F(FileOpsTest, IsFileInUseWhenItCannotBeOpenedExclusively) {
  Write(src_, "x");
  EXPECT_FALSE(IsFileInUse(platform_, src_));
  EXPECT_TRUE(IsFileInUse(platform_, std::string(kTemp) + "\\none.lnk"));
  EXPECT_TRUE(IsFileInUse(platform_, kNtUserDat));
  // The profile of the same user that nobody loaded is free.
  EXPECT_FALSE(IsFileInUse(platform_, "\\\\XP01\\C$\\Documents and Settings\\jsmith\\NTUSER.DAT"));
  {
    std::unique_ptr<platform::FileStream> held;
    ASSERT_EQ(files().OpenFile(src_, platform::OpenFileOptions{}, &held), platform::kErrorSuccess);
    EXPECT_TRUE(IsFileInUse(platform_, src_));
  }
  EXPECT_FALSE(IsFileInUse(platform_, src_));
}

TEST_F(FileOpsTest, ForceDirectoriesCreatesEveryMissingParent) {
  const std::string deep = std::string(kTemp) + "\\One\\Two\\Three\\";
  EXPECT_TRUE(ForceDirectories(platform_, deep));
  EXPECT_TRUE(DirectoryExists(platform_, deep));
  EXPECT_TRUE(ForceDirectories(platform_, deep));
  EXPECT_TRUE(ForceDirectories(platform_, "\\\\XP01\\C$"));
  EXPECT_TRUE(ForceDirectories(platform_, "C:\\Temp\\Local"));
  EXPECT_TRUE(DirectoryExists(platform_, "\\\\ADMINPC\\C$\\Temp\\Local"));

  EXPECT_FALSE(ForceDirectories(platform_, "\\\\OFFLINE01\\C$\\Temp"));
  EXPECT_EQ(GetLastErrorCode(), platform::kErrorBadNetPath);
  Write(std::string(kTemp) + "\\file", "x");
  EXPECT_FALSE(ForceDirectories(platform_, std::string(kTemp) + "\\file\\Sub"));
}

TEST_F(FileOpsTest, AFolderKnownMissingCostsOneCreationPerLevel) {
  struct Case {
    const char* folder;  // below kTemp: "Have" is there, the other levels are not
    std::uint64_t creations;
  };
  MakeFolder(std::string(kTemp) + "\\Have");
  for (const Case& c :
       {Case{"\\Have\\One", 2}, Case{"\\Two\\Levels", 2}, Case{"\\Three\\Levels\\Deep", 4}}) {
    const std::string folder = std::string(kTemp) + c.folder;
    lab_->ResetCounts();
    EXPECT_TRUE(ForceDirectories(platform_, folder, true)) << c.folder;
    const auto calls = lab_->CallsByName();
    EXPECT_EQ(calls.at("CreateDirectory"), c.creations) << c.folder;
    EXPECT_FALSE(calls.contains("GetFileAttributes")) << c.folder;
    EXPECT_TRUE(DirectoryExists(platform_, folder)) << c.folder;
  }
  // A file where a parent should be stops the creation.
  Write(std::string(kTemp) + "\\Plain", "x");
  EXPECT_FALSE(ForceDirectories(platform_, std::string(kTemp) + "\\Plain\\A\\B", true));
}

TEST_F(FileOpsTest, ForceDirectoriesOfOneFolderFromManyThreadsSucceedsForAll) {
  const std::string deep = std::string(kTemp) + "\\Race\\A\\B\\C\\D";
  std::atomic<int> succeeded = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      if (ForceDirectories(platform_, deep)) ++succeeded;
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(succeeded.load(), 6);
  EXPECT_TRUE(DirectoryExists(platform_, deep));
}

TEST(IsRealEntryNameTest, OnlyNamesThatStayInsideTheirFolder) {
  for (const char* name : {"a.lnk", "README", ".profile", "a b", "x."}) {
    EXPECT_TRUE(IsRealEntryName(name)) << name;
  }
  for (const char* name : {"", ".", "..", " ", "...", ". .", "..\\x", "a/b", "x\\"}) {
    EXPECT_FALSE(IsRealEntryName(name)) << name;
  }
}

}  // namespace
}  // namespace lw::adminlib::test
