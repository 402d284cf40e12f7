/*
 * Provides a text layer over the per-user preference store. Reading separates a value that is not
 * found from any other error and from non-string data. Writing stores REG_SZ text with a
 * terminating NUL, which the reader's NUL search then finds. ParseDecimalText accepts only an
 * optional sign followed by digits.
 */
#include "app/settings/PreferenceText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace lw::app {

PreferenceText ReadPreferenceText(platform::Preferences& preferences, std::string_view key,
                                  std::string_view name) {
  platform::RegData data;
  const platform::WinError error = preferences.QueryValue(key, name, &data);
  // Only "not found" counts as missing; any other error is a failure.
  if (error == platform::kErrorFileNotFound) return {PreferenceText::Outcome::Missing, {}};
  if (error != platform::kErrorSuccess) return {PreferenceText::Outcome::Failed, {}};
  // Expandable strings are returned as stored, without expansion.
  if (data.type != platform::RegType::Sz && data.type != platform::RegType::ExpandSz)
    return {PreferenceText::Outcome::Failed, {}};
  // String data carries its terminator; whatever follows the first NUL is not part of the text.
  const auto end = std::find(data.bytes.begin(), data.bytes.end(), std::uint8_t{0});
  return {PreferenceText::Outcome::Value, std::string(data.bytes.begin(), end)};
}

std::optional<int> ParseDecimalText(std::string_view text) {
  const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
  if (text.size() <= (hasSign ? 1u : 0u)) return std::nullopt;
  const char first = text[hasSign ? 1 : 0];
  // Requires a digit right after the optional sign, so "-", "+-5" and " 5" are refused before
  // parsing.
  if (first < '0' || first > '9') return std::nullopt;
  // Removes a leading '+' because from_chars takes '-' but not '+'; "+42" becomes 42.
  if (text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters or overflow give nothing: "12a" stops early, and "99999999999" is out of
  // range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool WritePreferenceText(platform::Preferences& preferences, std::string_view key,
                         std::string_view name, std::string_view text) {
  platform::RegData data{platform::RegType::Sz, {text.begin(), text.end()}};
  data.bytes.push_back(0);
  return preferences.SetValue(key, name, data) == platform::kErrorSuccess;
}

}  // namespace lw::app
