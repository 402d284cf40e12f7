#include <atomic>
#include <thread>

#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

using LabConcurrencyTest = LabFixture;

// Thirty workers on shared and separate machines: connect, read, write, mount and unmount hives
// and files, all at once. TSan watches the lab's locking; the counts check nothing got lost.
TEST_F(LabConcurrencyTest, ThirtyThreadsOnSharedAndSeparateMachines) {
  const std::vector<std::string> machines{"XP01", "VISTA01", "W2K01", "NT4SRV", "ADMINPC"};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 30; ++t) {
    threads.emplace_back([&, t] {
      const std::string machine = machines[static_cast<std::size_t>(t) % machines.size()];
      for (int round = 0; round < 20; ++round) {
        HKey root = kNoKey, key = kNoKey;
        if (registry->ConnectRegistry(machine, kHKeyLocalMachine, &root) != kErrorSuccess) {
          ++failures;
          continue;
        }
        const std::string own = "SOFTWARE\\Stress\\T" + std::to_string(t);
        if (registry->CreateKey(root, own, kKeyReadWrite, nullptr, &key, nullptr) ||
            registry->SetValue(key, "Round",
                               {RegType::Dword, {static_cast<std::uint8_t>(round), 0, 0, 0}})) {
          ++failures;
        }
        registry->CloseKey(key);
        if (ReadString(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion")
                .empty()) {
          ++failures;
        }
        registry->CloseKey(root);

        HKey users = kNoKey;
        if (machine == "VISTA01" && registry->ConnectRegistry(machine, kHKeyUsers, &users) == 0) {
          // Only one thread can hold the hive; the others see it loaded or in use.
          const WinError loaded =
              registry->LoadKey(users, "T" + std::to_string(t), "C:\\Users\\mbrown\\NTUSER.DAT");
          if (loaded == kErrorSuccess) {
            if (registry->UnLoadKey(users, "T" + std::to_string(t))) ++failures;
          } else if (loaded != kErrorSharingViolation) {
            ++failures;
          }
          registry->CloseKey(users);
        }
        const std::string file = "\\\\" + machine + "\\C$\\stress-" + std::to_string(t) + ".txt";
        const std::vector<std::uint8_t> bytes(64, static_cast<std::uint8_t>(t));
        if (files->WriteWholeFile(file, bytes) || files->DeleteFile(file)) ++failures;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(lab->UserHives("VISTA01"), (std::vector<std::string>{".DEFAULT", "S-1-5-18"}));
  EXPECT_GT(lab->Counts("XP01")[Facility::Registry], 0u);
  // Each write is the create, write and close of a temporary file (no flush) and its move over
  // the target, which names both files; then the delete.
  EXPECT_EQ(lab->Counts("XP01")[Facility::Files], 6u * 20u * 6u);
}

}  // namespace
}  // namespace lw::platform::lab
