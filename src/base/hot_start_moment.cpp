#include "base/hot_start_moment.h"

#include <cmath>

#include "base/clock.h"
#include "base/text_format.h"

std::string hot_start_moment_words(double julian) { return format_text("%s %.17g", hot_start_moment_key, julian); }

std::string moment_text(double julian) {
  // In hundredths of a second: the minute it falls in, then the seconds
  // into that minute (the calendar takes the minute, a second into it).
  constexpr double per_minute = 6000.0;
  const double hundredths = std::round(julian * seconds_per_day * 100.0);
  const double minutes = std::floor(hundredths / per_minute);
  const double s = (hundredths - minutes * per_minute) / 100.0;
  const calendar_fields c = calendar_date((minutes + 1.0 / 60.0) / 1440.0);
  if (s == std::floor(s))
    return format_text("%04d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, static_cast<int>(s));
  return format_text("%04d/%02d/%02d %02d:%02d:%05.2f", c.year, c.month, c.day, c.hour, c.minute, s);
}

bool same_moment(double a, double b) { return std::fabs(a - b) <= clock_tolerance_days; }
