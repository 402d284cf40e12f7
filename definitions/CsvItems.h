#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The item level of the comma-separated table format: quoting and the four escapes.
namespace lw::definitions::csv {

/// `text` in double quotes, every double quote inside doubled.
std::string Quote(std::string_view text);

/// "%" -> "%%", NUL -> "%0", CR -> "%c", LF -> "%n", so a value never breaks its line.
std::string Escape(std::string_view value);
/// The reverse of Escape; a "%" before any other character (or at the end) stays as it is.
std::string Unescape(std::string_view value);

struct Item {
  std::string text;
  bool quoted = false;
  /// Two commas in a row: no value at all, as opposed to the empty quoted item "".
  bool IsNull() const { return !quoted && text.empty(); }
};

/// Reads the item starting at `pos` and moves `pos` past it and its comma. A quoted item runs to
/// the next single double quote (a doubled one stands for one quote; a missing closing quote
/// ends it at the end of the line); an unquoted item runs to the next comma. Returns nothing
/// once `pos` has reached the end of the line.
std::optional<Item> NextItem(std::string_view line, std::size_t& pos);

}  // namespace lw::definitions::csv
