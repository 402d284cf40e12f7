// Writing .reg files: WriteRegFile.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regfile/RegFile.h"
#include "platform/regfile/TextCodec.h"

namespace lw::platform::regfile {
namespace {

constexpr std::string_view kNewLine = "\r\n";

// regedit breaks hex data after the comma that brings the line to this many characters, then
// goes on after "\", a line break and two blanks: lines stay within 80 columns.
constexpr std::size_t kHexWrapColumn = 77;
constexpr std::string_view kHexContinuation = "\\\r\n  ";

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& out, std::uint8_t byte) {
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0F]);
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Line width as regedit counts it: UTF-16 code units.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size())
    units += codec::DecodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::vector<std::uint8_t> Utf16LeToCp1252(const std::vector<std::uint8_t>& data) {
  const std::string text = codec::Utf8ToCp1252(codec::Utf16LeToUtf8(data.data(), data.size()));
  return {text.begin(), text.end()};
}

class Writer {
 public:
  explicit Writer(const RegDocument& document) : document_(document) {}

  std::string Write() {
    out_ += document_.version == RegFileVersion::Version5 ? "Windows Registry Editor Version 5.00"
                                                          : "REGEDIT4";
    out_ += kNewLine;
    if (document_.root) {
      const RegKey& root = *document_.root;
      if (document_.rootName.empty() && (!root.values().empty() || !root.subKeys().empty())) {
        throw std::invalid_argument("a .reg document with keys needs a root name");
      }
      std::string path = document_.rootName;
      // An emptied hive still names its root, so it reads back as the same hive.
      const bool emptied = root.subKeys().empty() && !path.empty();
      if (document_.rootSection || !root.values().empty() || emptied) WriteSection(root, path);
      for (const auto& subKey : root.subKeys())
        WriteTree(*subKey, path);
    }
    out_ += kNewLine;
    return std::move(out_);
  }

 private:
  void WriteTree(const RegKey& key, std::string& path) {
    const std::size_t parentLength = path.size();
    path += '\\';
    path += key.name();
    WriteSection(key, path);
    for (const auto& subKey : key.subKeys())
      WriteTree(*subKey, path);
    path.resize(parentLength);
  }

  void WriteSection(const RegKey& key, const std::string& path) {
    out_ += kNewLine;
    out_ += '[';
    out_ += path;
    out_ += ']';
    out_ += kNewLine;
    for (const auto& value : key.values()) {
      WriteValue(value);
      out_ += kNewLine;
    }
  }

  void WriteValue(const RegValue& value) {
    const std::size_t lineStart = out_.size();
    if (value.name.empty()) {
      out_ += "@=";
    } else {
      out_ += '"';
      out_ += Escape(value.name);
      out_ += "\"=";
    }
    std::string text;
    if (value.type == RegType::Sz && QuotableString(value.data, &text)) {
      out_ += '"';
      out_ += Escape(text);
      out_ += '"';
      return;
    }
    if (value.type == RegType::Dword && value.data.size() == 4) {
      out_ += "dword:";
      for (std::size_t i = 4; i-- > 0;)
        AppendHexByte(out_, value.data[i]);
      return;
    }
    if (value.type == RegType::Binary) {
      out_ += "hex:";
    } else {
      out_ += "hex(";
      const auto type = static_cast<std::uint32_t>(value.type);
      std::string digits;
      for (std::uint32_t rest = type; digits.empty() || rest != 0; rest >>= 4) {
        digits.insert(digits.begin(), kHexDigits[rest & 0x0F]);
      }
      out_ += digits;
      out_ += "):";
    }
    const bool singleByteText = document_.version == RegFileVersion::Regedit4 &&
                                (value.type == RegType::ExpandSz || value.type == RegType::MultiSz);
    WriteHexBytes(singleByteText ? Utf16LeToCp1252(value.data) : value.data,
                  Utf16Length(std::string_view(out_).substr(lineStart)));
  }

  void WriteHexBytes(const std::vector<std::uint8_t>& bytes, std::size_t lineLength) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      AppendHexByte(out_, bytes[i]);
      if (i + 1 == bytes.size()) break;
      out_ += ',';
      lineLength += 3;
      if (lineLength >= kHexWrapColumn) {
        out_ += kHexContinuation;
        lineLength = 2;
      }
    }
  }

  // A REG_SZ is written as a quoted string only when reading that string back gives the same
  // bytes: one terminating NUL and no other, no line break, and every character in the code page.
  bool QuotableString(const std::vector<std::uint8_t>& data, std::string* text) const {
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    const std::size_t units = data.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
      const unsigned unit = data[2 * i] | (data[2 * i + 1] << 8);
      if ((unit == 0) != (i + 1 == units) || unit == '\r' || unit == '\n') return false;
    }
    *text = codec::Utf16LeToUtf8(data.data(), data.size() - 2);
    if (document_.encoding == RegFileEncoding::Windows1252) {
      bool lossless = true;
      codec::Utf8ToCp1252(*text, &lossless);
      return lossless;
    }
    return true;
  }

  const RegDocument& document_;
  std::string out_;
};

}  // namespace

std::vector<std::uint8_t> WriteRegFile(const RegDocument& document) {
  const std::string text = Writer(document).Write();
  std::vector<std::uint8_t> bytes;
  const auto appendText = [&bytes](std::string_view chars) {
    bytes.reserve(bytes.size() + chars.size());
    for (const char c : chars)
      bytes.push_back(static_cast<std::uint8_t>(c));
  };
  switch (document.encoding) {
    case RegFileEncoding::Utf16LeBom:
      appendText("\xFF\xFE");
      codec::AppendUtf16Le(bytes, text);
      break;
    case RegFileEncoding::Utf8Bom:
      appendText("\xEF\xBB\xBF");
      appendText(text);
      break;
    case RegFileEncoding::Utf8:
      appendText(text);
      break;
    case RegFileEncoding::Windows1252:
      appendText(codec::Utf8ToCp1252(text));
      break;
  }
  return bytes;
}

}  // namespace lw::platform::regfile
