#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/api/Preferences.h"

namespace lw::app {

/// A string value of the per-user store: there, missing (value or key), or unreadable (a store
/// error or a value that is not a string).
struct PreferenceText {
  enum class Outcome { Value, Missing, Failed };
  Outcome outcome = Outcome::Missing;
  std::string text;
};

PreferenceText ReadPreferenceText(platform::Preferences& preferences, std::string_view key,
                                  std::string_view name);
/// A setting's decimal text: an optional sign, then digits only (no blanks, no hexadecimal).
std::optional<int> ParseDecimalText(std::string_view text);

/// Stores `text` as a REG_SZ value; false when the store refuses.
bool WritePreferenceText(platform::Preferences& preferences, std::string_view key,
                         std::string_view name, std::string_view text);

}  // namespace lw::app
