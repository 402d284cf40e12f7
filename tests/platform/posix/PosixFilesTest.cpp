#include "platform/posix/PosixFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/support/TestSupport.h"

namespace lw::platform::posix {
namespace {

namespace fs = std::filesystem;
using lw::test::ReadText;
using lw::test::TempDir;
using lw::test::WriteText;

// A file, a read-only file, an empty folder and a folder with a file in it.
void FillSample(const std::string& root) {
  WriteText(root + "/file.txt", "hello");
  WriteText(root + "/readonly.txt", "keep");
  ::chmod((root + "/readonly.txt").c_str(), 0444);
  fs::create_directory(root + "/empty");
  WriteText(root + "/full/inner.txt", "x");
}

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { FillSample(root_.str()); }

  std::string Path(const std::string& relative) const { return root_.str() + "/" + relative; }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(root_.path())) {
      names.insert(item.path().filename().string());
    }
    return names;
  }

  TempDir root_;
  PosixFiles files_;
};

struct FileCase {
  const char* what;
  std::function<WinError(PosixFiles&, const std::function<std::string(const char*)>&)> call;
  WinError expected;
};

TEST_F(PosixFilesTest, CallsAnswerWithWin32Codes) {
  const FileCase cases[] = {
      {"create new folder", [](auto& f, auto p) { return f.CreateDirectory(p("new")); }, 0},
      {"create existing folder", [](auto& f, auto p) { return f.CreateDirectory(p("empty")); },
       183},
      {"create over a file", [](auto& f, auto p) { return f.CreateDirectory(p("file.txt")); }, 183},
      {"create in missing folder", [](auto& f, auto p) { return f.CreateDirectory(p("no/new")); },
       3},
      {"remove full folder", [](auto& f, auto p) { return f.RemoveDirectory(p("full")); }, 145},
      {"remove missing folder", [](auto& f, auto p) { return f.RemoveDirectory(p("none")); }, 2},
      {"remove in missing folder", [](auto& f, auto p) { return f.RemoveDirectory(p("no/x")); }, 3},
      {"remove a file", [](auto& f, auto p) { return f.RemoveDirectory(p("file.txt")); }, 267},
      {"remove empty folder", [](auto& f, auto p) { return f.RemoveDirectory(p("empty")); }, 0},
      {"copy missing source",
       [](auto& f, auto p) { return f.CopyFile(p("none.txt"), p("c.txt"), false); }, 2},
      {"copy source in missing folder",
       [](auto& f, auto p) { return f.CopyFile(p("no/a.txt"), p("c.txt"), false); }, 3},
      {"copy to missing folder",
       [](auto& f, auto p) { return f.CopyFile(p("file.txt"), p("no/c.txt"), false); }, 3},
      {"copy onto existing, fail if exists",
       [](auto& f, auto p) { return f.CopyFile(p("file.txt"), p("full/inner.txt"), true); }, 80},
      {"copy onto read-only",
       [](auto& f, auto p) { return f.CopyFile(p("file.txt"), p("readonly.txt"), false); }, 5},
      {"copy a folder", [](auto& f, auto p) { return f.CopyFile(p("full"), p("c"), false); }, 5},
      {"copy onto a folder",
       [](auto& f, auto p) { return f.CopyFile(p("file.txt"), p("empty"), false); }, 5},
      {"move onto existing",
       [](auto& f, auto p) { return f.MoveFile(p("file.txt"), p("readonly.txt")); }, 183},
      {"move folder onto folder", [](auto& f, auto p) { return f.MoveFile(p("full"), p("empty")); },
       183},
      {"move missing source", [](auto& f, auto p) { return f.MoveFile(p("none"), p("m")); }, 2},
      {"move to missing folder",
       [](auto& f, auto p) { return f.MoveFile(p("file.txt"), p("no/m.txt")); }, 3},
      {"delete missing file", [](auto& f, auto p) { return f.DeleteFile(p("none.txt")); }, 2},
      {"delete in missing folder", [](auto& f, auto p) { return f.DeleteFile(p("no/a.txt")); }, 3},
      {"delete a folder", [](auto& f, auto p) { return f.DeleteFile(p("empty")); }, 5},
      {"delete read-only file", [](auto& f, auto p) { return f.DeleteFile(p("readonly.txt")); }, 5},
      {"delete a file", [](auto& f, auto p) { return f.DeleteFile(p("file.txt")); }, 0},
      {"attributes of missing file",
       [](auto& f, auto p) { return f.SetFileAttributes(p("none.txt"), 0x01); }, 2},
      {"attributes in missing folder",
       [](auto& f, auto p) { return f.SetFileAttributes(p("no/a.txt"), 0x01); }, 3},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    FillSample(fresh.str());
    const auto path = [&](const char* relative) { return fresh.str() + "/" + relative; };
    SetThreadLastError(0);
    EXPECT_EQ(c.call(files_, path), c.expected) << c.what;
    if (c.expected != 0) {
      EXPECT_EQ(GetThreadLastError(), c.expected) << c.what << " (last error)";
    }
  }
}

