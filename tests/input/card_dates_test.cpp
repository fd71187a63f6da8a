// The date cards checked before the clocks are set from them.
#include <gtest/gtest.h>

#include <string>

#include "input/card_dates.h"
#include "base/cards.h"

namespace {

// Feeds a table of start dates, start times and end times to card_date_fault and compares the text
// it returns. The values of a row go into a new general_cards, so no row sees those of another. A
// refused row need only contain the expected piece, so some rows give the whole message and others
// its last part.
struct date_case {
  std::array<int, 3> date;
  std::array<int, 2> time;
  std::array<int, 5> end;
  std::string fault;  // empty: accepted
};

TEST(CardDates, FieldsOutsideTheCalendarAreRefused) {
  const int big = 2147483647;  // what a year of 2147483648 or more reads as
  // Where two fields are wrong, the earlier one is named: 2000 13 45 reports month 13 and not day
  // 45. A start date of three zeros counts as no card, yet its start time is still checked, while
  // 0 6 1 is refused for its year. The century years pin the leap rule: 29 February stands in 2000
  // and not in 1900.
  const date_case cases[] = {
      {{0, 0, 0}, {0, 0}, {0, 0, 0, 0, 0}, ""},  // no date cards
      {{2000, 6, 1}, {0, 0}, {0, 0, 0, 0, 0}, ""},
      {{2000, 2, 29}, {23, 59}, {2000, 3, 1, 0, 0}, ""},
      {{9999, 12, 31}, {12, 30}, {0, 7, 7, 7, 7}, ""},  // an end time without a year is not given
      {{big, 6, 1}, {0, 0}, {0, 0, 0, 0, 0}, "card START_DATE gives 2147483647 6 1: year 2147483647 is not 1 to 9999"},
      {{2000, 13, 45}, {0, 0}, {0, 0, 0, 0, 0}, "card START_DATE gives 2000 13 45: month 13 is not 1 to 12"},
      {{2000, 1, 45}, {0, 0}, {0, 0, 0, 0, 0}, "card START_DATE gives 2000 1 45: day 45 is not 1 to 31"},
      {{1900, 2, 29}, {0, 0}, {0, 0, 0, 0, 0}, "day 29 is not 1 to 28"},
      {{2001, 4, 31}, {0, 0}, {0, 0, 0, 0, 0}, "day 31 is not 1 to 30"},
      {{2000, 6, 0}, {0, 0}, {0, 0, 0, 0, 0}, "day 0 is not 1 to 30"},
      {{0, 6, 1}, {0, 0}, {0, 0, 0, 0, 0}, "year 0 is not 1 to 9999"},
      {{-2000, 6, 1}, {0, 0}, {0, 0, 0, 0, 0}, "year -2000 is not 1 to 9999"},
      {{2000, -6, 1}, {0, 0}, {0, 0, 0, 0, 0}, "month -6 is not 1 to 12"},
      {{2000, 6, 1}, {25, 99}, {0, 0, 0, 0, 0}, "card START_TIME gives 25 99: hour 25 is not 0 to 23"},
      {{2000, 6, 1}, {24, 0}, {0, 0, 0, 0, 0}, "hour 24 is not 0 to 23"},
      {{2000, 6, 1}, {-1, 0}, {0, 0, 0, 0, 0}, "hour -1 is not 0 to 23"},
      {{2000, 6, 1}, {6, 60}, {0, 0, 0, 0, 0}, "card START_TIME gives 6 60: minute 60 is not 0 to 59"},
      {{0, 0, 0}, {6, -5}, {0, 0, 0, 0, 0}, "minute -5 is not 0 to 59"},
      {{2000, 6, 1}, {0, 0}, {2000, 6, 31, 0, 0}, "card END_TIME gives 2000 6 31 0 0: day 31 is not 1 to 30"},
      {{2000, 6, 1}, {0, 0}, {2000, 6, 2, 0, 75}, "card END_TIME gives 2000 6 2 0 75: minute 75 is not 0 to 59"},
      {{2000, 6, 1}, {0, 0}, {big, 6, 2, 0, 0}, "year 2147483647 is not 1 to 9999"},
  };
  for (const date_case& c : cases) {
    general_cards g;
    g.start_date = c.date;
    g.start_time = c.time;
    g.end_time = c.end;
    const std::string fault = card_date_fault(g);
    // An empty string is found in every string, so an accepted row has to be compared for
    // equality; the search below would pass whatever the fault says.
    if (c.fault.empty())
      EXPECT_EQ(fault, "") << c.date[0] << " " << c.date[1] << " " << c.date[2];
    else
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

}  // namespace
