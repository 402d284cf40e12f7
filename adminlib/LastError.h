#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "adminlib/ErrorCodes.h"
#include "adminlib/TextFormat.h"

namespace lw::adminlib {

// The process-wide last-error record: the code and text (at most 255 characters) of the most
// recent failure of any thread. Every store and read takes one lock.

inline constexpr std::size_t kMaxLastErrorText = 255;

/// Records `code` with its text: the library's fixed text for 0xE0020002 to 0xE002000F, else the
/// system's message for the code. Code 0 records nothing. Logged when `forceLog` or ForceLog().
void SetLastErrorCode(std::uint32_t code, bool forceLog = false);
/// SetLastErrorCode of the thread's last Windows error.
void SetLastOSError(bool forceLog = false);
/// Records `text` with `code`; an empty text or code 0 leaves the record unchanged.
void SetLastErrorText(std::string_view text, bool forceLog = false,
                      std::uint32_t code = kVktErrorOwnText);
/// FormatText, then SetLastErrorText.
void SetLastErrorFmt(std::string_view format, std::initializer_list<FormatArg> args,
                     std::uint32_t code = kVktErrorOwnText, bool forceLog = false);

std::string GetLastErrorText();
std::uint32_t GetLastErrorCode();
/// The text of the latest failure this thread recorded ("" when none since the last clear), for
/// a report that must name its own failure, not another thread's.
std::string GetThreadLastErrorText();
void ClearThreadLastErrorText();

/// Records the thread's last Windows error when there is one, then throws
/// EErrorMessageException with the record's text and the two context texts.
[[noreturn]] void RaiseLastError(std::string_view context1 = {}, std::string_view context2 = {});

}  // namespace lw::adminlib
