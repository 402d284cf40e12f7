#include "adminlib/TextFormat.h"

#include <cctype>
#include <vector>

namespace lw::adminlib {
namespace {

std::string Digits(std::uint64_t value, unsigned base) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

std::string IntegerText(const FormatArg& arg, char type, int precision) {
  bool negative = false;
  std::uint64_t magnitude = 0;
  if (arg.kind() == FormatArg::Kind::Signed) {
    const std::int64_t value = arg.signedValue();
    if (type == 'd' && value < 0) {
      negative = true;
      magnitude = static_cast<std::uint64_t>(-(value + 1)) + 1;
    } else {
      // %u and %x of a negative number show its 32-bit two's complement, as a 32-bit integer
      // argument would.
      magnitude = value < 0 ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
    }
  } else {
    magnitude = arg.unsignedValue();
  }
  std::string digits = Digits(magnitude, type == 'x' || type == 'X' ? 16 : 10);
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision)) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  }
  return negative ? "-" + digits : digits;
}

std::string ArgumentText(const FormatArg& arg, char type, int precision) {
  if (arg.kind() == FormatArg::Kind::Text) {
    std::string text(arg.text());
    if (type == 's' && precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
      text.resize(static_cast<std::size_t>(precision));
    }
    return text;
  }
  return IntegerText(arg, type == 's' ? 'd' : type, type == 's' ? -1 : precision);
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  const std::vector<FormatArg> list(args);
  std::size_t next = 0;
  std::string out;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    const bool leftAlign = j < format.size() && format[j] == '-';
    if (leftAlign) ++j;
    std::size_t width = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
      width = width * 10 + static_cast<std::size_t>(format[j++] - '0');
    }
    int precision = -1;
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      ++j;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
        precision = precision * 10 + (format[j++] - '0');
      }
    }
    const char type = j < format.size() ? format[j] : '\0';
    const bool known = type == 's' || type == 'd' || type == 'u' || type == 'x' || type == 'X';
    if (!known || next >= list.size()) {
      // Not a placeholder we fill: keep the text as written.
      const std::size_t end = known ? j + 1 : j;
      out.append(format.substr(i, end - i));
      i = end;
      continue;
    }
    std::string text = ArgumentText(list[next++], type, precision);
    if (text.size() < width) {
      const std::string pad(width - text.size(), ' ');
      text = leftAlign ? text + pad : pad + text;
    }
    out += text;
    i = j + 1;
  }
  return out;
}

std::string TrimText(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

}  // namespace lw::adminlib
