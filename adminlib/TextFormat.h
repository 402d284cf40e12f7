#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lw::adminlib {

/// One argument of FormatText: a text or an integer. It only views a text, so it lives no longer
/// than the call it is passed to.
class FormatArg {
 public:
  FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  template <std::signed_integral T>
  FormatArg(T value) : kind_(Kind::Signed), signed_(value) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) FormatArg(T value) : kind_(Kind::Unsigned), unsigned_(value) {}

  enum class Kind { Text, Signed, Unsigned };
  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  std::int64_t signedValue() const { return signed_; }
  std::uint64_t unsignedValue() const { return unsigned_; }

 private:
  Kind kind_;
  std::string_view text_;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
};

/// Fills a format the way the library's messages are written: "%s", "%d", "%u", "%x" (capital
/// hex digits), "%%", each with an optional "-", width and ".precision". An argument of the other
/// kind is shown as it is, and a placeholder without an argument stays as written: recording an
/// error must never fail because of its message.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

/// The text without leading and trailing blanks and control characters (Trim).
std::string TrimText(std::string_view text);

}  // namespace lw::adminlib
