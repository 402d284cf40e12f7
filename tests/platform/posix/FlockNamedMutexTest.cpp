#include "platform/posix/FlockNamedMutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/posix/PosixSystem.h"
#include "tests/platform/posix/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::posix {
namespace {

// Lock files go to a folder of the test's own, which takes them away afterwards.
class FlockNamedMutexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", folder_.str().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

  lw::test::TempDir folder_;
  std::optional<std::string> saved_;
};

// A name no other test run shares, so parallel runs do not wait for each other.
std::string UniqueName(const char* what) {
  return std::string("Linkwright.Test.") + what + "." + std::to_string(::getpid());
}

std::unique_ptr<NamedMutex> Open(const std::string& name) {
  std::unique_ptr<NamedMutex> mutex;
  PosixSystem system({});
  EXPECT_EQ(system.CreateNamedMutex(name, &mutex), 0u);
  return mutex;
}

TEST_F(FlockNamedMutexTest, LockFileIsNamedAfterTheExactName) {
  const std::string path = NamedMutexLockPath("Global\\Linkwright");
  EXPECT_TRUE(
      std::regex_match(path, std::regex(folder_.str() + "/linkwright-mutex-[0-9a-f]{16}\\.lock")))
      << path;
  EXPECT_EQ(path, NamedMutexLockPath("Global\\Linkwright"));
  EXPECT_NE(path, NamedMutexLockPath("global\\linkwright")) << "mutex names keep their case";
}

TEST_F(FlockNamedMutexTest, ThreadsWithTheirOwnHandlesAreSerialised) {
  const std::string name = UniqueName("threads");
  std::atomic<int> inside = 0;
  std::atomic<int> overlaps = 0;
  const auto worker = [&] {
    auto mutex = Open(name);
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(mutex->Wait(kInfiniteWait), 0u);
      if (inside.fetch_add(1) != 0) ++overlaps;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      inside.fetch_sub(1);
      ASSERT_EQ(mutex->Release(), 0u);
    }
  };
  std::thread first(worker);
  std::thread second(worker);
  first.join();
  second.join();
  EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(FlockNamedMutexTest, ProcessesAreSerialised) {
  const std::string name = UniqueName("processes");
  const std::string log = folder_.str() + "/log";
  // Each holder writes "(" and ")" one after the other while it owns the mutex.
  const auto hold = [name, log](char id) {
    auto mutex = Open(name);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    for (int i = 0; i < 30; ++i) {
      if (mutex->Wait(kInfiniteWait) != 0) return 1u;
      const char open[2] = {'(', id};
      const char close[2] = {id, ')'};
      if (::write(fd, open, 2) != 2) return 2u;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      if (::write(fd, close, 2) != 2) return 2u;
      if (mutex->Release() != 0) return 3u;
    }
    ::close(fd);
    return 0u;
  };
  ChildProcess child([&] { return hold('c'); });
  child.Go();
  EXPECT_EQ(hold('p'), 0u);
  EXPECT_EQ(child.Result(), 0u);

  const std::string text = lw::test::ReadText(log);
  ASSERT_EQ(text.size(), 240u);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::string turn = text.substr(i, 4);
    EXPECT_TRUE(turn == "(pp)" || turn == "(cc)") << "interleaved at " << i << ": " << text;
  }
}

TEST_F(FlockNamedMutexTest, AWaiterIsServedWhileAnotherThreadRetakesTheMutexAtOnce) {
  const std::string name = UniqueName("fair");
  std::atomic<bool> stop = false;
  std::atomic<bool> started = false;
  std::thread greedy([&] {
    auto mutex = Open(name);
    while (!stop) {
      ASSERT_EQ(mutex->Wait(kInfiniteWait), 0u);
      started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_EQ(mutex->Release(), 0u);
    }
  });
  while (!started)
    std::this_thread::yield();
  auto waiter = Open(name);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(waiter->Wait(500), 0u) << "starved at round " << i;
    ASSERT_EQ(waiter->Release(), 0u);
  }
  stop = true;
  greedy.join();
}

TEST_F(FlockNamedMutexTest, WaitTimesOutWhileAnotherHolds) {
  const std::string name = UniqueName("timeout");
  auto holder = Open(name);
  ChildProcess child([&] {
    auto mine = Open(name);
    return mine->Wait(0);
  });
  ASSERT_EQ(holder->Wait(0), 0u);
  child.Go();
  EXPECT_EQ(child.Result(), kErrorWaitTimeout);

  auto other = Open(name);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(other->Wait(60), kErrorWaitTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  // The holder's own thread is refused the same way when it comes through another handle.
  std::thread([&] { EXPECT_EQ(holder->Wait(20), kErrorWaitTimeout); }).join();

  ASSERT_EQ(holder->Release(), 0u);
  EXPECT_EQ(other->Wait(1000), 0u);
  EXPECT_EQ(other->Release(), 0u);
}

TEST_F(FlockNamedMutexTest, OnlyTheOwningThreadReleasesOncePerWait) {
  auto mutex = Open(UniqueName("owner"));
  SetThreadLastError(0);
  EXPECT_EQ(mutex->Release(), kErrorNotOwner);
  EXPECT_EQ(GetThreadLastError(), kErrorNotOwner);
  EXPECT_EQ(WindowsErrorText(kErrorNotOwner), "Attempt to release mutex not owned by caller.");

  ASSERT_EQ(mutex->Wait(0), 0u);
  ASSERT_EQ(mutex->Wait(0), 0u) << "the owner may wait again";
  std::thread([&] { EXPECT_EQ(mutex->Release(), kErrorNotOwner); }).join();
  EXPECT_EQ(mutex->Release(), 0u);
  EXPECT_EQ(mutex->Release(), 0u);
  EXPECT_EQ(mutex->Release(), kErrorNotOwner);
}

}  // namespace
}  // namespace lw::platform::posix
