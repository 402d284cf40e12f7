#include "definitions/CsvItems.h"

namespace lw::definitions::csv {

std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string Escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '%':
        out += "%%";
        break;
      case '\0':
        out += "%0";
        break;
      case '\r':
        out += "%c";
        break;
      case '\n':
        out += "%n";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '%' || i + 1 == value.size()) {
      out.push_back(c);
      continue;
    }
    switch (value[i + 1]) {
      case '%':
        out.push_back('%');
        break;
      case '0':
        out.push_back('\0');
        break;
      case 'c':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      default:
        out.push_back('%');
        continue;  // the next character is read on its own
    }
    ++i;
  }
  return out;
}

std::optional<Item> NextItem(std::string_view line, std::size_t& pos) {
  if (pos >= line.size()) return std::nullopt;
  Item item;
  if (line[pos] != '"') {
    const std::size_t comma = line.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    item.text = line.substr(pos, end - pos);
    pos = comma == std::string_view::npos ? line.size() : comma + 1;
    return item;
  }
  item.quoted = true;
  ++pos;
  while (pos < line.size()) {
    const std::size_t quote = line.find('"', pos);
    if (quote == std::string_view::npos) {
      item.text += line.substr(pos);
      pos = line.size();
      return item;
    }
    item.text += line.substr(pos, quote - pos);
    pos = quote + 1;
    if (pos < line.size() && line[pos] == '"') {
      item.text.push_back('"');
      ++pos;
      continue;
    }
    break;
  }
  if (pos < line.size() && line[pos] == ',') ++pos;
  return item;
}

}  // namespace lw::definitions::csv
