/*
 * Runs the SMB file layer against live Samba machines, skipping when no test network is present.
 * Each test builds a Files object from an SmbClient with a chosen credential, drives it through
 * UNC paths on a C$ share, and checks the result twice: once by the returned Windows code or
 * thread last error, and once by looking at the server's own folder through SambaNetwork::Drive.
 * It covers writing, listing, attributes, copies and moves across machines, failure codes, and use
 * from several threads at once.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostFacilities.h"
#include "platform/smb/SmbFiles.h"
#include "tests/platform/smb/SambaNetwork.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::smb {
namespace {

namespace fs = std::filesystem;
using test::SambaNetwork;

// Copies the characters one byte each, with no terminator, so Bytes("hi") has two elements.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The host files passed in serve paths that are not UNC, such as the local source in the copy
// test.
std::shared_ptr<Files> FilesAs(const SambaNetwork& network, const SmbCredential& credential) {
  return CreateSmbFiles(std::make_shared<SmbClient>(network.Options(credential)),
                        CreateHostFiles());
}

// Share("PC01") gives \\PC01\C$ and Share("PC01", "Windows") gives \\PC01\C$\Windows. An empty
// rest adds no trailing backslash.
std::string Share(const std::string& machine, const std::string& rest = "") {
  return "\\\\" + machine + "\\C$" + (rest.empty() ? "" : "\\" + rest);
}

TEST(SmbFilesNetworkTest, WritesReadsAndDeletesAFileOnAnAdministrativeShare) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto files = FilesAs(network, network.administrator);
  const std::string machine = network.machines[0];
  // Spaces and parentheses in the name make the path go through URL encoding on its way to the
  // server.
  const std::string path = Share(machine, R"(Users\Public\Desktop\Read Me (1).txt)");
  // The server-side path uses the host's forward slashes under the machine's C folder.
  const fs::path onServer = network.Drive(machine) / "Users/Public/Desktop/Read Me (1).txt";

  ASSERT_EQ(files->WriteWholeFile(path, Bytes("hello\r\n")), kErrorSuccess);
  EXPECT_EQ(lw::test::ReadText(onServer), "hello\r\n");
  std::vector<std::uint8_t> back;
  ASSERT_EQ(files->ReadWholeFile(path, kMaxLinkFileBytes, &back), kErrorSuccess);
  EXPECT_EQ(back, Bytes("hello\r\n"));
  EXPECT_FALSE(files->GetFileAttributes(path) & kFileAttributeDirectory);

  ASSERT_EQ(files->DeleteFile(path), kErrorSuccess);
  EXPECT_FALSE(fs::exists(onServer));
  EXPECT_EQ(files->GetFileAttributes(path), kInvalidFileAttributes);
  // A failed GetFileAttributes returns kInvalidFileAttributes and leaves the reason in the
  // thread's last error.
  EXPECT_EQ(GetThreadLastError(), kErrorFileNotFound);
}

// What each failure of a request on a share says, with Windows' codes.
TEST(SmbFilesNetworkTest, FailuresCarryTheCodesWindowsGives) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  const std::string machine = network.machines[0];
  SmbCredential wrongPassword = network.administrator;
  wrongPassword.password += "x";
  struct Case {
    const char* what;
    const SmbCredential* credential;
    std::string path;
    WinError expected;
  };
  // A user in the name is refused by the path parser before any connection is made, which is why
  // it reports kErrorBadNetPath just as an unreachable machine does.
  const Case cases[] = {
      {"a wrong password", &wrongPassword, Share(machine, "Windows"), kErrorLogonFailure},
      {"a user without rights", &network.user, Share(machine, "Windows"), kErrorAccessDenied},
      {"a machine that is down", &network.administrator, Share(network.downMachine, "Windows"),
       kErrorBadNetPath},
      {"a name nobody knows", &network.administrator, Share("NOSUCHPC", "Windows"),
       kErrorBadNetPath},
      {"a share the machine lacks", &network.administrator, "\\\\" + machine + "\\Q$\\Windows",
       kErrorBadNetName},
      {"a missing file", &network.administrator, Share(machine, R"(Windows\nothing.ini)"),
       kErrorFileNotFound},
      {"a missing folder", &network.administrator, Share(machine, R"(Nowhere\nothing.ini)"),
       kErrorPathNotFound},
      {"a user in the name", &network.administrator, "\\\\Administrator@" + machine + "\\C$",
       kErrorBadNetPath},
  };
  // Each case gets a fresh Files with its own credential, and both the attribute query and the
  // whole-file read must report the same code.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = FilesAs(network, *c.credential);
    EXPECT_EQ(files->GetFileAttributes(c.path), kInvalidFileAttributes);
    EXPECT_EQ(GetThreadLastError(), c.expected);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(files->ReadWholeFile(c.path, kMaxLinkFileBytes, &bytes), c.expected);
  }
}

TEST(SmbFilesNetworkTest, FoldersAreMadeListedAndRemovedAsWindowsDoes) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto files = FilesAs(network, network.administrator);
  // 1 % size picks the second machine when there are two or more, and the only one when there is
  // one (1 % 1 = 0).
  const std::string machine = network.machines[1 % network.machines.size()];
  const std::string folder = Share(machine, R"(Users\Public\Desktop\Tools)");

  // The folder is not created because its parent Nowhere is missing, so no intermediate folders
  // are made.
  EXPECT_EQ(files->CreateDirectory(Share(machine, R"(Users\Public\Nowhere\Tools)")),
            kErrorPathNotFound);
  ASSERT_EQ(files->CreateDirectory(folder), kErrorSuccess);
  EXPECT_EQ(files->CreateDirectory(folder), kErrorAlreadyExists);
  EXPECT_EQ(files->GetFileAttributes(folder) & kFileAttributeDirectory, kFileAttributeDirectory);
  ASSERT_EQ(files->WriteWholeFile(folder + "\\a.lnk", Bytes("L")), kErrorSuccess);
  ASSERT_EQ(files->WriteWholeFile(folder + "\\b.txt", Bytes("text")), kErrorSuccess);

  std::vector<FindData> entries;
  // *.LNK matches a.lnk, so the pattern is matched regardless of case. The size of 1 comes from
  // the one-byte "L" written above.
  ASSERT_EQ(files->FindFiles(folder + "\\*.LNK", &entries), kErrorSuccess);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.lnk");
  EXPECT_EQ(entries[0].size, 1u);
  // entries is reused, so FindFiles must replace its contents; if it appended, a.lnk would be
  // listed twice and the name check would fail.
  ASSERT_EQ(files->FindFiles(folder + "\\*", &entries), kErrorSuccess);
  std::vector<std::string> names;
  for (const FindData& entry : entries)
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  // As on Windows, a wildcard listing includes the "." and ".." entries, and their order is not
  // fixed, hence the sort.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.lnk", "b.txt"}));
  // A pattern with no match is kErrorFileNotFound, while a missing folder in the pattern is
  // kErrorPathNotFound.
  EXPECT_EQ(files->FindFiles(folder + "\\*.doc", &entries), kErrorFileNotFound);
  EXPECT_EQ(files->FindFiles(folder + "\\Missing\\*", &entries), kErrorPathNotFound);

  EXPECT_EQ(files->RemoveDirectory(folder), kErrorDirNotEmpty);
  EXPECT_EQ(files->DeleteFile(folder), kErrorAccessDenied);  // DeleteFile refuses a folder
  EXPECT_TRUE(fs::is_directory(network.Drive(machine) / "Users/Public/Desktop/Tools"));
  // RemoveDirectory on a file reports kErrorDirectory, not success and not access denied.
  EXPECT_EQ(files->RemoveDirectory(folder + "\\b.txt"), kErrorDirectory);
  ASSERT_EQ(files->DeleteFile(folder + "\\a.lnk"), kErrorSuccess);
  ASSERT_EQ(files->DeleteFile(folder + "\\b.txt"), kErrorSuccess);
  ASSERT_EQ(files->RemoveDirectory(folder), kErrorSuccess);
  EXPECT_FALSE(fs::exists(network.Drive(machine) / "Users/Public/Desktop/Tools"));
}

TEST(SmbFilesNetworkTest, AttributesAreSetAndReadBack) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto files = FilesAs(network, network.administrator);
  // A name of this run's own: a file a failed earlier run left read-only is not in the way.
  const std::string path = Share(
      network.machines[0], R"(Users\Public\Documents\flags)" + std::to_string(::getpid()) + ".txt");
  // The file is written before its attributes are set, so a failed earlier step leaves nothing
  // read-only behind.
  ASSERT_EQ(files->WriteWholeFile(path, Bytes("x")), kErrorSuccess);
  ASSERT_EQ(files->SetFileAttributes(path, kFileAttributeReadOnly | kFileAttributeHidden),
            kErrorSuccess);
  const std::uint32_t attributes = files->GetFileAttributes(path);
  EXPECT_EQ(attributes & (kFileAttributeReadOnly | kFileAttributeHidden),
            kFileAttributeReadOnly | kFileAttributeHidden);
  EXPECT_EQ(files->DeleteFile(path), kErrorAccessDenied);  // a read-only file stays
  ASSERT_EQ(files->SetFileAttributes(path, kFileAttributeNormal), kErrorSuccess);
  // SMB cannot clear the last attribute: NORMAL leaves the archive bit.
  EXPECT_EQ(files->GetFileAttributes(path) & ~kFileAttributeArchive, 0u);
  EXPECT_EQ(files->DeleteFile(path), kErrorSuccess);
}

TEST(SmbFilesNetworkTest, CopiesAndMovesBetweenTheHostSharesAndMachines) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  // Both the cross-machine move and the copy target need a second machine.
  ASSERT_GE(network.machines.size(), 2u);
  auto files = FilesAs(network, network.administrator);
  lw::test::TempDir local;
  const std::string source = (local.path() / "Notepad.lnk").string();
  lw::test::WriteText(source, "link bytes");
  const std::string first = Share(network.machines[0], R"(Users\Public\Desktop\Notepad.lnk)");
  const std::string second = Share(network.machines[1], R"(Users\Public\Desktop\Notepad.lnk)");

  // With true the copy refuses an existing target and gives kErrorFileExists; with false it
  // overwrites that target.
  ASSERT_EQ(files->CopyFile(source, first, true), kErrorSuccess);
  EXPECT_EQ(files->CopyFile(source, first, true), kErrorFileExists);
  ASSERT_EQ(files->CopyFile(source, first, false), kErrorSuccess);
  // The first move stays on one machine. The second move takes the file to a different machine,
  // and the check below shows it gone from the first.
  ASSERT_EQ(files->MoveFile(first, first + ".moved"), kErrorSuccess);
  ASSERT_EQ(files->MoveFile(first + ".moved", second), kErrorSuccess);
  EXPECT_FALSE(
      fs::exists(network.Drive(network.machines[0]) / "Users/Public/Desktop/Notepad.lnk.moved"));
  EXPECT_EQ(
      lw::test::ReadText(network.Drive(network.machines[1]) / "Users/Public/Desktop/Notepad.lnk"),
      "link bytes");
  // The file is put back on the first machine so the next move has an existing target, which gives
  // kErrorAlreadyExists.
  ASSERT_EQ(files->CopyFile(source, first, true), kErrorSuccess);
  EXPECT_EQ(files->MoveFile(second, first), kErrorAlreadyExists);
  // Copying a folder as if it were a file is refused with kErrorAccessDenied.
  EXPECT_EQ(files->CopyFile(Share(network.machines[0], "Users"), second + ".2", false),
            kErrorAccessDenied);
  EXPECT_EQ(files->DeleteFile(first), kErrorSuccess);
  EXPECT_EQ(files->DeleteFile(second), kErrorSuccess);
}

// Each worker thread talks through a context of its own; a stream stays with its thread.
TEST(SmbFilesNetworkTest, ThreadsWorkOnTheirOwnContextsAtOnce) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto files = FilesAs(network, network.administrator);
  constexpr int kThreads = 12;
  // Every slot starts at kErrorGenFailure, so a thread that never stores its result still counts
  // as a failure.
  std::vector<WinError> results(kThreads, kErrorGenFailure);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Threads spread over the machines by index, and each uses its own file t<i>.txt, so no two
      // threads touch the same file.
      const std::string machine = network.machines[i % network.machines.size()];
      const std::string path =
          Share(machine, R"(Users\Public\Documents\t)" + std::to_string(i) + ".txt");
      // Each step runs only if the previous one succeeded, so results[i] holds the first failure
      // or the delete's outcome.
      WinError error = files->WriteWholeFile(path, Bytes(std::to_string(i)));
      std::vector<std::uint8_t> back;
      if (!error) error = files->ReadWholeFile(path, kMaxLinkFileBytes, &back);
      // A read that succeeds but returns other bytes counts as kErrorInvalidData.
      if (!error && back != Bytes(std::to_string(i))) error = kErrorInvalidData;
      if (!error) error = files->DeleteFile(path);
      results[i] = error;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(results, std::vector<WinError>(kThreads, kErrorSuccess));

  std::unique_ptr<FileStream> stream;
  const std::string path = Share(network.machines[0], R"(Windows\win.ini)");
  // win.ini is expected to exist on the first machine's share as part of the test network.
  ASSERT_EQ(files->OpenFile(path, OpenFileOptions{}, &stream), kErrorSuccess);
  WinError elsewhere = kErrorSuccess;
  std::thread([&] {
    std::uint8_t buffer[16];
    std::size_t read = 0;
    elsewhere = stream->Read(buffer, &read);
  }).join();
  EXPECT_EQ(elsewhere, kErrorInvalidHandle);
}

}  // namespace
}  // namespace lw::platform::smb
