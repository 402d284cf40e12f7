#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/PosixFiles.h"
#include "tests/platform/posix/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::posix {
namespace {

namespace fs = std::filesystem;
using lw::test::ReadText;
using lw::test::WriteText;

OpenFileOptions Options(CreateDisposition disposition, bool write = false, bool share = true) {
  OpenFileOptions options;
  options.disposition = disposition;
  options.write = write;
  options.shareRead = share;
  options.shareWrite = share;
  return options;
}

OpenFileOptions Exclusive() {
  return Options(CreateDisposition::OpenExisting, true, false);
}
OpenFileOptions Shared() {
  return Options(CreateDisposition::OpenExisting);
}

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteText(File(), "old"); }
  std::string File() const { return root_.str() + "/file.txt"; }

  lw::test::TempDir root_;
  PosixFiles files_;
};

TEST_F(OpenFileTest, DispositionsAnswerAsCreateFile) {
  struct Case {
    const char* name;
    CreateDisposition disposition;
    WinError code;
    WinError lastError;   // what the thread's last error says afterwards
    const char* content;  // of the file afterwards, nullptr when there is none
  };
  const Case cases[] = {
      {"file.txt", CreateDisposition::CreateNew, 80, 80, "old"},
      {"new.txt", CreateDisposition::CreateNew, 0, 0, ""},
      {"file.txt", CreateDisposition::CreateAlways, 0, 183, ""},
      {"new.txt", CreateDisposition::CreateAlways, 0, 0, ""},
      {"file.txt", CreateDisposition::OpenAlways, 0, 183, "old"},
      {"new.txt", CreateDisposition::OpenAlways, 0, 0, ""},
      {"file.txt", CreateDisposition::OpenExisting, 0, 0, "old"},
      {"new.txt", CreateDisposition::OpenExisting, 2, 2, nullptr},
      {"no/new.txt", CreateDisposition::OpenAlways, 3, 3, nullptr},
      {"", CreateDisposition::OpenExisting, 5, 5, nullptr},  // the folder itself
  };
  for (const auto& c : cases) {
    fs::remove(root_.path() / "new.txt");
    WriteText(File(), "old");
    const std::string path = root_.str() + "/" + c.name;
    std::unique_ptr<FileStream> stream;
    SetThreadLastError(7);
    EXPECT_EQ(files_.OpenFile(path, Options(c.disposition, true), &stream), c.code) << c.name;
    EXPECT_EQ(GetThreadLastError(), c.lastError) << c.name;
    EXPECT_EQ(stream != nullptr, c.code == 0) << c.name;
    stream.reset();
    if (c.content != nullptr) {
      EXPECT_EQ(ReadText(path), c.content) << c.name;
    } else if (!std::string(c.name).empty()) {
      EXPECT_FALSE(fs::exists(path)) << c.name;
    }
  }
}

