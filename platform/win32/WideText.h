#pragma once

#include <string>
#include <string_view>

#include "platform/api/WinError.h"

// The program's texts are UTF-8; the wide-character Win32 functions take and give UTF-16.
namespace lw::platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
/// A NUL-terminated wide text from the system (null = empty).
std::string Narrow(const wchar_t* wide);

/// Records `code` as the thread's last error of the platform layer and returns it, so a failing
/// call reports the way the Win32 function did.
WinError Fail(unsigned long code);
/// The calling thread's GetLastError, recorded as above.
WinError FailWithLastError();

}  // namespace lw::platform::win32
