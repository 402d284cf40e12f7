#include "tables/DateTime.h"

#include <gtest/gtest.h>

#include "tables/TableTypes.h"

namespace lw::tables {
namespace {

using std::chrono::system_clock;

TEST(TableDateTime, EncodesAndDecodesKnownMoments) {
  struct Case {
    DateTimeParts parts;
    double value;
  };
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},   {{1899, 12, 31, 12, 0, 0, 0}, 1.5},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},     {{2000, 1, 1, 6, 0, 0, 0}, 36526.25},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before the epoch the fraction still counts forward
      {{1, 1, 1, 0, 0, 0, 0}, -693593.0},  {{9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.parts), c.value) << c.value;
    EXPECT_EQ(DecodeDateTime(c.value), c.parts) << c.value;
  }
}

TEST(TableDateTime, RoundsToTheMillisecondAndCarriesIntoTheNextDay) {
  const DateTimeParts parts{2024, 2, 29, 23, 59, 59, 999};
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(parts)), parts);
  const DateTimeParts midnight{2024, 3, 1, 0, 0, 0, 0};
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(midnight) - 1e-10), midnight);
}

TEST(TableDateTime, RejectsImpossibleMoments) {
  const DateTimeParts bad[] = {
      {2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},
      {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 0, 1000},
  };
  for (const auto& parts : bad)
    EXPECT_THROW(EncodeDateTime(parts), TableError);
  EXPECT_THROW(DecodeDateTime(1e9), TableError);
  EXPECT_THROW(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), TableError);
}

TEST(TableDateTime, ConvertsToAndFromTheSystemClock) {
  const auto unixEpoch = system_clock::from_time_t(0);
  EXPECT_DOUBLE_EQ(ToDateTime(unixEpoch), 25569.0);
  const auto moment = unixEpoch + std::chrono::milliseconds(1'700'000'123'456LL);
  EXPECT_EQ(FromDateTime(ToDateTime(moment)), moment);
  EXPECT_THROW(FromDateTime(EncodeDateTime({1500, 1, 1})), TableError);  // beyond the clock
}

TEST(TableDateTime, FormatsAndParsesText) {
  const double value = EncodeDateTime({2021, 7, 4, 9, 5, 3, 0});
  EXPECT_EQ(FormatDateTime(value), "2021-07-04 09:05:03");
  EXPECT_EQ(FormatDateTime(value + 0.001 / 86400), "2021-07-04 09:05:03.001");
  EXPECT_EQ(FormatDate(value), "2021-07-04");
  EXPECT_EQ(ParseDateTime("2021-07-04 09:05:03"), value);
  EXPECT_EQ(ParseDateTime("2021-07-04T09:05:03"), value);
  EXPECT_EQ(ParseDateTime("2021-07-04"), EncodeDateTime({2021, 7, 4}));
  for (const char* bad :
       {"", "2021-7-04", "2021-07-04 9:05", "2021-02-30", "2021-07-04 09:05:03x", "04/07/2021"}) {
    EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace lw::tables
