#include "adminlib/VktLog.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/adminlib/TestHost.h"
#include "tests/support/TestSupport.h"

namespace lw::adminlib::test {
namespace {

using platform::WinError;

/// Host files whose streams fail the way a full disk fails, at the step chosen.
class FailingFiles : public platform::Files {
 public:
  enum class Step { Seek, Write, Flush };
  explicit FailingFiles(Step step) : step_(step) {}

  WinError CreateDirectory(std::string_view path) override { return host_->CreateDirectory(path); }
  WinError RemoveDirectory(std::string_view path) override { return host_->RemoveDirectory(path); }
  WinError CopyFile(std::string_view source, std::string_view destination,
                    bool failIfExists) override {
    return host_->CopyFile(source, destination, failIfExists);
  }
  WinError MoveFile(std::string_view source, std::string_view destination) override {
    return host_->MoveFile(source, destination);
  }
  WinError MoveFileReplacing(std::string_view source, std::string_view destination) override {
    return host_->MoveFileReplacing(source, destination);
  }
  WinError DeleteFile(std::string_view path) override { return host_->DeleteFile(path); }
  std::uint32_t GetFileAttributes(std::string_view path) override {
    return host_->GetFileAttributes(path);
  }
  WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) override {
    return host_->SetFileAttributes(path, attributes);
  }
  WinError FindFiles(std::string_view pattern, std::vector<platform::FindData>* entries) override {
    return host_->FindFiles(pattern, entries);
  }

  WinError OpenFile(std::string_view path, const platform::OpenFileOptions& options,
                    std::unique_ptr<platform::FileStream>* stream) override {
    std::unique_ptr<platform::FileStream> real;
    if (WinError error = host_->OpenFile(path, options, &real)) return error;
    *stream = std::make_unique<Stream>(std::move(real), step_);
    return platform::kErrorSuccess;
  }

 private:
  class Stream : public platform::FileStream {
   public:
    Stream(std::unique_ptr<platform::FileStream> real, Step step)
        : real_(std::move(real)), step_(step) {}
    WinError Read(std::span<std::uint8_t> buffer, std::size_t* read) override {
      return real_->Read(buffer, read);
    }
    WinError Write(std::span<const std::uint8_t> bytes) override {
      return step_ == Step::Write ? platform::kErrorDiskFull : real_->Write(bytes);
    }
    WinError SeekToEnd() override {
      return step_ == Step::Seek ? platform::kErrorInvalidHandle : real_->SeekToEnd();
    }
    WinError Flush() override {
      return step_ == Step::Flush ? platform::kErrorDiskFull : real_->Flush();
    }

   private:
    std::unique_ptr<platform::FileStream> real_;
    Step step_;
  };
  Step step_;
  std::shared_ptr<platform::Files> host_ = platform::CreateHostFiles();
};

class VktLogTest : public ::testing::Test {
 protected:
  std::unique_ptr<TVktLog> MakeLog(const std::string& name, std::uint8_t mode,
                                   std::shared_ptr<platform::Files> files = nullptr) {
    if (!files) files = platform::CreateHostFiles();
    return std::make_unique<TVktLog>(files, system_, (dir_.path() / name).string(), mode);
  }
  std::string Text(const std::string& name) { return lw::test::ReadText(dir_.path() / name); }

  /// Whether another thread can take the log's named mutex at once.
  bool MutexIsFree(const std::string& name) {
    return std::async(std::launch::async,
                      [&] {
                        std::unique_ptr<platform::NamedMutex> mutex;
                        system_->CreateNamedMutex(LogMutexName((dir_.path() / name).string()),
                                                  &mutex);
                        const bool taken = mutex->Wait(0) == platform::kErrorSuccess;
                        if (taken) mutex->Release();
                        return taken;
                      })
        .get();
  }