TEST_F(OpenFileTest, StreamReadsWritesAndAppends) {
  std::unique_ptr<FileStream> stream;
  ASSERT_EQ(files_.OpenFile(File(), Options(CreateDisposition::OpenExisting, true, false), &stream),
            0u);
  ASSERT_EQ(stream->SeekToEnd(), 0u);
  const std::vector<std::uint8_t> more = {'+', '1'};
  ASSERT_EQ(stream->Write(more), 0u);
  ASSERT_EQ(stream->Flush(), 0u);
  stream.reset();
  EXPECT_EQ(ReadText(File()), "old+1");

  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(files_.ReadWholeFile(File(), platform::kMaxLinkFileBytes, &bytes), 0u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old+1");

  ASSERT_EQ(files_.OpenFile(File(), Shared(), &stream), 0u);
  EXPECT_EQ(stream->Write(more), kErrorAccessDenied) << "opened for reading only";
}

TEST_F(OpenFileTest, ExclusiveAndSharedOpensExcludeEachOther) {
  std::unique_ptr<FileStream> first;
  std::unique_ptr<FileStream> second;
  ASSERT_EQ(files_.OpenFile(File(), Exclusive(), &first), 0u);
  EXPECT_EQ(files_.OpenFile(File(), Shared(), &second), kErrorSharingViolation);
  EXPECT_EQ(files_.OpenFile(File(), Exclusive(), &second), kErrorSharingViolation);
  EXPECT_EQ(GetThreadLastError(), kErrorSharingViolation);
  // A refused CREATE_ALWAYS must not have emptied the file on its way.
  EXPECT_EQ(files_.OpenFile(File(), Options(CreateDisposition::CreateAlways, true), &second),
            kErrorSharingViolation);
  EXPECT_EQ(files_.DeleteFile(File()), kErrorSharingViolation);
  EXPECT_EQ(files_.MoveFile(File(), root_.str() + "/moved.txt"), kErrorSharingViolation);
  EXPECT_EQ(ReadText(File()), "old");
  first.reset();

  ASSERT_EQ(files_.OpenFile(File(), Shared(), &first), 0u);
  EXPECT_EQ(files_.OpenFile(File(), Shared(), &second), 0u) << "shared opens coexist";
  second.reset();
  EXPECT_EQ(files_.OpenFile(File(), Exclusive(), &second), kErrorSharingViolation);
  // The same file by another name is the same file.
  fs::create_hard_link(File(), root_.path() / "alias.txt");
  EXPECT_EQ(files_.OpenFile(root_.str() + "/alias.txt", Exclusive(), &second),
            kErrorSharingViolation);
  first.reset();
  EXPECT_EQ(files_.OpenFile(File(), Exclusive(), &second), 0u);
}

TEST_F(OpenFileTest, OtherProcessesAreKeptOutBothWays) {
  const std::string file = File();
  const auto openInChild = [file](OpenFileOptions options) {
    return [file, options]() -> std::uint32_t {
      PosixFiles files;
      std::unique_ptr<FileStream> stream;
      return files.OpenFile(file, options, &stream);
    };
  };
  // Children are forked before the parent opens, so they inherit none of its opens.
  std::unique_ptr<FileStream> held;
  {
    ChildProcess shared(openInChild(Shared()));
    ASSERT_EQ(files_.OpenFile(file, Exclusive(), &held), 0u);
    shared.Go();
    EXPECT_EQ(shared.Result(), kErrorSharingViolation);
    held.reset();
  }
  {
    ChildProcess exclusive(openInChild(Exclusive()));
    ChildProcess shared(openInChild(Shared()));
    ASSERT_EQ(files_.OpenFile(file, Shared(), &held), 0u);
    exclusive.Go();
    EXPECT_EQ(exclusive.Result(), kErrorSharingViolation);
    shared.Go();
    EXPECT_EQ(shared.Result(), 0u);
    held.reset();
  }
  ChildProcess later(openInChild(Exclusive()));
  later.Go();
  EXPECT_EQ(later.Result(), 0u) << "closing the last stream lets others in";
}

TEST_F(OpenFileTest, ManyThreadsSeeOnlyWholeFilesAndSharingViolations) {
  const std::vector<std::uint8_t> content(4096, 'z');
  lw::test::WriteBytes(File(), content);
  std::mutex seenMutex;
  std::set<WinError> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string copy = root_.str() + "/copy" + std::to_string(t);
      for (int i = 0; i < 50; ++i) {
        std::vector<std::uint8_t> bytes;
        const WinError codes[] = {
            files_.WriteWholeFile(File(), content),
            files_.ReadWholeFile(File(), platform::kMaxLinkFileBytes, &bytes),
            files_.CopyFile(File(), copy, false),
            files_.DeleteFile(copy),
        };
        std::lock_guard lock(seenMutex);
        seen.insert(std::begin(codes), std::end(codes));
        // A reader never sees a half-written file: WriteWholeFile moves a whole one over it.
        if (codes[1] == 0) {
          EXPECT_EQ(bytes, content);
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  seen.erase(kErrorSuccess);
  seen.erase(kErrorSharingViolation);
  seen.erase(kErrorFileNotFound);  // deleting a copy another step failed to make
  EXPECT_TRUE(seen.empty()) << *seen.begin();
  std::unique_ptr<FileStream> stream;
  EXPECT_EQ(files_.OpenFile(File(), Exclusive(), &stream), 0u) << "every stream let go";
}

}  // namespace
}  // namespace lw::platform::posix
