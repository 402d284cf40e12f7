#include <functional>

#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

class LabRegistryTest : public LabFixture {
 protected:
  WinError Connect(const std::string& machine, HKey root, HKey* key) {
    return registry->ConnectRegistry(machine, root, key);
  }
};

TEST_F(LabRegistryTest, ConnectAnswersAsWindowsDoes) {
  const std::pair<const char*, WinError> cases[] = {
      {"\\\\XP01", kErrorSuccess},       // reachable, RemoteRegistry running, identity is admin
      {"xp01", kErrorSuccess},           // names ignore case, backslashes optional
      {"10.20.0.12", kErrorSuccess},     // by address
      {"", kErrorSuccess},               // the local computer
      {"NT4SRV", kErrorSuccess},         // NT 4 needs no RemoteRegistry service
      {"OFFLINE01", kErrorBadNetPath},   // does not answer
      {"XP02", kErrorBadNetPath},        // RemoteRegistry stopped
      {"LOCKED01", kErrorAccessDenied},  // identity is no administrator there
      {"NOSUCHPC", kErrorBadNetPath},
  };
  for (const auto& [machine, expected] : cases) {
    HKey key = kNoKey;
    EXPECT_EQ(Connect(machine, kHKeyLocalMachine, &key), expected) << machine;
    EXPECT_EQ(key != kNoKey, expected == kErrorSuccess) << machine;
    registry->CloseKey(key);
  }
  HKey key = kNoKey;
  EXPECT_EQ(Connect("XP01", kHKeyCurrentUser, &key), kErrorInvalidHandle);
}

