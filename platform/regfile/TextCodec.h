#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text conversions between the forms a hive and its .reg files use: UTF-8 (our strings),
// UTF-16LE (the hive's strings and regedit's file encoding) and Windows-1252 (the single-byte code
// page of REGEDIT4 files). Lone UTF-16 surrogates survive a trip through UTF-8 as three-byte
// sequences, so no string a hive can hold is altered by being read and written back.
namespace lw::platform::regfile::codec {

/// Decodes one UTF-8 sequence at `pos` (surrogate code points accepted). Returns the code point
/// and advances `pos`; an invalid byte yields kInvalidByteBase + that byte and advances by one.
inline constexpr char32_t kInvalidByteBase = 0x110000;
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

/// True when every byte sequence is well-formed UTF-8 (surrogate code points allowed).
bool IsUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t codePoint);

/// UTF-16LE code units -> UTF-8; an odd trailing byte is dropped.
std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t size);
/// UTF-8 -> UTF-16LE code units; a byte that is not UTF-8 is taken as Windows-1252, as the
/// "A" functions would read it in a Western code page.
void AppendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text);

char32_t Cp1252ToCodePoint(std::uint8_t byte);
/// The Windows-1252 byte for a code point, or -1 when the code page has none.
int CodePointToCp1252(char32_t codePoint);
std::string Cp1252ToUtf8(std::string_view bytes);
/// Unmappable characters become '?', as WideCharToMultiByte does; `lossless` tells whether any did.
std::string Utf8ToCp1252(std::string_view text, bool* lossless = nullptr);

}  // namespace lw::platform::regfile::codec
