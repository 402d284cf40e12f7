#include "platform/shelllink/LinkText.h"

#include "platform/regfile/TextCodec.h"

namespace lw::platform::shelllink {

namespace codec = regfile::codec;

std::string ToAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t codePoint = codec::DecodeUtf8(text, pos);
    if (codePoint >= codec::kInvalidByteBase) {
      out.push_back(static_cast<char>(codePoint - codec::kInvalidByteBase));  // already 1252
      continue;
    }
    const int byte = codec::CodePointToCp1252(codePoint);
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return out;
}

std::vector<std::uint8_t> ToUtf16Le(std::string_view text) {
  std::vector<std::uint8_t> out;
  codec::AppendUtf16Le(out, text);
  return out;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool HasEnvironmentVariable(std::string_view text) {
  std::size_t open = text.find('%');
  while (open != std::string_view::npos) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) return false;
    if (close > open + 1) return true;
    open = close;  // "%%" names nothing; the second sign may open a name
  }
  return false;
}

}  // namespace lw::platform::shelllink
