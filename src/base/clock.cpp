/*
 * Converts between calendar dates and Julian dates by whole-number day counting, and works out
 * month lengths, days of the year and passes per output interval. Both directions count years from
 * March and start the Julian day at noon, so a change to the arithmetic of one must be matched in
 * the other. No call depends on an earlier one.
 */
#include "base/clock.h"

#include <climits>
#include <cmath>

namespace {

// Day number of 1 March of year 0 in the Julian day count.
constexpr long long day_count_base = 1721119;

}  // namespace

double julian_date(int year, int month, int day, int hour, int minute, double seconds) {
  double s = minute * 60.0 + hour * 3600.0 + seconds;
  // Years begin in March, so that the leap day is the last day of a year.
  long long y = year;
  long long m;
  if (month > 2) {
    m = month - 3;
  } else {
    m = month + 9;
    y -= 1;
  }
  const long long c = y / 100;
  const long long ya = y - 100 * c;
  // Each division must drop its own remainder, so the terms cannot be merged. Noon on 1 January
  // 2000 has m = 10, c = 19 and ya = 99, giving 693960 + 36159 + 306 + 1 + 1721119 = 2451545.
  long long j = (146097 * c) / 4 + (1461 * ya) / 4 + (153 * m + 2) / 5 + day + day_count_base;
  // The Julian day begins at noon.
  if (s < 43200.0) {
    j -= 1;
    s += 43200.0;
  } else {
    s -= 43200.0;
  }
  return static_cast<double>(j) + s / 3600.0 / 24.0;
}

void calendar_date(double julian, int& year, int& month, int& day, int& hour, int& minute,
                   double& seconds) {
  year = month = day = hour = minute = 0;
  seconds = 0.0;
  // Beyond 1.0e9 days the zeros stand as well; the bound keeps the year within an int.
  if (!std::isfinite(julian) || std::fabs(julian) > 1.0e9) return;

  const double x = julian + clock_tolerance_days;
  long long jd = static_cast<long long>(x);
  double f = x - static_cast<double>(jd);
  // A fraction of 0.5 is midnight, where the next calendar day starts; f becomes the fraction of
  // the day since midnight.
  if (f >= 0.5) {
    jd += 1;
    f -= 0.5;
  } else {
    f += 0.5;
  }

  const long long j = 4 * (jd - day_count_base);
  const long long y = (j - 1) / 146097;
  long long d = (j - 1 - 146097 * y) / 4;
  const long long y2 = (4 * d + 3) / 1461;
  d = (4 * d + 3 - 1461 * y2 + 4) / 4;
  const long long m = (5 * d - 3) / 153;
  day = static_cast<int>((5 * d - 3 - 153 * m + 5) / 5);
  year = static_cast<int>(100 * y + y2);
  // Here m counts from March = 0, so 10 and 11 are January and February of the following calendar
  // year.
  if (m < 10) {
    month = static_cast<int>(m + 3);
  } else {
    month = static_cast<int>(m - 9);
    year += 1;
  }

  double s = f * seconds_per_day;
  hour = static_cast<int>(s / 3600.0);
  s -= 3600.0 * hour;
  minute = static_cast<int>(s / 60.0);
  seconds = s - 60.0 * minute;
}

calendar_fields calendar_date(double julian) {
  calendar_fields c;
  calendar_date(julian, c.year, c.month, c.day, c.hour, c.minute, c.second);
  return c;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month];
}

int day_of_year(int year, int month, int day) {
  int total = day;
  for (int m = 1; m < month && m <= 12; ++m) total += days_in_month(year, m);
  return total;
}

int passes_per_interval(double minutes, double time_step_s) {
  // The negated tests also catch NaN, which gives 1.
  if (!(time_step_s > 0.0) || !(minutes > 0.0)) return 1;
  // A relative nudge keeps an exact ratio such as 420 / 7 from losing a pass to rounding.
  const double passes = std::floor(60.0 * minutes / time_step_s * (1.0 + 1e-12));
  if (!(passes >= 1.0)) return 1;
  if (passes >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(passes);
}
