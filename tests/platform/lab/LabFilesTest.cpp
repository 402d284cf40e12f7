#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

using LabFilesTest = LabFixture;

TEST_F(LabFilesTest, AdministrativeSharesAnswerAsWindowsDoes) {
  const std::pair<const char*, WinError> cases[] = {
      {"\\\\XP01\\C$\\windows\\NOTEPAD.EXE", kErrorSuccess},  // components ignore case
      {"\\\\10.20.0.11\\c$\\WINDOWS\\notepad.exe", kErrorSuccess},
      {"C:\\Windows\\notepad.exe", kErrorSuccess},  // the local computer's drive
      {"\\\\XP01\\C$\\WINDOWS\\missing.exe", kErrorFileNotFound},
      {"\\\\XP01\\C$\\NoFolder\\missing.exe", kErrorPathNotFound},
      {"\\\\XP01\\D$\\x", kErrorBadNetName},      // no drive D
      {"\\\\XP01\\Public\\x", kErrorBadNetName},  // not an administrative share
      {"\\\\OFFLINE01\\C$\\WINDOWS\\notepad.exe", kErrorBadNetPath},
      {"\\\\NOSUCHPC\\C$\\x", kErrorBadNetPath},
      {"\\\\LOCKED01\\C$\\WINDOWS\\notepad.exe", kErrorAccessDenied},
  };
  for (const auto& [path, expected] : cases) {
    SetThreadLastError(0);
    const std::uint32_t attributes = files->GetFileAttributes(path);
    if (expected == kErrorSuccess) {
      EXPECT_EQ(attributes & kFileAttributeDirectory, 0u) << path;
      EXPECT_NE(attributes, kInvalidFileAttributes) << path;
    } else {
      EXPECT_EQ(attributes, kInvalidFileAttributes) << path;
      EXPECT_EQ(GetThreadLastError(), expected) << path;
    }
  }
}

TEST_F(LabFilesTest, NewFilesLandInTheMachinesDriveFolderAsWritten) {
  const std::string desktop = "\\\\xp01\\c$\\documents and settings\\JSMITH.CORP\\Desktop";
  ASSERT_EQ(files->CreateDirectory(desktop), kErrorSuccess);
  const std::vector<std::uint8_t> bytes{'L', 0, 0, 0};
  ASSERT_EQ(files->WriteWholeFile(desktop + "\\New Link.lnk", bytes), kErrorSuccess);
  const auto real =
      folder / "XP01" / "C" / "Documents and Settings" / "jsmith.CORP" / "Desktop" / "New Link.lnk";
  EXPECT_EQ(test::ReadBytes(real), bytes);

  std::vector<FindData> found;
  ASSERT_EQ(files->FindFiles(desktop + "\\*.LNK", &found), kErrorSuccess);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "New Link.lnk");
  EXPECT_EQ(files->DeleteFile(desktop + "\\new link.LNK"), kErrorSuccess);
  EXPECT_FALSE(std::filesystem::exists(real));
}

TEST_F(LabFilesTest, MountedHiveFilesAreInUse) {
  const std::string hive = "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\NTUSER.DAT";
  std::unique_ptr<FileStream> stream;
  OpenFileOptions exclusive;
  exclusive.read = exclusive.write = true;
  exclusive.shareRead = exclusive.shareWrite = false;
  EXPECT_EQ(files->OpenFile(hive, exclusive, &stream), kErrorSharingViolation);
  EXPECT_EQ(files->DeleteFile(hive), kErrorSharingViolation);
  // The same user's hive on a machine where nobody is logged on is free.
  EXPECT_EQ(files->OpenFile("\\\\XP01\\C$\\Documents and Settings\\jsmith\\NTUSER.DAT", exclusive,
                            &stream),
            kErrorSuccess);
}

TEST_F(LabFilesTest, SessionWithAlternateCredentialsOpensALockedMachine) {
  const std::string path = "\\\\LOCKED01\\C$\\WINDOWS\\notepad.exe";
  const std::string good = "L0cal!", bad = "guess";
  EXPECT_EQ(lab->OpenSession("LOCKED01", "LOCKED01\\Administrator", &bad), kErrorLogonFailure);
  EXPECT_EQ(lab->OpenSession("LOCKED01", "nobody", &good), kErrorLogonFailure);
  EXPECT_EQ(files->GetFileAttributes(path), kInvalidFileAttributes);

  ASSERT_EQ(lab->OpenSession("\\\\LOCKED01", "Administrator", &good),
            kErrorSuccess);  // local first
  EXPECT_NE(files->GetFileAttributes(path), kInvalidFileAttributes);
  HKey root = kNoKey;
  EXPECT_EQ(registry->ConnectRegistry("LOCKED01", kHKeyLocalMachine, &root), kErrorSuccess);
  registry->CloseKey(root);
  const std::string mbrownPassword = "winter";
  EXPECT_EQ(lab->OpenSession("LOCKED01", "CORP\\mbrown", &mbrownPassword),
            kErrorSessionCredentialConflict);

  ASSERT_EQ(lab->CloseSession("locked01"), kErrorSuccess);
  EXPECT_EQ(lab->CloseSession("LOCKED01"), kErrorNotConnected);
  EXPECT_EQ(files->GetFileAttributes(path), kInvalidFileAttributes);
  // A domain user of a nested group (Helpdesk inside Workstation Admins) administers it too.
  ASSERT_EQ(lab->OpenSession("LOCKED01", "CORP\\mbrown", &mbrownPassword), kErrorSuccess);
  EXPECT_NE(files->GetFileAttributes(path), kInvalidFileAttributes);
}

TEST_F(LabFilesTest, LocalComputerIsTheLabsAdministratorPc) {
  EXPECT_EQ(system->ComputerName(), "ADMINPC");
  EXPECT_EQ(system->UserName(), "Administrator");
  EXPECT_EQ(system->ExpandEnvironmentStrings("%systemroot%\\x;%WinDir%;%NOPE%;%ComSpec%"),
            "C:\\WINDOWS\\x;C:\\WINDOWS;%NOPE%;C:\\WINDOWS\\system32\\cmd.exe");
  const OsVersionInfo version = system->OsVersion();
  EXPECT_EQ(version.major, 5u);
  EXPECT_EQ(version.minor, 1u);
}

}  // namespace
}  // namespace lw::platform::lab