TEST_F(LabRegistryTest, KeysAndValuesIgnoreCaseAndKeepIt) {
  HKey root = kNoKey;
  ASSERT_EQ(Connect("XP01", kHKeyLocalMachine, &root), kErrorSuccess);
  EXPECT_EQ(ReadString(root, "software\\MICROSOFT\\windows nt\\currentversion", "currentversion"),
            "5.1");
  EXPECT_EQ(ReadString(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot"),
            "C:\\WINDOWS");

  HKey created = kNoKey;
  bool isNew = false;
  ASSERT_EQ(registry->CreateKey(root, "Software\\Test Vendor\\Sub", kKeyReadWrite, nullptr,
                                &created, &isNew),
            kErrorSuccess);
  EXPECT_TRUE(isNew);
  const std::string text = "Value";
  ASSERT_EQ(registry->SetValue(created, "Name", {RegType::Sz, {'V', 'a', 'l', 'u', 'e', 0}}),
            kErrorSuccess);
  registry->CloseKey(created);
  EXPECT_EQ(ReadString(root, "SOFTWARE\\TEST VENDOR\\sub", "NAME"), text);

  HKey software = kNoKey;
  ASSERT_EQ(registry->OpenKey(root, "software", kKeyRead, &software), kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(registry->EnumKeys(software, &names), kErrorSuccess);
  EXPECT_NE(std::find(names.begin(), names.end(), "Test Vendor"), names.end());
  EXPECT_EQ(registry->DeleteKey(software, "test vendor"), kErrorAccessDenied);  // has a subkey
  EXPECT_EQ(registry->DeleteKey(software, "test vendor\\SUB"), kErrorSuccess);
  EXPECT_EQ(registry->DeleteKey(software, "Test Vendor"), kErrorSuccess);
  HKey gone = kNoKey;
  EXPECT_EQ(registry->OpenKey(software, "Test Vendor", kKeyRead, &gone), kErrorFileNotFound);

  RegData data;
  EXPECT_EQ(registry->QueryValue(software, "missing", &data), kErrorFileNotFound);
  registry->CloseKey(software);
  registry->CloseKey(root);
  EXPECT_EQ(registry->CloseKey(root), kErrorInvalidHandle);
}

TEST_F(LabRegistryTest, WritesStayInMemoryAndNeverTouchTheLabFolder) {
  const auto before = test::ReadBytes(folder / "XP01" / "HKLM.reg");
  HKey root = kNoKey, key = kNoKey;
  ASSERT_EQ(Connect("XP01", kHKeyLocalMachine, &root), kErrorSuccess);
  ASSERT_EQ(registry->CreateKey(root, "SOFTWARE\\Scratch", kKeyReadWrite, nullptr, &key, nullptr),
            kErrorSuccess);
  registry->CloseKey(key);
  EXPECT_EQ(test::ReadBytes(folder / "XP01" / "HKLM.reg"), before);
  registry->CloseKey(root);
}

TEST_F(LabRegistryTest, UsersHoldTheInteractiveUsersHiveAndItsClassesKey) {
  const std::vector<std::string> xp01 = lab->UserHives("XP01");
  const std::vector<std::string> expected{".DEFAULT", "S-1-5-18", kJsmithSid,
                                          std::string(kJsmithSid) + "_Classes"};
  EXPECT_EQ(xp01, expected);
  EXPECT_EQ(lab->UserHives("VISTA01"), (std::vector<std::string>{".DEFAULT", "S-1-5-18"}));

  HKey users = kNoKey;
  ASSERT_EQ(Connect("XP01", kHKeyUsers, &users), kErrorSuccess);
  // jsmith's domain profile is jsmith.CORP: a local jsmith profile existed before.
  EXPECT_EQ(
      ReadString(users,
                 std::string(kJsmithSid) +
                     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 "Desktop"),
      "C:\\Documents and Settings\\jsmith.CORP\\Desktop");
  registry->CloseKey(users);
}

TEST_F(LabRegistryTest, HiveLoadAndUnload) {
  HKey users = kNoKey;
  ASSERT_EQ(Connect("VISTA01", kHKeyUsers, &users), kErrorSuccess);
  const std::string hive = "C:\\Users\\MBROWN\\ntuser.dat";  // the path as VISTA01 sees it
  ASSERT_EQ(registry->LoadKey(users, kMbrownSid, hive), kErrorSuccess);
  EXPECT_EQ(
      ReadString(users,
                 std::string(kMbrownSid) +
                     "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 "AppData"),
      "C:\\Users\\mbrown\\AppData\\Roaming");
  // Mounted under the bare SID: no "_Classes" key, so nobody counts as logged on.
  HKey classes = kNoKey;
  EXPECT_EQ(registry->OpenKey(users, std::string(kMbrownSid) + "_Classes", kKeyRead, &classes),
            kErrorFileNotFound);

  EXPECT_EQ(registry->LoadKey(users, kMbrownSid, hive), kErrorAlreadyExists);
  EXPECT_EQ(registry->LoadKey(users, "Other", hive), kErrorSharingViolation);  // file held open
  EXPECT_EQ(registry->LoadKey(users, "Other", "C:\\Users\\nobody\\NTUSER.DAT"), kErrorPathNotFound);
  EXPECT_EQ(registry->LoadKey(users, "Other", "C:\\Users\\mbrown\\missing.dat"),
            kErrorFileNotFound);

  // A write to the mounted hive is still there when the same file is mounted again.
  HKey key = kNoKey;
  ASSERT_EQ(registry->CreateKey(users, std::string(kMbrownSid) + "\\Software\\Probe", kKeyReadWrite,
                                nullptr, &key, nullptr),
            kErrorSuccess);
  registry->CloseKey(key);
  ASSERT_EQ(registry->UnLoadKey(users, kMbrownSid), kErrorSuccess);
  EXPECT_EQ(registry->UnLoadKey(users, kMbrownSid), kErrorFileNotFound);
  EXPECT_EQ(lab->UserHives("VISTA01"), (std::vector<std::string>{".DEFAULT", "S-1-5-18"}));
  ASSERT_EQ(registry->LoadKey(users, "Again", hive), kErrorSuccess);
  EXPECT_EQ(registry->OpenKey(users, "Again\\Software\\Probe", kKeyRead, &key), kErrorSuccess);
  registry->CloseKey(key);
  EXPECT_EQ(registry->UnLoadKey(users, "Again"), kErrorSuccess);
  registry->CloseKey(users);

  // The logged-on user's hive is in use by Windows: it can neither be unloaded nor loaded again.
  ASSERT_EQ(Connect("XP01", kHKeyUsers, &users), kErrorSuccess);
  EXPECT_EQ(registry->UnLoadKey(users, kJsmithSid), kErrorAccessDenied);
  EXPECT_EQ(registry->LoadKey(users, "Copy", "C:\\Documents and Settings\\jsmith.CORP\\NTUSER.DAT"),
            kErrorSharingViolation);
  registry->CloseKey(users);
}

TEST_F(LabRegistryTest, MachineThatDropsOffFailsCallsOnOpenHandles) {
  ChangeMachine("W2K01", "\"faults\": {\"offlineAfterCalls\": 5}");

  HKey root = kNoKey, key = kNoKey;
  ASSERT_EQ(Connect("W2K01", kHKeyLocalMachine, &root), kErrorSuccess);           // calls 1-3
  ASSERT_EQ(registry->OpenKey(root, "SOFTWARE", kKeyRead, &key), kErrorSuccess);  // call 4
  EXPECT_EQ(registry->CloseKey(key), kErrorSuccess);                              // call 5
  EXPECT_EQ(registry->OpenKey(root, "SYSTEM", kKeyRead, &key), kErrorRpcServerUnavailable);
  HKey again = kNoKey;
  EXPECT_EQ(Connect("W2K01", kHKeyLocalMachine, &again), kErrorBadNetPath);  // at the pipe
  EXPECT_EQ(lab->Counts("W2K01")[Facility::Registry], 7u);
}

TEST_F(LabRegistryTest, TimeScaleMakesEveryRoundTripCost) {
  lab->SetTimeScale(1.0);
  const auto start = std::chrono::steady_clock::now();
  HKey root = kNoKey;
  ASSERT_EQ(Connect("VISTA01", kHKeyLocalMachine, &root), kErrorSuccess);  // rttMs 3, 3 trips
  for (int i = 0; i < 4; ++i)
    ReadString(root, "SOFTWARE", "x");  // open, query, close
  registry->CloseKey(root);             // ends the connection: nothing more
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  EXPECT_EQ(lab->Counts("VISTA01")[Facility::Registry], 15u);
  EXPECT_EQ(lab->Counts("VISTA01").Total(), 15u);
}

TEST_F(LabRegistryTest, CallsCostWhatTheirTransportDoes) {
  HKey root = kNoKey, key = kNoKey;
  ASSERT_EQ(Connect("XP01", kHKeyLocalMachine, &root), kErrorSuccess);
  ASSERT_EQ(registry->OpenKey(root, "SOFTWARE\\Microsoft", kKeyRead, &key), kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(registry->EnumKeys(key, &names), kErrorSuccess);
  registry->CloseKey(key);
  registry->CloseKey(root);
  ASSERT_NE(files->GetFileAttributes("\\\\XP01\\C$\\WINDOWS"), kInvalidFileAttributes);
  ASSERT_EQ(files->WriteWholeFile("\\\\XP01\\C$\\cost.txt", std::vector<std::uint8_t>{'x'}),
            kErrorSuccess);

  const auto calls = lab->CallsByName();
  const auto count = [&calls](std::string_view call) {
    auto it = calls.find(std::string(call));
    return it == calls.end() ? 0u : static_cast<unsigned>(it->second);
  };
  EXPECT_EQ(count(calls::kRegPipeOpen) + count(calls::kRegBind) + count(calls::kRegRootOpen), 3u);
  EXPECT_EQ(count(calls::kRegOpenKey), 1u);
  EXPECT_EQ(count(calls::kRegCloseKey), 1u);  // the opened key's; the root's is free
  EXPECT_EQ(count(calls::kRegEnumKey), names.size() + 1);
  EXPECT_EQ(count(calls::kFileAttributes), 1u);
  EXPECT_EQ(count(calls::kFileCreate) + count(calls::kFileWrite) + count(calls::kFileClose), 3u);
  // The write goes to a temporary file moved over the target; the move names both files.
  EXPECT_EQ(count(calls::kFileMove), 2u);
  EXPECT_EQ(lab->Counts("XP01").Total(),
            5u + names.size() + 1 + 1 + 3 + 2 + count(calls::kFileFlush));
}

TEST_F(LabRegistryTest, HandlesAllowOnlyTheirAccessAndPathsNameKeysOnly) {
  HKey root = kNoKey;
  ASSERT_EQ(Connect("XP01", kHKeyLocalMachine, &root), kErrorSuccess);
  const RegData text{RegType::Sz, {'x', 0}};
  // Each call on a key opened with the given access, below SOFTWARE.
  const struct {
    const char* what;
    std::uint32_t access;
    std::function<WinError(HKey)> call;
    WinError expected;
  } cases[] = {
      {"write through read", kKeyRead, [&](HKey k) { return registry->SetValue(k, "v", text); },
       kErrorAccessDenied},
      {"delete value through read", kKeyRead, [&](HKey k) { return registry->DeleteValue(k, "v"); },
       kErrorAccessDenied},
      {"new subkey through read", kKeyRead,
       [&](HKey k) {
         HKey sub = kNoKey;
         const WinError error =
             registry->CreateKey(k, "Fresh", kKeyAllAccess, nullptr, &sub, nullptr);
         registry->CloseKey(sub);
         return error;
       },
       kErrorAccessDenied},
      {"read through set-value only", kKeySetValue,
       [&](HKey k) {
         RegData data;
         return registry->QueryValue(k, "v", &data);
       },
       kErrorAccessDenied},
      {"enumerate through query only", kKeyQueryValue,
       [&](HKey k) {
         std::vector<std::string> names;
         return registry->EnumKeys(k, &names);
       },
       kErrorAccessDenied},
      {"write through read-write", kKeyReadWrite,
       [&](HKey k) { return registry->SetValue(k, "v", text); }, kErrorSuccess},
      {"open with a doubled backslash", kKeyRead,
       [&](HKey k) {
         HKey sub = kNoKey;
         return registry->OpenKey(k, "Microsoft\\\\Windows", kKeyRead, &sub);
       },
       kErrorBadPathname},
      {"open through ..", kKeyRead,
       [&](HKey k) {
         HKey sub = kNoKey;
         return registry->OpenKey(k, "Microsoft\\..\\Microsoft", kKeyRead, &sub);
       },
       kErrorBadPathname},
      {"create ..", kKeyAllAccess,
       [&](HKey k) {
         HKey sub = kNoKey;
         return registry->CreateKey(k, "..\\SYSTEM\\Planted", kKeyAllAccess, nullptr, &sub,
                                    nullptr);
       },
       kErrorBadPathname},
      {"delete with a doubled backslash", kKeyAllAccess,
       [&](HKey k) { return registry->DeleteKey(k, "Microsoft\\\\Windows"); }, kErrorBadPathname},
      {"a slash belongs to the name", kKeyRead,
       [&](HKey k) {
         HKey sub = kNoKey;
         return registry->OpenKey(k, "Microsoft/Windows", kKeyRead, &sub);
       },
       kErrorFileNotFound},
  };
  for (const auto& c : cases) {
    HKey key = kNoKey;
    ASSERT_EQ(registry->OpenKey(root, "SOFTWARE", c.access, &key), kErrorSuccess) << c.what;
    EXPECT_EQ(c.call(key), c.expected) << c.what;
    registry->CloseKey(key);
  }
  EXPECT_EQ(ReadString(root, "SYSTEM\\Planted", ""), "");
  HKey planted = kNoKey;
  EXPECT_EQ(registry->OpenKey(root, "SYSTEM\\Planted", kKeyRead, &planted), kErrorFileNotFound);
  registry->CloseKey(root);
}

TEST_F(LabRegistryTest, AHiveWithAKeyOpenInsideCannotBeUnloaded) {
  HKey users = kNoKey, inside = kNoKey;
  ASSERT_EQ(Connect("VISTA01", kHKeyUsers, &users), kErrorSuccess);
  ASSERT_EQ(registry->LoadKey(users, kMbrownSid, "C:\\Users\\mbrown\\NTUSER.DAT"), kErrorSuccess);
  ASSERT_EQ(registry->OpenKey(users, std::string(kMbrownSid) + "\\Software", kKeyRead, &inside),
            kErrorSuccess);
  HKey deeper = kNoKey;
  ASSERT_EQ(registry->OpenKey(inside, "Microsoft", kKeyRead, &deeper), kErrorSuccess);
  registry->CloseKey(inside);
  EXPECT_EQ(registry->UnLoadKey(users, kMbrownSid), kErrorAccessDenied);  // "deeper" is open
  registry->CloseKey(deeper);
  EXPECT_EQ(registry->UnLoadKey(users, kMbrownSid), kErrorSuccess);
  registry->CloseKey(users);
}

TEST_F(LabRegistryTest, CallFaultsAnswerTheirErrorOrRaiseForTheirCallsOnly) {
  ChangeMachine("XP01", R"("faults": {"calls": [
      {"call": "QueryValue", "name": "SystemRoot", "after": 1, "times": 2, "error": 1117},
      {"call": "EnumKeys", "raise": true}]})");
  HKey root = kNoKey;
  ASSERT_EQ(Connect("XP01", kHKeyLocalMachine, &root), kErrorSuccess);
  const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(ReadString(root, key, "CurrentVersion"), "5.1");  // another name passes
  const std::vector<std::string> reads = {
      ReadString(root, key, "SystemRoot"), ReadString(root, key, "systemroot"),
      ReadString(root, key, "SystemRoot"), ReadString(root, key, "SystemRoot")};
  EXPECT_EQ(reads, (std::vector<std::string>{"C:\\WINDOWS", "", "", "C:\\WINDOWS"}));
  std::vector<std::string> names;
  EXPECT_THROW(registry->EnumKeys(root, &names), LabFault);
  registry->CloseKey(root);
  // Other machines know nothing of XP01's faults.
  ASSERT_EQ(Connect("W2K01", kHKeyLocalMachine, &root), kErrorSuccess);
  EXPECT_EQ(registry->EnumKeys(root, &names), kErrorSuccess);
  registry->CloseKey(root);

  // A fault on a call the lab does not know is a mistake in lab.json.
  EXPECT_THROW(
      ChangeMachine("W2K01", R"("faults": {"calls": [{"call": "Frobnicate", "error": 5}]})"),
      LabError);
}

}  // namespace
}  // namespace lw::platform::lab
