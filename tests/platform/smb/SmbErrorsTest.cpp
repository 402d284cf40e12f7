/*
 * Checks WinErrorFromSmbErrno against a table of rows, each an errno, the call it came from and
 * the Windows code expected, with one expectation per row and a trace naming the row.
 */
#include "platform/smb/SmbErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace lw::platform::smb {
namespace {

// One row: the errno libsmbclient set, the call that failed, and the code that call must report.
struct ErrorCase {
  int error;
  SmbCall call;
  WinError expected;
};

TEST(SmbErrorsTest, MapsLibsmbclientErrnoToTheCodesWindowsGivesForTheSameCall) {
  // The call changes the answer. ENOENT is kErrorFileNotFound for OpenFile but kErrorPathNotFound
  // for CreateDirectory and FindFiles, EEXIST is kErrorAlreadyExists or kErrorFileExists depending
  // on the call, and errno 0 must give success.
  const ErrorCase cases[] = {
      {0, SmbCall::OpenFile, kErrorSuccess},
      {ENOENT, SmbCall::OpenFile, kErrorFileNotFound},
      {ENOENT, SmbCall::CreateDirectory, kErrorPathNotFound},
      {ENOENT, SmbCall::FindFiles, kErrorPathNotFound},
      {EEXIST, SmbCall::CreateDirectory, kErrorAlreadyExists},
      {EEXIST, SmbCall::MoveFile, kErrorAlreadyExists},
      {EEXIST, SmbCall::CopyFile, kErrorFileExists},
      {EEXIST, SmbCall::OpenFile, kErrorFileExists},
      {ENOTEMPTY, SmbCall::RemoveDirectory, kErrorDirNotEmpty},
      {ENOTDIR, SmbCall::RemoveDirectory, kErrorDirectory},
      {ENOTDIR, SmbCall::OpenFile, kErrorPathNotFound},
      {EACCES, SmbCall::OpenFile, kErrorAccessDenied},
      {EISDIR, SmbCall::DeleteFile, kErrorAccessDenied},
      {EBUSY, SmbCall::OpenFile, kErrorSharingViolation},
      {ENOSPC, SmbCall::Write, kErrorDiskFull},
      // A machine that cannot be reached: the network path was not found.
      {ECONNREFUSED, SmbCall::GetAttributes, kErrorBadNetPath},
      {ETIMEDOUT, SmbCall::OpenFile, kErrorBadNetPath},
      {EHOSTUNREACH, SmbCall::OpenFile, kErrorBadNetPath},
      {ECONNRESET, SmbCall::Read, kErrorNetNameDeleted},
      {ENODEV, SmbCall::FindFiles, kErrorBadNetName},
      {EIO, SmbCall::Read, kErrorReadFault},
      {EIO, SmbCall::Write, kErrorWriteFault},
      {EINVAL, SmbCall::OpenFile, kErrorInvalidParameter},
      {ELOOP, SmbCall::OpenFile, kErrorGenFailure},
  };
  for (const ErrorCase& c : cases) {
    // The trace prints the errno and the call as integers, so a failing row can be found in the
    // table.
    SCOPED_TRACE(testing::Message() << "errno " << c.error << " call " << static_cast<int>(c.call));
    EXPECT_EQ(WinErrorFromSmbErrno(c.error, c.call), c.expected);
  }
}

}  // namespace
}  // namespace lw::platform::smb
