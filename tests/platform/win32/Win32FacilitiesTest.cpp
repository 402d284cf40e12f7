/*
 * Exercises the Win32 facades on the running system: files and share modes, system facts and named
 * mutexes, data protection, name resolution, ICMP echo, account lookup, service control, network
 * sessions and browsing, NetApi and WMI. Each test builds the facade it needs directly, calls it
 * as it would the matching Windows API and compares the returned WinError codes. Where the host
 * lacks a facility, as Wine does for several, the test records the answer it got and skips instead
 * of failing.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/win32/Win32Echo.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32NetApi.h"
#include "platform/win32/Win32Network.h"
#include "platform/win32/Win32Secrets.h"
#include "platform/win32/Win32Security.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Wmi.h"
#include "tests/platform/win32/Win32TestSupport.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::win32 {
namespace {

// The value Windows uses for a call that is not implemented; the secrets test skips on it.
constexpr WinError kCallNotImplemented = 120;

// Copies the text's bytes as they are, with no terminating zero, so UTF-8 names and contents
// compare byte for byte.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class Win32FilesTest : public ::testing::Test {
 protected:
  // Joins with a backslash because the facade takes Windows paths.
  std::string Path(const std::string& name) const { return temp_.str() + "\\" + name; }

  // Each test gets its own TempDir, so names such as Share never collide between tests.
  const lw::test::TempDir temp_;
  Win32Files files_;
};

TEST_F(Win32FilesTest, FoldersAndFilesFollowWindowsRules) {
  ASSERT_EQ(files_.CreateDirectory(Path("Share")), kErrorSuccess);
  // Differs from Share only in case, so on this case-insensitive file system it already exists.
  EXPECT_EQ(files_.CreateDirectory(Path("share")), kErrorAlreadyExists) << "case is ignored";
  // Intermediate folders are not created: missing does not exist, so the path is not found.
  EXPECT_EQ(files_.CreateDirectory(Path("missing\\deeper")), kErrorPathNotFound);
  ASSERT_EQ(files_.WriteWholeFile(Path("Share\\Grüße.txt"), Bytes("hello")), kErrorSuccess);

  std::vector<std::uint8_t> read;
  // Reading through an upper-cased path finds the same file.
  ASSERT_EQ(files_.ReadWholeFile(Path("SHARE\\GRÜßE.TXT"), platform::kMaxLinkFileBytes, &read),
            kErrorSuccess);
  EXPECT_EQ(read, Bytes("hello"));
  EXPECT_EQ(files_.ReadWholeFile(Path("Share\\none.txt"), platform::kMaxLinkFileBytes, &read),
            kErrorFileNotFound);

  EXPECT_EQ(files_.CopyFile(Path("Share\\Grüße.txt"), Path("Share\\copy.txt"), true),
            kErrorSuccess);
  // The third argument refuses to overwrite, so a second copy to the same name fails with
  // file-exists.
  EXPECT_EQ(files_.CopyFile(Path("Share\\Grüße.txt"), Path("Share\\copy.txt"), true),
            kErrorFileExists);
  EXPECT_EQ(files_.MoveFile(Path("Share\\copy.txt"), Path("Share\\moved.txt")), kErrorSuccess);
  // Share still holds two files, so it cannot be removed yet; the deletes below empty it first.
  EXPECT_EQ(files_.RemoveDirectory(Path("Share")), kErrorDirNotEmpty);

  std::vector<FindData> entries;
  ASSERT_EQ(files_.FindFiles(Path("Share\\*"), &entries), kErrorSuccess);
  std::vector<std::string> names;
  for (const FindData& entry : entries)
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  // Sorted so the check does not depend on the order FindFiles returns; the listing includes the .
  // and .. entries.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Grüße.txt", "moved.txt"}));
  // A pattern that matches nothing in an existing folder is file-not-found, while a folder that
  // does not exist is path-not-found.
  EXPECT_EQ(files_.FindFiles(Path("Share\\*.none"), &entries), kErrorFileNotFound);
  EXPECT_EQ(files_.FindFiles(Path("Nowhere\\*"), &entries), kErrorPathNotFound);

  EXPECT_EQ(files_.DeleteFile(Path("Share\\moved.txt")), kErrorSuccess);
  EXPECT_EQ(files_.DeleteFile(Path("Share\\Grüße.txt")), kErrorSuccess);
  EXPECT_EQ(files_.RemoveDirectory(Path("Share")), kErrorSuccess);
}

TEST_F(Win32FilesTest, AttributesAreKeptAndAReadOnlyFileIsNotDeleted) {
  ASSERT_EQ(files_.WriteWholeFile(Path("a.lnk"), Bytes("x")), kErrorSuccess);
  ASSERT_EQ(files_.SetFileAttributes(Path("a.lnk"), kFileAttributeReadOnly | kFileAttributeHidden),
            kErrorSuccess);
  // Masks to the three bits of interest, since the system may set other attribute bits.
  EXPECT_EQ(files_.GetFileAttributes(Path("a.lnk")) &
                (kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeDirectory),
            kFileAttributeReadOnly | kFileAttributeHidden);
  // Read-only blocks deletion until the attribute is cleared to normal.
  EXPECT_EQ(files_.DeleteFile(Path("a.lnk")), kErrorAccessDenied);
  ASSERT_EQ(files_.SetFileAttributes(Path("a.lnk"), kFileAttributeNormal), kErrorSuccess);
  EXPECT_EQ(files_.DeleteFile(Path("a.lnk")), kErrorSuccess);

  EXPECT_EQ(files_.GetFileAttributes(Path("gone")), kInvalidFileAttributes);
  // GetFileAttributes returns only the invalid marker, so the reason has to be read from the
  // thread's last error.
  EXPECT_EQ(GetThreadLastError(), kErrorFileNotFound);
  EXPECT_NE(files_.GetFileAttributes(temp_.str()) & kFileAttributeDirectory, 0u);
}

TEST_F(Win32FilesTest, ShareModesDecideWhoElseMayOpen) {
  ASSERT_EQ(files_.WriteWholeFile(Path("log.txt"), Bytes("1")), kErrorSuccess);
  OpenFileOptions exclusive;
  // No sharing: while this handle is open, neither a second open nor a delete is allowed.
  exclusive.shareRead = exclusive.shareWrite = false;
  std::unique_ptr<FileStream> first, second;
  ASSERT_EQ(files_.OpenFile(Path("log.txt"), exclusive, &first), kErrorSuccess);
  EXPECT_EQ(files_.OpenFile(Path("log.txt"), OpenFileOptions{}, &second), kErrorSharingViolation);
  EXPECT_EQ(files_.DeleteFile(Path("log.txt")), kErrorSharingViolation);
  // Closing the exclusive handle lets the opens below succeed.
  first.reset();

  OpenFileOptions appending;
  // OpenAlways keeps the existing content, so the byte written below lands after the "1" already
  // there.
  appending.disposition = CreateDisposition::OpenAlways;
  appending.write = true;
  ASSERT_EQ(files_.OpenFile(Path("log.txt"), appending, &first), kErrorSuccess);
  ASSERT_EQ(files_.OpenFile(Path("log.txt"), OpenFileOptions{}, &second), kErrorSuccess)
      << "a reader may share a writer that allows it";
  // Without SeekToEnd the write would start at offset 0 and overwrite the "1" instead of
  // appending.
  ASSERT_EQ(first->SeekToEnd(), kErrorSuccess);
  ASSERT_EQ(first->Write(Bytes("2")), kErrorSuccess);
  ASSERT_EQ(first->Flush(), kErrorSuccess);
  std::uint8_t buffer[8];
  std::size_t read = 0;
  ASSERT_EQ(second->Read(buffer, &read), kErrorSuccess);
  // The reader opened before the write still sees both bytes, "1" then "2", since it reads from
  // the start after the writer flushed.
  EXPECT_EQ(std::string(buffer, buffer + read), "12");

  OpenFileOptions createNew;
  createNew.disposition = CreateDisposition::CreateNew;
  createNew.write = true;
  std::unique_ptr<FileStream> third;
  // CreateNew refuses a file that already exists.
  EXPECT_EQ(files_.OpenFile(Path("log.txt"), createNew, &third), kErrorFileExists);
}

TEST_F(Win32FilesTest, AdministrativeSharesOfThisComputer) {
  std::vector<FindData> entries;
  // C$ is the administrative share of drive C on this computer, reached through the loopback name.
  const WinError result = files_.FindFiles("\\\\localhost\\C$\\*", &entries);
  if (result == kErrorBadNetPath || result == kErrorBadNetName || result == kErrorPathNotFound) {
    GTEST_SKIP() << "Wine has no file server for \\\\localhost\\C$ (FindFirstFile answers "
                 << result << ")";
  }
  EXPECT_EQ(result, kErrorSuccess);
  EXPECT_FALSE(entries.empty());
}

TEST(Win32SystemTest, NamesEnvironmentAndVersion) {
  // Two arguments are passed, which CommandLine must give back as two entries.
  Win32System system({"C:\\Program Files\\Linkwright\\linkwright-cli.exe", "create"});
  const std::string computer = system.ComputerName();
  EXPECT_FALSE(computer.empty());
  // Windows computer names as returned here are at most 15 characters.
  EXPECT_LE(computer.size(), 15u);
  EXPECT_FALSE(system.UserName().empty());
  // An undefined variable is left in place, percent signs included.
  EXPECT_EQ(system.ExpandEnvironmentStrings("%NO_SUCH_VARIABLE_LW%\\x"),
            "%NO_SUCH_VARIABLE_LW%\\x");
  const std::string windows = system.ExpandEnvironmentStrings("%SystemRoot%");
  EXPECT_NE(windows, "%SystemRoot%");
  // Variable names match ignoring case, so %systemroot% expands like %SystemRoot%.
  EXPECT_EQ(system.ExpandEnvironmentStrings("%systemroot%\\notepad.exe"),
            windows + "\\notepad.exe");
  const OsVersionInfo version = system.OsVersion();
  EXPECT_EQ(version.platform, OsVersionInfo::PlatformId::WindowsNT);
  EXPECT_GE(version.major, 5u);
  EXPECT_EQ(system.CommandLine().size(), 2u);
  const std::string module = system.ModulePath();
  EXPECT_NE(module.find(".exe"), std::string::npos) << module;
}

TEST(Win32SystemTest, ANamedMutexBelongsToTheThreadThatTookIt) {
  Win32System system({});
  // A unique name keeps concurrent runs from sharing the mutex.
  const std::string name = "Linkwright.Test." + UniqueName();
  std::unique_ptr<NamedMutex> mine, theirs;
  ASSERT_EQ(system.CreateNamedMutex(name, &mine), kErrorSuccess);
  // A second handle to the same named mutex, so ownership can be tested from another thread.
  ASSERT_EQ(system.CreateNamedMutex(name, &theirs), kErrorSuccess);
  // A timeout of 0 takes the free mutex at once on this thread.
  ASSERT_EQ(mine->Wait(0), kErrorSuccess);
  // Another thread cannot take it while this thread owns it and gives up when its timeout of 50
  // runs out.
  EXPECT_EQ(std::async(std::launch::async, [&] { return theirs->Wait(50); }).get(),
            kErrorWaitTimeout);
  // Only the owning thread may release, so a release from another thread fails with not-owner.
  EXPECT_EQ(std::async(std::launch::async, [&] { return theirs->Release(); }).get(),
            kErrorNotOwner);
  EXPECT_EQ(mine->Release(), kErrorSuccess);
  // Once released, another thread takes it within the timeout and releases it again so the mutex
  // is not left owned by a finished thread.
  EXPECT_EQ(std::async(std::launch::async,
                       [&] {
                         const WinError taken = theirs->Wait(1000);
                         theirs->Release();
                         return taken;
                       })
                .get(),
            kErrorSuccess);
}

TEST(Win32SecretsTest, ASecretOpensAgainAndADamagedOneDoesNot) {
  Win32Secrets secrets;
  const std::vector<std::uint8_t> plain = Bytes("pa$$word");
  std::vector<std::uint8_t> sealed, opened;
  const WinError protectedResult = secrets.Protect(plain, &sealed);
  // That code means the protection call is missing on this host, so the test skips.
  if (protectedResult == kCallNotImplemented) GTEST_SKIP() << "no CryptProtectData here";
  ASSERT_EQ(protectedResult, kErrorSuccess);
  // The sealed bytes must not contain the plain text anywhere.
  EXPECT_EQ(std::search(sealed.begin(), sealed.end(), plain.begin(), plain.end()), sealed.end())
      << "the secret is not stored in the clear";
  ASSERT_EQ(secrets.Unprotect(sealed, &opened), kErrorSuccess);
  EXPECT_EQ(opened, plain);

  std::vector<std::uint8_t> damaged = sealed;
  // Flipping every bit of the last byte must make Unprotect fail, as must bytes that were never
  // sealed.
  damaged.back() ^= 0xFF;
  EXPECT_NE(secrets.Unprotect(damaged, &opened), kErrorSuccess);
  EXPECT_NE(secrets.Unprotect(Bytes("not a secret"), &opened), kErrorSuccess);
}

TEST(Win32ResolverTest, NamesAndAddressesOfThisComputer) {
  Win32Resolver resolver;
  // Startup must come before the lookups, and Cleanup ends them at the close of the test.
  ASSERT_EQ(resolver.Startup(0x0101), kErrorSuccess);
  std::uint32_t address = 0;
  ASSERT_EQ(resolver.NameToAddress("localhost", &address), kErrorSuccess);
  EXPECT_EQ(address >> 24, 127u);
  ASSERT_EQ(resolver.NameToAddress("127.0.0.1", &address), kErrorSuccess);
  EXPECT_EQ(address, 0x7F000001u);
  std::string name;
  EXPECT_EQ(resolver.AddressToName(0x7F000001u, &name), kErrorSuccess);
  EXPECT_FALSE(name.empty());
  // The .invalid domain never resolves; the same code is also left as the thread's last error.
  EXPECT_EQ(resolver.NameToAddress("no-such-host.invalid", &address), kWsaHostNotFound);
  EXPECT_EQ(GetThreadLastError(), kWsaHostNotFound);
  EXPECT_EQ(resolver.Cleanup(), kErrorSuccess);
}

TEST(Win32IcmpTest, LoopbackAnswersAnEcho) {
  Win32Icmp icmp;
  IcmpHandle handle = kNoIcmpHandle;
  ASSERT_EQ(icmp.Open(&handle), kErrorSuccess);
  const std::vector<std::uint8_t> data(32, 'a');
  EchoReply reply;
  // Returns the number of replies; zero with any last error other than a timeout means this host
  // allows no echo, and the test skips.
  const std::uint32_t replies = icmp.SendEcho(handle, 0x7F000001u, data, 1000, &reply);
  // Read before Close, which could replace the thread's last error.
  const WinError error = GetThreadLastError();
  icmp.Close(handle);
  if (replies == 0 && error != kIpReqTimedOut) {
    GTEST_SKIP() << "this host lets the process send no ICMP echo (IcmpSendEcho: " << error << ")";
  }
  ASSERT_EQ(replies, 1u);
  EXPECT_EQ(reply.status, kIpSuccess);
  EXPECT_EQ(reply.address, 0x7F000001u);
  EXPECT_EQ(reply.dataSize, 32u);
  // The handle was closed above, so a second close is refused.
  EXPECT_EQ(icmp.Close(handle), kErrorInvalidHandle) << "closed already";
}

TEST(Win32SecurityTest, AccountsLookUpBothWays) {
  Win32Security security;
  Win32System system({});
  std::vector<std::uint8_t> sid;
  std::string domain;
  SidNameUse use{};
  // An empty system name looks the account up on this computer.
  ASSERT_EQ(security.LookupAccountName("", system.UserName(), &sid, &domain, &use), kErrorSuccess);
  EXPECT_EQ(use, SidNameUse::User);
  ASSERT_TRUE(Sid::FromBytes(sid).has_value());
  std::string name, sidDomain;
  // The reverse lookup names this computer as "." and must give back the same name and domain.
  ASSERT_EQ(security.LookupAccountSid(".", sid, &name, &sidDomain, &use), kErrorSuccess);
  EXPECT_EQ(name, system.UserName());
  EXPECT_EQ(sidDomain, domain);

  EXPECT_EQ(security.LookupAccountName("", "no-such-account-lw", &sid, &domain, &use),
            kErrorNoneMapped);
  // Three bytes are not a valid SID.
  EXPECT_EQ(security.LookupAccountSid("", {1, 2, 3}, &name, &domain, &use), kErrorInvalidSid);

  PrimaryDomainInfo primary;
  ASSERT_EQ(security.QueryPrimaryDomain("", &primary), kErrorSuccess);
  EXPECT_FALSE(primary.name.empty()) << "the workgroup or domain";
}

TEST(Win32ServicesTest, TheLocalManagerAnswers) {
  Win32Services services;
  ScHandle manager = kNoScHandle;
  ASSERT_EQ(services.OpenManager("", kScManagerAllAccess, &manager), kErrorSuccess);
  ScHandle service = kNoScHandle;
  EXPECT_EQ(services.OpenService(manager, "NoSuchServiceLw", kServiceAllAccess, &service),
            kErrorServiceDoesNotExist);
  // RpcSs is a standard Windows service, so opening it must succeed where the made-up name did
  // not.
  ASSERT_EQ(services.OpenService(manager, "RpcSs", kServiceAllAccess, &service), kErrorSuccess);
  ServiceStatus status;
  EXPECT_EQ(services.QueryStatus(service, &status), kErrorSuccess);
  ServiceConfig config;
  EXPECT_EQ(services.QueryConfig(service, &config), kErrorSuccess);
  EXPECT_FALSE(config.binaryPath.empty());
  EXPECT_EQ(services.Close(service), kErrorSuccess);
  EXPECT_EQ(services.Close(manager), kErrorSuccess);
  // The manager was closed just above, so a second close is refused.
  EXPECT_EQ(services.Close(manager), kErrorInvalidHandle);
}

TEST(Win32ServicesTest, AnotherMachinesManager) {
  Win32Services services;
  ScHandle manager = kNoScHandle;
  // LWNOSUCHPC names no real machine; the result only goes into the skip message, and an
  // unexpected success is closed so the handle is not left open.
  const WinError result = services.OpenManager("LWNOSUCHPC", kScManagerAllAccess, &manager);
  if (result == kErrorSuccess) services.Close(manager);
  GTEST_SKIP() << "Wine cannot control the services of another machine (OpenSCManager answers "
               << result << "): remote service control is verified on Windows only";
}

TEST(Win32NetworkTest, SessionsToOtherMachines) {
  Win32Network network;
  const std::string password = "x";
  // Connecting to the IPC$ share of a machine that does not exist must fail; only that failure is
  // checked before the test skips.
  const WinError result = network.AddConnection("\\\\LWNOSUCHPC\\IPC$", &password, "lw", 0);
  EXPECT_NE(result, kErrorSuccess) << "a machine that does not exist cannot be connected";
  GTEST_SKIP() << "Wine has no SMB client for WNet sessions (WNetAddConnection2 answers " << result
               << "): sessions, their cancel and the browse walk are verified on Windows only";
}

TEST(Win32NetApiTest, TheLibraryAndThisComputersFacts) {
  Win32NetApi netApi;
  // Each function named here must be found by Has, and a made-up name must not be.
  for (const char* function : {"NetRemoteTOD", "NetApiBufferFree", "NetUserGetGroups",
                               "NetUserGetLocalGroups", "NetGetDCName", "NetWkstaTransportEnum"}) {
    EXPECT_TRUE(netApi.Has(function)) << function;
  }
  EXPECT_FALSE(netApi.Has("NetNoSuchFunctionLw"));

  std::string controller;
  // The test expects this computer to be outside any domain.
  EXPECT_NE(netApi.GetDCName("", "", &controller), kErrorSuccess)
      << "a computer outside a domain has no domain controller";
  std::vector<TransportInfo> transports;
  EXPECT_EQ(netApi.WkstaTransportEnum("", &transports), kErrorSuccess);

  // RemoteTOD is called last, after this skip, because under Wine calling it ends the process.
  if (RunningUnderWine()) {
    GTEST_SKIP() << "Wine's netapi32 only names NetRemoteTOD: calling it ends the process";
  }
  TimeOfDayInfo time;
  ASSERT_EQ(netApi.RemoteTOD("", &time), kErrorSuccess);
  // The year check only shows that a time was read, not that it is exact.
  EXPECT_GE(time.year, 2024u);
}

TEST(Win32WmiTest, ThisComputersOperatingSystem) {
  Win32Wmi wmi;
  const WmiResult found = wmi.QueryFirst("", "SELECT Caption FROM Win32_OperatingSystem");
  if (found.status == WmiStatus::NotAvailable) GTEST_SKIP() << "WMI is not available here";
  ASSERT_EQ(found.status, WmiStatus::Row) << found.message;
  // The property is asked for as "caption" although the query says Caption, so property names
  // match ignoring case.
  const std::string* caption = found.Property("caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(caption->empty());

  // Connected, but no first row: a query that matches nothing and a class that does not exist.
  for (const char* query : {"SELECT Caption FROM Win32_OperatingSystem WHERE Caption = 'none'",
                            "SELECT * FROM Win32_NoSuchClassLw"}) {
    EXPECT_EQ(wmi.QueryFirst("", query).status, WmiStatus::NoRow) << query;
  }
}

TEST(Win32NetworkTest, BrowseWalkHandles) {
  Win32Network network;
  std::vector<NetResource> entries;
  // 12345 was never returned by OpenEnum, so both calls refuse it as an invalid handle.
  EXPECT_EQ(network.EnumResource(12345, 10, 16384, &entries), kErrorInvalidHandle);
  EXPECT_EQ(network.CloseEnum(12345), kErrorInvalidHandle);

  EnumHandle handle = 0;
  const WinError opened = network.OpenEnum(nullptr, &handle);
  if (opened != kErrorSuccess) {
    GTEST_SKIP() << "no network provider to walk here (WNetOpenEnum answers " << opened << ")";
  }
  // Whatever the providers are, every entry given fits the caller's buffer.
  WinError status = kErrorSuccess;
  // Calls EnumResource until it stops succeeding; the end of the walk must be reported as
  // no-more-items rather than as an error.
  while ((status = network.EnumResource(handle, 1000, 16384, &entries)) == kErrorSuccess) {
  }
  EXPECT_EQ(status, kErrorNoMoreItems);
  EXPECT_EQ(network.CloseEnum(handle), kErrorSuccess);
}

}  // namespace
}  // namespace lw::platform::win32
