#include "tables/DateTime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tables/TableTypes.h"

namespace lw::tables {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

// Whole days of 0001-01-01 and 9999-12-31 relative to the epoch.
const std::int64_t kMinDay = (sys_days{year{1} / January / 1} - kEpoch).count();
const std::int64_t kMaxDay = (sys_days{year{9999} / December / 31} - kEpoch).count();

double Combine(std::int64_t day, std::int64_t msOfDay) {
  const double fraction = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
  const double whole = static_cast<double>(day);
  return day < 0 ? whole - fraction : whole + fraction;
}

// Splits a value into the calendar day and the milliseconds since that day's midnight.
void Split(double value, std::int64_t* day, std::int64_t* msOfDay) {
  if (!std::isfinite(value) || value < static_cast<double>(kMinDay) - 1.0 ||
      value > static_cast<double>(kMaxDay) + 1.0) {
    throw TableError("date-time value out of range");
  }
  const double whole = std::trunc(value);
  *day = static_cast<std::int64_t>(whole);
  *msOfDay = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  if (*msOfDay >= kMsPerDay) {  // rounded up to the next midnight
    *msOfDay -= kMsPerDay;
    *day += 1;
  }
  if (*day < kMinDay || *day > kMaxDay) throw TableError("date-time value out of range");
}

std::optional<int> ReadNumber(std::string_view text, std::size_t* pos, std::size_t digits) {
  if (*pos + digits > text.size()) return std::nullopt;
  int result = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[*pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    result = result * 10 + (c - '0');
  }
  *pos += digits;
  return result;
}

bool Expect(std::string_view text, std::size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}

}  // namespace

double EncodeDateTime(const DateTimeParts& parts) {
  const year_month_day date{year{parts.year}, month{static_cast<unsigned>(parts.month)},
                            day{static_cast<unsigned>(parts.day)}};
  if (parts.year < 1 || parts.year > 9999 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
      !date.ok() || parts.hour < 0 || parts.hour > 23 || parts.minute < 0 || parts.minute > 59 ||
      parts.second < 0 || parts.second > 59 || parts.millisecond < 0 || parts.millisecond > 999) {
    throw TableError("invalid date or time");
  }
  const std::int64_t dayNumber = (sys_days{date} - kEpoch).count();
  const std::int64_t ms =
      ((parts.hour * 60LL + parts.minute) * 60LL + parts.second) * 1000LL + parts.millisecond;
  return Combine(dayNumber, ms);
}

DateTimeParts DecodeDateTime(double value) {
  std::int64_t dayNumber = 0;
  std::int64_t ms = 0;
  Split(value, &dayNumber, &ms);
  const year_month_day date{kEpoch + days{dayNumber}};
  DateTimeParts parts;
  parts.year = static_cast<int>(date.year());
  parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
  parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
  parts.hour = static_cast<int>(ms / 3'600'000);
  parts.minute = static_cast<int>(ms / 60'000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.millisecond = static_cast<int>(ms % 1000);
  return parts;
}

double DateOf(double value) {
  return std::trunc(value);
}

double ToDateTime(system_clock::time_point moment) {
  const auto ms = floor<milliseconds>(moment);
  const auto dayStart = floor<days>(ms);
  const std::int64_t dayNumber = (dayStart - kEpoch).count();
  if (dayNumber < kMinDay || dayNumber > kMaxDay) throw TableError("date-time value out of range");
  return Combine(dayNumber, (ms - dayStart).count());
}

system_clock::time_point FromDateTime(double value) {
  std::int64_t dayNumber = 0;
  std::int64_t ms = 0;
  Split(value, &dayNumber, &ms);
  const sys_time<milliseconds> moment = kEpoch + days{dayNumber} + milliseconds{ms};
  // The clock's own range is narrower than years 1 to 9999 (nanosecond ticks reach 1677-2262).
  if (moment < floor<milliseconds>(system_clock::time_point::min()) + days{1} ||
      moment > floor<milliseconds>(system_clock::time_point::max()) - days{1}) {
    throw TableError("date-time value out of the clock's range");
  }
  return time_point_cast<system_clock::duration>(moment);
}

std::string FormatDateTime(double value) {
  const DateTimeParts p = DecodeDateTime(value);
  char buffer[40];
  if (p.millisecond != 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month,
                  p.day, p.hour, p.minute, p.second, p.millisecond);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
  }
  return buffer;
}

std::string FormatDate(double value) {
  const DateTimeParts p = DecodeDateTime(value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
  return buffer;
}

std::optional<double> ParseDateTime(std::string_view text) {
  std::size_t pos = 0;
  DateTimeParts parts;
  auto y = ReadNumber(text, &pos, 4);
  if (!y || !Expect(text, &pos, '-')) return std::nullopt;
  auto m = ReadNumber(text, &pos, 2);
  if (!m || !Expect(text, &pos, '-')) return std::nullopt;
  auto d = ReadNumber(text, &pos, 2);
  if (!d) return std::nullopt;
  parts.year = *y;
  parts.month = *m;
  parts.day = *d;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    auto h = ReadNumber(text, &pos, 2);
    if (!h || !Expect(text, &pos, ':')) return std::nullopt;
    auto mi = ReadNumber(text, &pos, 2);
    if (!mi) return std::nullopt;
    parts.hour = *h;
    parts.minute = *mi;
    if (pos < text.size()) {
      if (!Expect(text, &pos, ':')) return std::nullopt;
      auto s = ReadNumber(text, &pos, 2);
      if (!s) return std::nullopt;
      parts.second = *s;
      if (pos < text.size()) {
        if (!Expect(text, &pos, '.')) return std::nullopt;
        auto ms = ReadNumber(text, &pos, 3);
        if (!ms) return std::nullopt;
        parts.millisecond = *ms;
      }
    }
  }
  if (pos != text.size()) return std::nullopt;
  try {
    return EncodeDateTime(parts);
  } catch (const TableError&) {
    return std::nullopt;
  }
}

}  // namespace lw::tables
