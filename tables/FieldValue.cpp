#include "tables/FieldValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "tables/DateTime.h"

namespace lw::tables {
namespace {

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[noreturn]] void Fail(const FieldDef& def, const std::string& problem) {
  throw TableError("field \"" + def.name + "\": " + problem);
}

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::optional<std::int64_t> ParseWhole(std::string_view text) {
  std::int64_t result = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, result);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return result;
}

std::optional<double> ParseFloat(std::string_view text) {
  double result = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, result);
  if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(result)) {
    return std::nullopt;
  }
  return result;
}

std::optional<bool> ParseBoolean(std::string_view text) {
  if (EqualsIgnoringCase(text, "True")) return true;
  if (EqualsIgnoringCase(text, "False")) return false;
  return std::nullopt;
}

std::string FloatText(double value) {
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

std::int64_t CheckedRange(const FieldDef& def, std::int64_t value) {
  if (def.type != FieldType::LargeInt && (value < std::numeric_limits<std::int32_t>::min() ||
                                          value > std::numeric_limits<std::int32_t>::max())) {
    Fail(def,
         std::to_string(value) + " is out of range for " + std::string(FieldTypeName(def.type)));
  }
  return value;
}

std::int64_t RoundToWhole(const FieldDef& def, double value) {
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(value) || std::fabs(value) >= 9223372036854775808.0) {
    Fail(def, FloatText(value) + " is out of range for " + std::string(FieldTypeName(def.type)));
  }
  return std::llround(value);
}

double CheckedDateTime(const FieldDef& def, double value) {
  try {
    DecodeDateTime(value);  // throws outside years 1 to 9999
  } catch (const TableError&) {
    Fail(def, FloatText(value) + " is not a valid date-time");
  }
  return def.type == FieldType::Date ? DateOf(value) : value;
}

[[noreturn]] void FailKind(const FieldDef& def, const Value& value) {
  static constexpr std::string_view kKinds[] = {"null", "a boolean", "an integer", "a number",
                                                "a text"};
  Fail(def, std::string("cannot store ") + std::string(kKinds[value.index()]) + " in a " +
                std::string(FieldTypeName(def.type)) + " field");
}

[[noreturn]] void FailRead(const FieldDef& def, std::string_view kind) {
  Fail(def, "a " + std::string(FieldTypeName(def.type)) + " field cannot be read as " +
                std::string(kind));
}

}  // namespace

std::string_view FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::String:
      return "String";
    case FieldType::Integer:
      return "Integer";
    case FieldType::LargeInt:
      return "LargeInt";
    case FieldType::Boolean:
      return "Boolean";
    case FieldType::Float:
      return "Float";
    case FieldType::DateTime:
      return "DateTime";
    case FieldType::Date:
      return "Date";
    case FieldType::Memo:
      return "Memo";
    case FieldType::AutoInc:
      return "AutoInc";
  }
  return "unknown";
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if (!IsContinuationByte(c)) ++count;
  }
  return count;
}

std::string_view CutToCharacters(std::string_view text, std::size_t maxCharacters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (seen == maxCharacters) return text.substr(0, i);
    ++seen;
  }
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

Value ConvertForField(const FieldDef& def, Value value) {
  if (std::holds_alternative<std::monostate>(value)) return value;
  const auto* text = std::get_if<std::string>(&value);
  if (text && text->empty() && !IsTextType(def.type)) return std::monostate{};

  if (IsTextType(def.type)) {
    std::string result;
    if (text) {
      result = std::move(*text);
    } else if (const auto* b = std::get_if<bool>(&value)) {
      result = *b ? "True" : "False";
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      result = std::to_string(*i);
    } else {
      result = FloatText(std::get<double>(value));
    }
    if (def.type == FieldType::String) result.resize(CutToCharacters(result, def.size).size());
    return result;
  }
  if (IsWholeNumberType(def.type)) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return CheckedRange(def, *i);
    if (const auto* d = std::get_if<double>(&value)) {
      return CheckedRange(def, RoundToWhole(def, *d));
    }
    if (text) {
      if (const auto parsed = ParseWhole(*text)) return CheckedRange(def, *parsed);
      Fail(def, Quote(*text) + " is not a whole number");
    }
    FailKind(def, value);
  }
  if (def.type == FieldType::Boolean) {
    if (std::holds_alternative<bool>(value)) return value;
    if (text) {
      if (const auto parsed = ParseBoolean(*text)) return *parsed;
      Fail(def, Quote(*text) + " is neither True nor False");
    }
    FailKind(def, value);
  }
  if (def.type == FieldType::Float) {
    if (const auto* d = std::get_if<double>(&value)) {
      if (!std::isfinite(*d)) Fail(def, "the value is not a finite number");
      return value;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (text) {
      if (const auto parsed = ParseFloat(*text)) return *parsed;
      Fail(def, Quote(*text) + " is not a number");
    }
    FailKind(def, value);
  }
  // DateTime and Date.
  if (const auto* d = std::get_if<double>(&value)) return CheckedDateTime(def, *d);
  if (text) {
    if (const auto parsed = ParseDateTime(*text)) return CheckedDateTime(def, *parsed);
    Fail(def, Quote(*text) + " is not a date and time (YYYY-MM-DD HH:MM:SS)");
  }
  FailKind(def, value);
}

std::string ValueAsString(const FieldDef& def, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  const double d = std::get<double>(value);
  if (def.type == FieldType::DateTime) return FormatDateTime(d);
  if (def.type == FieldType::Date) return FormatDate(d);
  return FloatText(d);
}

std::int64_t ValueAsLargeInt(const FieldDef& def, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (const auto parsed = ParseWhole(*text)) return *parsed;
    Fail(def, Quote(*text) + " is not a whole number");
  }
  if (def.type == FieldType::Float) return RoundToWhole(def, std::get<double>(value));
  FailRead(def, "a whole number");
}

std::int32_t ValueAsInteger(const FieldDef& def, const Value& value) {
  const std::int64_t wide = ValueAsLargeInt(def, value);
  if (wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max()) {
    Fail(def, std::to_string(wide) + " does not fit a 32-bit integer");
  }
  return static_cast<std::int32_t>(wide);
}

bool ValueAsBoolean(const FieldDef& def, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return false;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (const auto parsed = ParseBoolean(*text)) return *parsed;
    Fail(def, Quote(*text) + " is neither True nor False");
  }
  FailRead(def, "a boolean");
}

double ValueAsFloat(const FieldDef& def, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0.0;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (const auto parsed = ParseFloat(*text)) return *parsed;
    Fail(def, Quote(*text) + " is not a number");
  }
  FailRead(def, "a number");
}

double ValueAsDateTime(const FieldDef& def, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0.0;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (const auto parsed = ParseDateTime(*text)) return *parsed;
    Fail(def, Quote(*text) + " is not a date and time (YYYY-MM-DD HH:MM:SS)");
  }
  FailRead(def, "a date-time");
}

}  // namespace lw::tables
