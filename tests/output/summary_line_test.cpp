// The aligned lines of the summary file: whatever the label, the decimal
// point of the value stands in column 66 (index 65).
#include <gtest/gtest.h>

#include <string>

#include "output/summary_line.h"

namespace {

TEST(SummaryLine, ShortLabelIsFilledWithDotsToFiftyCharacters) {
  // "Precip" and a blank (7), 43 dots to 50, then 14 - 11 + 1 blanks before
  // "          1.50" whose point is its 12th character.
  EXPECT_EQ(summary_value_line("Precip", 1.5, "%14.2lf", '.', 14, 0),
            "Precip " + std::string(43, '.') + std::string(4, ' ') + "          1.50\n");
  // A row followed by an empty line ends with two line ends.
  EXPECT_EQ(summary_value_line("Precip", 1.5, "%14.2lf", '.', 14, 1).substr(68), "\n\n");
}

TEST(SummaryLine, DecimalPointStandsInOneColumnForShortAndLongLabels) {
  // Labels up to 49 characters take any value of the width; longer ones
  // (none of the summary's own) those whose digits fit before the column.
  const std::string labels[] = {"",
                                "Inflow",
                                "Groundwater net mass gain(+)/loss(-)",
                                std::string(48, 'a'),
                                std::string(49, 'b'),
                                std::string(52, 'c'),
                                std::string(60, 'd')};
  const double values[] = {0.0, 1.5, -12.25, -12345.6789, 987654.321};
  for (const char* format : {"%14.2lf", "%14.4lf"})
    for (const std::string& label : labels)
      for (double v : values) {
        if (label.size() > 49 && (v < -99.0 || v > 999.0)) continue;
        const std::string line = summary_value_line(label.c_str(), v, format, '.', 14, 0);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind('.'), 65u);
        EXPECT_EQ(line.compare(0, label.size() + 1, label + " "), 0);
        EXPECT_EQ(line.back(), '\n');
      }
}

TEST(SummaryLine, LongLabelGetsNoDotsAndKeepsEveryDigit) {
  const std::string label(60, 'x');
  // 61 characters, then the value without seven of its ten leading blanks.
  EXPECT_EQ(summary_value_line(label.c_str(), 1.5, "%14.2lf", '.', 14, 0), label + "    1.50\n");
  // A value wider than the column keeps all its digits after one blank.
  EXPECT_EQ(summary_value_line("Total", 1e20, "%14.2lf", '.', 14, 0),
            "Total " + std::string(44, '.') + " 100000000000000000000.00\n");
}

}  // namespace
