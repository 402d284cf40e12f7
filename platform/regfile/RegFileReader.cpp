// Reading .reg files: ParseRegFile.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regfile/RegFile.h"
#include "platform/regfile/TextCodec.h"

namespace lw::platform::regfile {
namespace {

constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4Header = "REGEDIT4";
// Windows' limit, counting the root key; it also bounds every walk of the tree.
constexpr std::size_t kMaxKeyDepth = 512;

constexpr std::array<std::string_view, 7> kRootKeys = {
    "HKEY_LOCAL_MACHINE",  "HKEY_CURRENT_USER",     "HKEY_CLASSES_ROOT", "HKEY_USERS",
    "HKEY_CURRENT_CONFIG", "HKEY_PERFORMANCE_DATA", "HKEY_DYN_DATA"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos]))
    ++pos;
  return text.substr(pos);
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// True when nothing but blanks or a comment follows.
bool AtEnd(std::string_view rest) {
  rest = TrimLeft(rest);
  return rest.empty() || rest.front() == ';';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && NamesEqual(text.substr(0, prefix.size()), prefix);
}

int LineOfOffset(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

struct DecodedText {
  std::string text;  // UTF-8
  RegFileEncoding encoding = RegFileEncoding::Utf8;
};

DecodedText Decode(const std::vector<std::uint8_t>& bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  DecodedText decoded;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    decoded.encoding = RegFileEncoding::Utf16LeBom;
    decoded.text = codec::Utf16LeToUtf8(bytes.data() + 2, bytes.size() - 2);
    if (bytes.size() % 2 != 0) {
      throw RegFileError(LineOfOffset(decoded.text, decoded.text.size()),
                         "the file ends in the middle of a UTF-16 character");
    }
    return decoded;
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    throw RegFileError(1, "UTF-16 big-endian files are not supported; save it as UTF-16LE");
  }
  if (raw.substr(0, 3) == "\xEF\xBB\xBF") {
    decoded.encoding = RegFileEncoding::Utf8Bom;
    decoded.text = raw.substr(3);
    std::size_t pos = 0;
    while (pos < decoded.text.size()) {
      const std::size_t start = pos;
      if (codec::DecodeUtf8(decoded.text, pos) >= codec::kInvalidByteBase) {
        throw RegFileError(LineOfOffset(decoded.text, start),
                           "the file starts with a UTF-8 byte order mark but is not UTF-8");
      }
    }
    return decoded;
  }
  if (codec::IsUtf8(raw)) {
    decoded.encoding = RegFileEncoding::Utf8;
    decoded.text = raw;
  } else {
    decoded.encoding = RegFileEncoding::Windows1252;
    decoded.text = codec::Cp1252ToUtf8(raw);
  }
  return decoded;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::uint8_t> Cp1252ToUtf16Le(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    const char32_t unit = codec::Cp1252ToCodePoint(byte);
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(SplitLines(text)) {}

  RegDocument Read(RegFileEncoding encoding) {
    document_.encoding = encoding;
    ReadHeader();
    while (next_ < lines_.size()) {
      const int line = static_cast<int>(next_) + 1;
      const std::string_view text = TrimLeft(lines_[next_++]);
      if (text.empty() || text.front() == ';') continue;
      if (text.front() == '[') {
        ReadSection(text, line);
      } else if (text.front() == '@' || text.front() == '"') {
        ReadValue(text, line);
      } else {
        throw RegFileError(line,
                           "expected a [key] section, a value line (\"name\"= or @=) or a "
                           "; comment");
      }
    }
    if (!document_.root) document_.root = std::make_shared<RegKey>(std::string());
    return std::move(document_);
  }

 private:
  enum class State { BeforeFirstSection, InKey, InDeletedKey };

  void ReadHeader() {
    const std::string_view header = TrimRight(lines_.front());
    if (header == kVersion5Header) {
      document_.version = RegFileVersion::Version5;
    } else if (header == kRegedit4Header) {
      document_.version = RegFileVersion::Regedit4;
    } else {
      throw RegFileError(1,
                         "the first line must be \"Windows Registry Editor Version 5.00\" or "
                         "\"REGEDIT4\"");
    }
    next_ = 1;
  }

  void ReadSection(std::string_view text, int line) {
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos) {
      throw RegFileError(line, "the key name has no closing ']'");
    }
    if (!AtEnd(text.substr(close + 1))) {
      throw RegFileError(line, "unexpected text after the key name's closing ']'");
    }
    std::string_view path = text.substr(1, close - 1);
    const bool deletion = !path.empty() && path.front() == '-';
    if (deletion) path.remove_prefix(1);
    if (path.empty()) throw RegFileError(line, "empty key name");

    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = path.find('\\', start);
      const std::string_view component =
          path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (component.empty()) {
        throw RegFileError(line, "empty key name in \"" + std::string(path) + "\"");
      }
      components.push_back(component);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }

    if (components.size() > kMaxKeyDepth) {
      throw RegFileError(line, "the key is nested " + std::to_string(components.size()) +
                                   " levels deep; the registry allows at most " +
                                   std::to_string(kMaxKeyDepth));
    }
    if (!document_.root) ChooseRoot(components, line);
    if (components.size() < rootDepth_) NotBelowRoot(path, line);
    for (std::size_t i = 0; i < rootDepth_; ++i) {
      if (!NamesEqual(components[i], rootComponents_[i])) NotBelowRoot(path, line);
    }

    if (deletion) {
      if (components.size() == rootDepth_) {
        throw RegFileError(line, "the root key " + document_.rootName + " cannot be deleted");
      }
      std::shared_ptr<RegKey> parent = document_.root;
      for (std::size_t i = rootDepth_; parent && i + 1 < components.size(); ++i) {
        parent = parent->FindSubKey(components[i]);
      }
      if (parent) parent->DetachSubKey(components.back());
      current_.reset();
      state_ = State::InDeletedKey;
      return;
    }

    current_ = document_.root;
    if (components.size() == rootDepth_) document_.rootSection = true;
    for (std::size_t i = rootDepth_; i < components.size(); ++i) {
      auto subKey = current_->FindSubKey(components[i]);
      if (!subKey) {
        subKey = std::make_shared<RegKey>(std::string(components[i]));
        current_->AttachSubKey(subKey);
      }
      current_ = std::move(subKey);
    }
    state_ = State::InKey;
  }

  void ChooseRoot(const std::vector<std::string_view>& components, int line) {
    bool known = false;
    for (const auto root : kRootKeys)
      known = known || NamesEqual(components.front(), root);
    if (!known) {
      throw RegFileError(line, "unknown root key \"" + std::string(components.front()) + "\"");
    }
    rootDepth_ = NamesEqual(components.front(), "HKEY_USERS") && components.size() >= 2 ? 2 : 1;
    for (std::size_t i = 0; i < rootDepth_; ++i) {
      rootComponents_.emplace_back(components[i]);
      if (i > 0) document_.rootName += '\\';
      document_.rootName += components[i];
    }
    document_.root = std::make_shared<RegKey>(rootComponents_.back());
  }

  [[noreturn]] void NotBelowRoot(std::string_view path, int line) const {
    throw RegFileError(line, "the key \"" + std::string(path) + "\" is not below " +
                                 document_.rootName + ", the root of this file");
  }

  void ReadValue(std::string_view text, int line) {
    if (state_ == State::BeforeFirstSection) {
      throw RegFileError(line, "value line before the first [key] section");
    }
    std::size_t pos = 0;
    RegValue value;
    if (text.front() == '@') {
      pos = 1;
    } else {
      value.name = ReadQuoted(text, pos, line, "value name");
    }
    while (pos < text.size() && IsBlank(text[pos]))
      ++pos;
    if (pos >= text.size() || text[pos] != '=') {
      throw RegFileError(line, "expected '=' after the value name");
    }
    const std::string_view data = TrimLeft(text.substr(pos + 1));
    if (data.empty()) throw RegFileError(line, "missing value data after '='");

    bool deletion = false;
    if (data.front() == '"') {
      std::size_t end = 0;
      const std::string string = ReadQuoted(data, end, line, "string");
      if (!AtEnd(data.substr(end))) {
        throw RegFileError(line, "unexpected text after the closing '\"'");
      }
      value.type = RegType::Sz;
      value.data = Utf8ToUtf16Le(string);
      value.data.insert(value.data.end(), {0, 0});
    } else if (data.front() == '-') {
      if (!AtEnd(data.substr(1))) throw RegFileError(line, "unexpected text after '=-'");
      deletion = true;
    } else if (StartsWithNoCase(data, "dword:")) {
      value.type = RegType::Dword;
      value.data = ReadDword(data.substr(6), line);
    } else if (StartsWithNoCase(data, "hex")) {
      ReadHex(data.substr(3), line, value);
    } else {
      throw RegFileError(line, "unknown value type in \"" + std::string(data.substr(0, 20)) +
                                   "\"; expected \"string\", dword:, hex: or hex(N):");
    }

    if (state_ == State::InDeletedKey) return;  // regedit skips values of a deleted key
    if (deletion) {
      current_->DeleteValue(value.name);
    } else {
      current_->SetValue(std::move(value));
    }
  }

  // Reads a quoted text starting at text[pos] == '"'; leaves pos after the closing quote.
  // Only \\ and \" are escapes, as regedit writes them; any other backslash is kept.
  static std::string ReadQuoted(std::string_view text, std::size_t& pos, int line,
                                const char* what) {
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) {
        out.push_back(text[++pos]);
      } else if (c == '"') {
        ++pos;
        return out;
      } else {
        out.push_back(c);
      }
    }
    throw RegFileError(line, std::string("unterminated ") + what + ": no closing '\"'");
  }

  static std::vector<std::uint8_t> ReadDword(std::string_view text, int line) {
    std::uint32_t number = 0;
    std::size_t digits = 0;
    while (digits < text.size() && HexDigit(text[digits]) >= 0) {
      number = (number << 4) | static_cast<std::uint32_t>(HexDigit(text[digits]));
      ++digits;
    }
    if (digits == 0 || digits > 8 || !AtEnd(text.substr(digits))) {
      throw RegFileError(line, "bad dword value: expected 1 to 8 hex digits after \"dword:\"");
    }
    return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
  }

  // text follows "hex": either ":" or "(N):", then the bytes.
  void ReadHex(std::string_view text, int line, RegValue& value) {
    std::size_t pos = 0;
    value.type = RegType::Binary;
    if (!text.empty() && text.front() == '(') {
      std::uint32_t type = 0;
      std::size_t digits = 0;
      for (pos = 1; pos < text.size() && HexDigit(text[pos]) >= 0; ++pos, ++digits) {
        type = (type << 4) | static_cast<std::uint32_t>(HexDigit(text[pos]));
      }
      if (digits == 0 || digits > 8 || pos >= text.size() || text[pos] != ')') {
        throw RegFileError(line, "bad value type: expected hex(N) with N in hex digits");
      }
      ++pos;
      value.type = static_cast<RegType>(type);
    }
    if (pos >= text.size() || text[pos] != ':') {
      throw RegFileError(line, "expected ':' after the value type");
    }
    value.data = ReadHexBytes(text.substr(pos + 1), line);
    if (document_.version == RegFileVersion::Regedit4 &&
        (value.type == RegType::ExpandSz || value.type == RegType::MultiSz)) {
      value.data = Cp1252ToUtf16Le(value.data);
    }
  }

  // Comma-separated hex bytes; a '\' at the end of a line continues the list on the next line,
  // whose leading blanks are skipped.
  std::vector<std::uint8_t> ReadHexBytes(std::string_view text, int line) {
    std::vector<std::uint8_t> bytes;
    bool expectByte = true;
    std::size_t pos = 0;
    while (true) {
      while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
      if (pos >= text.size() || text[pos] == ';') break;
      const char c = text[pos];
      if (c == '\\') {
        if (!AtEnd(text.substr(pos + 1))) {
          throw RegFileError(line, "unexpected text after the line continuation '\\'");
        }
        if (next_ >= lines_.size()) break;
        line = static_cast<int>(next_) + 1;
        text = TrimLeft(lines_[next_++]);
        pos = 0;
        if (text.empty()) break;  // a blank line ends the data
        expectByte = true;
        continue;
      }
      if (c == ',') {
        if (expectByte) throw RegFileError(line, "missing hex byte before ','");
        expectByte = true;
        ++pos;
        continue;
      }
      if (HexDigit(c) < 0) {
        throw RegFileError(line, std::string("bad hex digit '") + c + "'");
      }
      if (!expectByte) throw RegFileError(line, "missing ',' between hex bytes");
      int byte = HexDigit(c);
      ++pos;
      if (pos < text.size() && HexDigit(text[pos]) >= 0) byte = byte * 16 + HexDigit(text[pos++]);
      if (pos < text.size() && HexDigit(text[pos]) >= 0) {
        throw RegFileError(line, "bad hex byte: more than two hex digits");
      }
      bytes.push_back(static_cast<std::uint8_t>(byte));
      expectByte = false;
    }
    return bytes;
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  RegDocument document_;
  std::vector<std::string> rootComponents_;
  std::size_t rootDepth_ = 1;
  std::shared_ptr<RegKey> current_;
  State state_ = State::BeforeFirstSection;
};

}  // namespace

RegDocument ParseRegFile(const std::vector<std::uint8_t>& bytes) {
  const DecodedText decoded = Decode(bytes);
  return Reader(decoded.text).Read(decoded.encoding);
}

}  // namespace lw::platform::regfile
