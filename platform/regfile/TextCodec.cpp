#include "platform/regfile/TextCodec.h"

#include <array>

namespace lw::platform::regfile::codec {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined map to the C1
// control of the same number, as MultiByteToWideChar does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

void AppendUnit(std::vector<std::uint8_t>& out, char32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;
    return kInvalidByteBase + lead;
  }
  if (pos + length > text.size()) {
    ++pos;
    return kInvalidByteBase + lead;
  }
  const unsigned char second = byteAt(pos + 1);
  if (second < low || second > high) {
    ++pos;
    return kInvalidByteBase + lead;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byteAt(pos + i))) {
      ++pos;
      return kInvalidByteBase + lead;
    }
    value = (value << 6) | (byteAt(pos + i) & 0x3F);
  }
  pos += length;
  return value;
}

bool IsUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (DecodeUtf8(text, pos) >= kInvalidByteBase) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  const auto put = [&](char32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve(size / 2);
  const std::size_t units = size / 2;
  const auto unitAt = [&](std::size_t i) -> char32_t {
    return static_cast<char32_t>(data[2 * i] | (data[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t next = unitAt(i + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit);  // a lone surrogate keeps its three-byte form
  }
  return out;
}

void AppendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text) {
  out.reserve(out.size() + 2 * text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t codePoint = DecodeUtf8(text, pos);
    if (codePoint >= kInvalidByteBase) {
      codePoint = Cp1252ToCodePoint(static_cast<std::uint8_t>(codePoint - kInvalidByteBase));
    }
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      AppendUnit(out, 0xD800 + (codePoint >> 10));
      AppendUnit(out, 0xDC00 + (codePoint & 0x3FF));
    } else {
      AppendUnit(out, codePoint);
    }
  }
}

char32_t Cp1252ToCodePoint(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

int CodePointToCp1252(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    AppendUtf8(out, Cp1252ToCodePoint(static_cast<std::uint8_t>(byte)));
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lossless) {
  std::string out;
  out.reserve(text.size());
  bool exact = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t codePoint = DecodeUtf8(text, pos);
    const int byte = codePoint >= kInvalidByteBase ? -1 : CodePointToCp1252(codePoint);
    if (byte < 0) {
      exact = false;
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace lw::platform::regfile::codec
