#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The two text forms of a shell link: the single-byte code page (Windows-1252, the Western
// default) and UTF-16LE. Our strings are UTF-8; a byte that is not UTF-8 is taken as Windows-1252,
// as the "A" functions would read it.
namespace lw::platform::shelllink {

/// Windows-1252 bytes; a character the code page lacks becomes '?', as WideCharToMultiByte does.
std::string ToAnsi(std::string_view text);

/// UTF-16LE code units, without terminator.
std::vector<std::uint8_t> ToUtf16Le(std::string_view text);

/// True when every byte is 7-bit ASCII, so the single-byte form reads the same in any code page.
bool IsAscii(std::string_view text);

/// True when the text holds a "%NAME%" reference (a name of at least one character between two
/// percent signs), which the machine that opens the link expands.
bool HasEnvironmentVariable(std::string_view text);

}  // namespace lw::platform::shelllink
