/*
 * Runs the SMB remote registry against live Samba machines, skipping when no test network is
 * present. RegistryAs builds a Registry over an SmbClient with a chosen credential. Each test
 * connects to a hive with ConnectRegistry and then opens, creates, queries, enumerates and closes
 * keys through the handles it gets back. The handles belong to the thread that opened them, which
 * is why the threaded tests open their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/smb/SmbRegistry.h"
#include "tests/platform/smb/SambaNetwork.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::smb {
namespace {

using test::SambaNetwork;

// Each call makes a new client, so credentials never mix between registries.
std::shared_ptr<Registry> RegistryAs(const SambaNetwork& network, const SmbCredential& credential) {
  return CreateSmbRegistry(std::make_shared<SmbClient>(network.Options(credential)));
}

// The bytes are copied as given with no terminator added, so callers append the '\0' that string
// types carry.
RegData Text(RegType type, const std::string& text) {
  RegData data;
  data.type = type;
  data.bytes.assign(text.begin(), text.end());
  return data;
}

std::string AdministratorSid(const SambaNetwork& network, const std::string& machine) {
  // The network set-up writes each machine's administrator SID to this file.
  std::string sid = lw::test::ReadText(network.folder / "machines" / machine / "administrator.sid");
  // Trailing CR and LF are removed, so "S-1-5-21-...\r\n" compares equal to the key name.
  while (!sid.empty() && (sid.back() == '\n' || sid.back() == '\r'))
    sid.pop_back();
  return sid;
}

TEST(SmbRegistryNetworkTest, ReadsWhoUsedTheMachineAndWhereTheirProfileIs) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto registry = RegistryAs(network, network.administrator);
  const std::string machine = network.machines[0];
  HKey hklm = kNoKey, profiles = kNoKey, profile = kNoKey;
  // The machine is given with a leading \\; later tests pass the bare name, so both forms connect.
  ASSERT_EQ(registry->ConnectRegistry("\\\\" + machine, kHKeyLocalMachine, &hklm), kErrorSuccess);
  ASSERT_EQ(registry->OpenKey(hklm, R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList)",
                              kKeyRead, &profiles),
            kErrorSuccess);
  std::vector<std::string> sids;
  ASSERT_EQ(registry->EnumKeys(profiles, &sids), kErrorSuccess);
  const std::string sid = AdministratorSid(network, machine);
  EXPECT_NE(std::find(sids.begin(), sids.end(), sid), sids.end());
  ASSERT_EQ(registry->OpenKey(profiles, sid, kKeyRead, &profile), kErrorSuccess);
  RegData path;
  ASSERT_EQ(registry->QueryValue(profile, "ProfileImagePath", &path), kErrorSuccess);
  EXPECT_EQ(path.type, RegType::ExpandSz);
  // The returned bytes include the terminating NUL, as Windows returns them for string values.
  EXPECT_EQ(std::string(path.bytes.begin(), path.bytes.end()),
            std::string(R"(%SystemDrive%\Users\Administrator)") + '\0');
  std::vector<std::string> values;
  ASSERT_EQ(registry->EnumValues(profiles, &values), kErrorSuccess);
  EXPECT_NE(std::find(values.begin(), values.end(), "ProfilesDirectory"), values.end());
  // A missing value and a missing key both report kErrorFileNotFound, as on Windows.
  EXPECT_EQ(registry->QueryValue(profile, "NoSuchValue", &path), kErrorFileNotFound);
  HKey missing = kNoKey;
  EXPECT_EQ(registry->OpenKey(hklm, R"(SOFTWARE\No Such Key)", kKeyRead, &missing),
            kErrorFileNotFound);
  // Keys are closed child first. The hive is closed last, and a second close then reports
  // kErrorInvalidHandle.
  for (HKey key : {profile, profiles, hklm})
    EXPECT_EQ(registry->CloseKey(key), kErrorSuccess);
  EXPECT_EQ(registry->CloseKey(hklm), kErrorInvalidHandle);  // closed already
}

TEST(SmbRegistryNetworkTest, KeysAndValuesOfEveryTypeAreWrittenReadAndDeleted) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto registry = RegistryAs(network, network.administrator);
  HKey hklm = kNoKey, key = kNoKey, again = kNoKey;
  ASSERT_EQ(registry->ConnectRegistry(network.machines[1 % network.machines.size()],
                                      kHKeyLocalMachine, &hklm),
            kErrorSuccess);
  // The process id keeps each run's keys apart. Nested lies two levels below SOFTWARE, so
  // CreateKey must create the missing parent too.
  const std::string path =
      R"(SOFTWARE\Linkwright Test\Run )" + std::to_string(::getpid()) + R"(\Nested)";
  bool created = false;
  ASSERT_EQ(registry->CreateKey(hklm, path, kKeyAllAccess, nullptr, &key, &created), kErrorSuccess);
  EXPECT_TRUE(created);
  // Creating an existing key opens it and reports created as false; that extra handle is closed
  // straight away.
  ASSERT_EQ(registry->CreateKey(hklm, path, kKeyAllAccess, nullptr, &again, &created),
            kErrorSuccess);
  EXPECT_FALSE(created);
  EXPECT_EQ(registry->CloseKey(again), kErrorSuccess);

  const RegData values[] = {
      Text(RegType::Sz, std::string("C:\\Users\\Gr\xC3\xBC\xC3\x9F"
                                    "e") +
                            '\0'),
      Text(RegType::ExpandSz, std::string("%SystemRoot%\\system32") + '\0'),
      Text(RegType::MultiSz, std::string("one\0two\0\0", 9)),
      {RegType::Dword, {0x78, 0x56, 0x34, 0x12}},
      {RegType::Binary, {0, 1, 2, 0xFF}},
      {RegType::Qword, {1, 2, 3, 4, 5, 6, 7, 8}},
      Text(RegType::Sz, std::string(1, '\0')),
  };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    // The last entry gets the empty name, which is the key's default value. The other names are
    // "Value 0" to "Value 5".
    const std::string name = i + 1 == std::size(values) ? "" : "Value " + std::to_string(i);
    ASSERT_EQ(registry->SetValue(key, name, values[i]), kErrorSuccess);
    RegData back;
    ASSERT_EQ(registry->QueryValue(key, name, &back), kErrorSuccess);
    EXPECT_EQ(back.type, values[i].type);
    EXPECT_EQ(back.bytes, values[i].bytes);
  }
  std::vector<std::string> names;
  ASSERT_EQ(registry->EnumValues(key, &names), kErrorSuccess);
  // The default value is counted too, so all seven names are listed.
  EXPECT_EQ(names.size(), std::size(values));
  ASSERT_EQ(registry->DeleteValue(key, "Value 0"), kErrorSuccess);
  // Deleting a value that is already gone reports kErrorFileNotFound.
  EXPECT_EQ(registry->DeleteValue(key, "Value 0"), kErrorFileNotFound);
  EXPECT_EQ(registry->CloseKey(key), kErrorSuccess);

  // This takes the path up to the last backslash, "SOFTWARE\Linkwright Test\Run <pid>", which is
  // the parent of Nested.
  const std::string parent = path.substr(0, path.rfind('\\'));
  HKey parentKey = kNoKey;
  ASSERT_EQ(registry->OpenKey(hklm, parent, kKeyAllAccess, &parentKey), kErrorSuccess);
  std::vector<std::string> subKeys;
  ASSERT_EQ(registry->EnumKeys(parentKey, &subKeys), kErrorSuccess);
  EXPECT_EQ(subKeys, std::vector<std::string>{"Nested"});
  // The child is deleted through its parent's handle; after that, opening the full path fails.
  ASSERT_EQ(registry->DeleteKey(parentKey, "Nested"), kErrorSuccess);
  EXPECT_EQ(registry->OpenKey(hklm, path, kKeyRead, &key), kErrorFileNotFound);
  EXPECT_EQ(registry->CloseKey(parentKey), kErrorSuccess);
  // The parent can be deleted only now that Nested is gone.
  ASSERT_EQ(registry->DeleteKey(hklm, parent), kErrorSuccess);
  EXPECT_EQ(registry->CloseKey(hklm), kErrorSuccess);
}

// What the remote registry refuses, and what Samba does not serve, as the codes a run sees.
TEST(SmbRegistryNetworkTest, RefusalsCarryTheCodesWindowsGives) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  const std::string machine = network.machines[0];
  SmbCredential wrongPassword = network.administrator;
  wrongPassword.password += "x";
  HKey key = kNoKey;
  // A wrong password fails at connect with kErrorLogonFailure, before any key is touched.
  EXPECT_EQ(RegistryAs(network, wrongPassword)->ConnectRegistry(machine, kHKeyLocalMachine, &key),
            kErrorLogonFailure);
  auto registry = RegistryAs(network, network.administrator);
  EXPECT_EQ(registry->ConnectRegistry(network.downMachine, kHKeyLocalMachine, &key),
            kErrorBadNetPath);
  // An empty machine name, meaning the local registry, is not served by this backend.
  EXPECT_EQ(registry->ConnectRegistry("", kHKeyLocalMachine, &key), kErrorNotSupported);
  // Only some hives can be reached remotely; HKEY_CURRENT_USER is refused as an invalid handle.
  EXPECT_EQ(registry->ConnectRegistry(machine, kHKeyCurrentUser, &key), kErrorInvalidHandle);

  // Samba lets any user read its registry (Windows keeps the pipe for administrators), but
  // writing is for administrators on both.
  auto asUser = RegistryAs(network, network.user);
  HKey userHklm = kNoKey, created = kNoKey;
  ASSERT_EQ(asUser->ConnectRegistry(machine, kHKeyLocalMachine, &userHklm), kErrorSuccess);
  // The created pointer may be null when the caller does not need to know whether the key was new.
  EXPECT_EQ(asUser->CreateKey(userHklm, R"(SOFTWARE\Linkwright Test\Denied)", kKeyAllAccess,
                              nullptr, &created, nullptr),
            kErrorAccessDenied);

  // Samba serves no hive loading, a success path only the lab covers: its winreg declares
  // LoadKey's names as unique pointers where the Windows interface has them by reference, so
  // the call sent as Windows sends it faults as bad stub data, and UnLoadKey is a procedure it
  // does not have.
  HKey users = kNoKey;
  ASSERT_EQ(registry->ConnectRegistry(machine, kHKeyUsers, &users), kErrorSuccess);
  // The SID and hive path are sample values; the call fails before any of them is used.
  EXPECT_EQ(registry->LoadKey(users, "S-1-5-21-1-2-3-1000", R"(C:\Users\jsmith\NTUSER.DAT)"),
            kErrorRpcBadStubData);
  EXPECT_EQ(registry->UnLoadKey(users, "S-1-5-21-1-2-3-1000"), kErrorRpcProcedureOutOfRange);

  // A handle belongs to the thread (and so the channel) that opened it.
  WinError elsewhere = kErrorSuccess;
  std::thread([&] {
    RegData data;
    elsewhere = registry->QueryValue(users, "x", &data);
  }).join();
  EXPECT_EQ(elsewhere, kErrorInvalidHandle);
}

TEST(SmbRegistryNetworkTest, ThreadsReadTheirMachinesAtOnce) {
  LW_REQUIRE_SAMBA_NETWORK(network);
  auto registry = RegistryAs(network, network.administrator);
  constexpr int kThreads = 8;
  // Each thread writes only its own slot, so no lock is needed; an error or a missing value leaves
  // text that differs from the expected path.
  std::vector<std::string> read(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      const std::string machine = network.machines[i % network.machines.size()];
      HKey hklm = kNoKey, folders = kNoKey;
      if (WinError error = registry->ConnectRegistry(machine, kHKeyLocalMachine, &hklm)) {
        read[i] = "connect: " + std::to_string(error);
        return;
      }
      // A result of zero is kErrorSuccess, so the negated call reads as "if it opened".
      if (!registry->OpenKey(hklm,
                             R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders)",
                             kKeyRead, &folders)) {
        RegData data;
        if (!registry->QueryValue(folders, "Common Desktop", &data)) {
          read[i].assign(data.bytes.begin(), data.bytes.end());
        }
        // Each thread closes its own handles, since a handle is bound to the thread that opened
        // it.
        registry->CloseKey(folders);
      }
      registry->CloseKey(hklm);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // The expected value includes its terminating NUL, because string values are returned with it.
  EXPECT_EQ(read,
            std::vector<std::string>(kThreads, std::string(R"(C:\Users\Public\Desktop)") + '\0'));
}

}  // namespace
}  // namespace lw::platform::smb
