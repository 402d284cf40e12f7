#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lw::tables {

/// Date-time values are doubles counting days since 1899-12-30 00:00, with the time of day as the
/// fraction (the Windows OLE/Delphi convention, so values read from Windows tools line up).
/// Before 1899-12-30 the whole part is negative and the fraction still counts forward from
/// midnight: -1.25 is 1899-12-29 06:00. Resolution is one millisecond.

/// A moment in calendar terms. Valid years are 1 to 9999.
struct DateTimeParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const DateTimeParts&) const = default;
};

/// Throws TableError when a part is out of range (February 30th, hour 24, year 0, ...).
double EncodeDateTime(const DateTimeParts& parts);
/// Rounds to the millisecond. Throws TableError for a value outside years 1 to 9999 or not finite.
DateTimeParts DecodeDateTime(double value);

/// Drops the time of day, keeping the calendar day.
double DateOf(double value);

double ToDateTime(std::chrono::system_clock::time_point moment);
std::chrono::system_clock::time_point FromDateTime(double value);

/// "YYYY-MM-DD HH:MM:SS" (with ".mmm" only when the milliseconds are not zero).
std::string FormatDateTime(double value);
/// "YYYY-MM-DD".
std::string FormatDate(double value);
/// Reads "YYYY-MM-DD" optionally followed by " HH:MM", " HH:MM:SS" or " HH:MM:SS.mmm" (a "T" may
/// stand for the space). Nothing else is accepted.
std::optional<double> ParseDateTime(std::string_view text);

}  // namespace lw::tables