TEST_F(PosixFilesTest, AttributesFollowTheOwnerWriteBit) {
  EXPECT_EQ(files_.GetFileAttributes(Path("empty")), 0x10u);
  EXPECT_EQ(files_.GetFileAttributes(Path("file.txt")), 0x20u);
  EXPECT_EQ(files_.GetFileAttributes(Path("readonly.txt")), 0x21u);

  const std::pair<const char*, WinError> missing[] = {
      {"none.txt", 2}, {"no/none.txt", 3}, {"file.txt/x", 3}};
  for (const auto& [relative, code] : missing) {
    SetThreadLastError(0);
    EXPECT_EQ(files_.GetFileAttributes(Path(relative)), kInvalidFileAttributes) << relative;
    EXPECT_EQ(GetThreadLastError(), code) << relative;
  }
}

TEST_F(PosixFilesTest, ReadOnlyIsEnforcedEvenForRoot) {
  const auto file = Path("file.txt");
  ASSERT_EQ(files_.SetFileAttributes(file, kFileAttributeReadOnly | kFileAttributeArchive), 0u);
  EXPECT_EQ(files_.GetFileAttributes(file), 0x21u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u) << "nobody may write a read-only file";

  EXPECT_EQ(files_.DeleteFile(file), kErrorAccessDenied);
  std::unique_ptr<FileStream> stream;
  OpenFileOptions write;
  write.write = true;
  EXPECT_EQ(files_.OpenFile(file, write, &stream), kErrorAccessDenied);
  OpenFileOptions replace;
  replace.disposition = CreateDisposition::CreateAlways;
  EXPECT_EQ(files_.OpenFile(file, replace, &stream), kErrorAccessDenied);
  EXPECT_EQ(ReadText(file), "hello");
  EXPECT_EQ(files_.OpenFile(file, OpenFileOptions{}, &stream), 0u) << "reading stays allowed";
  stream.reset();

  ASSERT_EQ(files_.SetFileAttributes(file, kFileAttributeNormal), 0u);
  EXPECT_EQ(files_.GetFileAttributes(file), 0x20u);
  EXPECT_EQ(files_.DeleteFile(file), 0u);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(PosixFilesTest, CopyKeepsContentReadOnlyAndTimeAndLeavesNoTemporary) {
  const auto source = Path("readonly.txt");
  const struct timespec times[2] = {{1'000'000'000, 0}, {1'234'567'890, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

  ASSERT_EQ(files_.CopyFile(source, Path("copy.txt"), true), 0u);
  EXPECT_EQ(ReadText(Path("copy.txt")), "keep");
  EXPECT_EQ(files_.GetFileAttributes(Path("copy.txt")), 0x21u);
  struct stat info {};
  ASSERT_EQ(::stat(Path("copy.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1'234'567'890);

  // Replacing a writable destination takes the source's content and attributes.
  ASSERT_EQ(files_.CopyFile(Path("full/inner.txt"), Path("file.txt"), false), 0u);
  EXPECT_EQ(ReadText(Path("file.txt")), "x");
  EXPECT_EQ(Names(),
            (std::set<std::string>{"copy.txt", "empty", "file.txt", "full", "readonly.txt"}));
}

TEST_F(PosixFilesTest, RefusedCopyLeavesTheDestinationAsItWas) {
  std::unique_ptr<FileStream> held;
  ASSERT_EQ(files_.OpenFile(Path("file.txt"), OpenFileOptions{}, &held), 0u);
  EXPECT_EQ(files_.CopyFile(Path("full/inner.txt"), Path("file.txt"), false),
            kErrorSharingViolation);
  EXPECT_EQ(ReadText(Path("file.txt")), "hello");
  EXPECT_EQ(Names(), (std::set<std::string>{"empty", "file.txt", "full", "readonly.txt"}));
}

TEST_F(PosixFilesTest, MoveRenamesFilesAndFolders) {
  ASSERT_EQ(files_.MoveFile(Path("readonly.txt"), Path("empty/moved.txt")), 0u);
  EXPECT_EQ(ReadText(Path("empty/moved.txt")), "keep");
  EXPECT_EQ(files_.GetFileAttributes(Path("empty/moved.txt")), 0x21u);
  ASSERT_EQ(files_.MoveFile(Path("full"), Path("renamed")), 0u);
  EXPECT_EQ(ReadText(Path("renamed/inner.txt")), "x");
  EXPECT_EQ(Names(), (std::set<std::string>{"empty", "file.txt", "renamed"}));
}

TEST_F(PosixFilesTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  struct stat here {};
  struct stat there {};
  if (::stat(root_.str().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "needs /dev/shm on another file system";
  }
  const std::string target = "/dev/shm/linkwright-move-" + std::to_string(::getpid());
  fs::remove_all(target);
  fs::create_directory(target);
  EXPECT_EQ(files_.MoveFile(Path("readonly.txt"), target + "/r.txt"), 0u);
  EXPECT_EQ(ReadText(target + "/r.txt"), "keep");
  EXPECT_EQ(files_.GetFileAttributes(target + "/r.txt"), 0x21u);
  EXPECT_FALSE(fs::exists(Path("readonly.txt")));
  EXPECT_EQ(files_.MoveFile(Path("file.txt"), target + "/r.txt"), kErrorAlreadyExists);
  EXPECT_EQ(files_.MoveFile(Path("full"), target + "/full"), 17u) << "folders stay on their disk";
  EXPECT_TRUE(fs::exists(Path("full/inner.txt")));
  fs::remove_all(target);
}

}  // namespace
}  // namespace lw::platform::posix
