/*
 * Seals and opens byte strings with the Windows data protection API for the current user. Both
 * directions wrap the input in a DATA_BLOB without copying it and then copy the system's output
 * buffer into a vector, wiping and freeing the system buffer. Neither passes a description or
 * extra entropy, so Unprotect opens exactly what Protect sealed for that user.
 */
#include "platform/win32/Win32Secrets.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

DATA_BLOB Blob(const std::vector<std::uint8_t>& bytes) {
  DATA_BLOB blob{};
  blob.cbData = static_cast<DWORD>(bytes.size());
  // The cast only satisfies the structure's non-const pointer; the functions read the input, and
  // `bytes` must outlive the call.
  blob.pbData = const_cast<BYTE*>(bytes.data());
  return blob;
}

// Takes the system's output buffer, wiping it before it is freed.
std::vector<std::uint8_t> Take(DATA_BLOB* blob) {
  // The copy is made before the wipe; after this the system buffer must not be touched again.
  std::vector<std::uint8_t> bytes(blob->pbData, blob->pbData + blob->cbData);
  ::SecureZeroMemory(blob->pbData, blob->cbData);
  ::LocalFree(blob->pbData);
  return bytes;
}

}  // namespace

WinError Win32Secrets::Protect(const std::vector<std::uint8_t>& plain,
                               std::vector<std::uint8_t>* sealed) {
  DATA_BLOB input = Blob(plain);
  DATA_BLOB output{};
  // CRYPTPROTECT_UI_FORBIDDEN makes a call that would need to prompt fail instead of showing a
  // dialog.
  if (!::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output)) {
    return FailWithLastError();
  }
  *sealed = Take(&output);
  return kErrorSuccess;
}

WinError Win32Secrets::Unprotect(const std::vector<std::uint8_t>& sealed,
                                 std::vector<std::uint8_t>* plain) {
  DATA_BLOB input = Blob(sealed);
  DATA_BLOB output{};
  if (!::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
    return FailWithLastError();
  }
  *plain = Take(&output);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