  lw::test::TempDir dir_;
  std::shared_ptr<TestSystem> system_ = std::make_shared<TestSystem>();
};

TEST(LogMutexNameTest, BackslashesBecomeDotsAndLettersLowerCase) {
  EXPECT_EQ(LogMutexName("C:\\Program Files\\Linkwright\\Linkwright.Log"),
            "c:.program files.linkwright.linkwright.log");
  EXPECT_EQ(LogMutexName("/home/Admin/Linkwright.Log"), "/home/admin/linkwright.log");
}

TEST_F(VktLogTest, CreationModeDecidesWhetherTheFirstOpenEmptiesTheFile) {
  lw::test::WriteText(dir_.path() / "new.log", "old\r\n");
  lw::test::WriteText(dir_.path() / "append.log", "old\r\n");
  auto fresh = MakeLog("new.log", TVktLog::kCreateNew);
  auto appending = MakeLog("append.log", TVktLog::kAppend);
  for (TVktLog* log : {fresh.get(), appending.get()}) {
    EXPECT_FALSE(log->IsOpen());
    log->WriteLine("one");
    log->WriteText("two");
    log->Write("\r\n");
    EXPECT_TRUE(log->IsOpen());
  }
  EXPECT_EQ(Text("new.log"), "one\r\ntwo\r\n");
  EXPECT_EQ(Text("append.log"), "old\r\none\r\ntwo\r\n");
}

TEST_F(VktLogTest, AnotherFileNameClosesTheLogAndTheNextEntryOpensTheNewFile) {
  auto log = MakeLog("a.log", TVktLog::kAppend);
  log->WriteLine("to a");
  log->SetFileName((dir_.path() / "a.log").string());
  EXPECT_TRUE(log->IsOpen());
  log->SetFileName((dir_.path() / "b.log").string());
  EXPECT_FALSE(log->IsOpen());
  log->WriteLine("to b");
  EXPECT_EQ(Text("a.log"), "to a\r\n");
  EXPECT_EQ(Text("b.log"), "to b\r\n");
}

TEST_F(VktLogTest, BeforeWriteEventCanDropAnEntry) {
  auto log = MakeLog("veto.log", TVktLog::kCreateNew);
  std::vector<std::string> seen;
  log->SetBeforeWrite([&](TVktLog& sender, std::string_view text, bool& allow) {
    EXPECT_EQ(&sender, log.get());
    EXPECT_TRUE(allow);
    seen.emplace_back(text);
    allow = text.find("secret") == std::string_view::npos;
  });
  log->WriteLine("password secret");
  EXPECT_FALSE(log->IsOpen());
  log->WriteLine("fine");
  EXPECT_EQ(seen, (std::vector<std::string>{"password secret\r\n", "fine\r\n"}));
  EXPECT_EQ(Text("veto.log"), "fine\r\n");
}

TEST_F(VktLogTest, OpenFailuresNameTheFailingStep) {
  TVktLog unnamed(platform::CreateHostFiles(), system_);
  EXPECT_THROW(
      {
        try {
          unnamed.WriteLine("x");
        } catch (const LogFileError& e) {
          EXPECT_STREQ(e.what(), "No log file name specified.");
          throw;
        }
      },
      LogFileError);

  auto missingFolder = MakeLog("no/such/folder.log", TVktLog::kCreateNew);
  try {
    missingFolder->Open();
    FAIL() << "no exception";
  } catch (const LogFileError& e) {
    EXPECT_STREQ(e.what(), "LogVkt CreateFile, Error: The system cannot find the path specified.");
  }
  EXPECT_FALSE(missingFolder->IsOpen());
}

TEST_F(VktLogTest, FailedWriteRaisesAndReleasesTheMutex) {
  const std::pair<FailingFiles::Step, const char*> cases[] = {
      {FailingFiles::Step::Seek, "LogVkt SetFilePointer, Error: The handle is invalid."},
      {FailingFiles::Step::Write,
       "LogVkt WriteFile, Error: There is not enough space on the disk."},
      {FailingFiles::Step::Flush,
       "LogVkt WriteFile, Error: There is not enough space on the disk."},
  };
  for (const auto& [step, message] : cases) {
    auto log = MakeLog("failing.log", TVktLog::kCreateNew, std::make_shared<FailingFiles>(step));
    try {
      log->WriteLine("entry");
      ADD_FAILURE() << "no exception for " << message;
    } catch (const LogFileError& e) {
      EXPECT_STREQ(e.what(), message);
    }
    EXPECT_TRUE(MutexIsFree("failing.log")) << message;
  }
}

TEST_F(VktLogTest, WriterGivesUpWhenAnotherHoldsTheFileForASecond) {
  auto log = MakeLog("busy.log", TVktLog::kCreateNew);
  log->Open();
  std::promise<void> held;
  std::promise<void> done;
  std::thread holder([&] {
    std::unique_ptr<platform::NamedMutex> mutex;
    system_->CreateNamedMutex(LogMutexName((dir_.path() / "busy.log").string()), &mutex);
    ASSERT_EQ(mutex->Wait(0), platform::kErrorSuccess);
    held.set_value();
    done.get_future().wait();
    mutex->Release();
  });
  held.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  try {
    log->WriteLine("blocked");
    ADD_FAILURE() << "no exception";
  } catch (const LogFileError& e) {
    EXPECT_STREQ(e.what(), "LogVkt WaitForSingleObject, Error: The wait operation timed out.");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  done.set_value();
  holder.join();
  log->WriteLine("later");
  EXPECT_EQ(Text("busy.log"), "later\r\n");
}

}  // namespace
}  // namespace lw::adminlib::test
