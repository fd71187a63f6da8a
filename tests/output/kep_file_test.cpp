// The hydrograph file of the pre- and post-processor, written from outlet
// and location hydrograph files made by hand.
#include "output/kep_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/file_handle.h"
#include "test_support.h"

namespace torva_test {
namespace {

// Outlet lines "t q" with q = 1, 2, ... n (the time is never copied).
std::string outlet_lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "  " + std::to_string(i * 10) + ".00     " + std::to_string(i) + ".000\n";
  return text;
}

struct kep_case {
  const char* name;
  int count;             // C, the outlet lines the run wrote
  int outlet_lines;      // lines actually in the outlet file
  const char* location;  // location file text; nullptr for none
  std::vector<kep_location> places;
  const char* expected;  // everything after the five numbers and the names
};

std::string written(const kep_case& c) {
  temp_dir dir;
  write_file(dir / "outlet.hyd", outlet_lines(c.outlet_lines));
  file_handle outlet, kep, location;
  EXPECT_TRUE(open_file_handle(outlet, (dir / "outlet.hyd").string(), "r"));
  if (c.location != nullptr) {
    write_file(dir / "loc.hyd", c.location);
    EXPECT_TRUE(open_file_handle(location, (dir / "loc.hyd").string(), "r"));
  }
  EXPECT_TRUE(open_file_handle(kep, (dir / "out.kep").string(), "w"));
  write_kep_hydrograph_file(outlet, kep, location, {20200101, 1230, 2, c.count}, c.places);
  close_file_handle(kep);
  return read_file(dir / "out.kep");
}

std::string head(int l, int c, const std::vector<kep_location>& places) {
  std::string s = "TORVANA_KEP_HYDROGRAPH_FILE\n" + std::to_string(l) + "\n20200101\n1230\n2\n" + std::to_string(c) + "\n";
  for (const kep_location& p : places) s += "link " + std::to_string(p.link) + " node " + std::to_string(p.node) + "\n";
  return s;
}

class KepFile : public ::testing::TestWithParam<kep_case> {};

TEST_P(KepFile, Layout) {
  const kep_case& c = GetParam();
  const int l = c.location != nullptr ? static_cast<int>(c.places.size()) : 0;
  const std::vector<kep_location> named = c.location != nullptr ? c.places : std::vector<kep_location>{};
  EXPECT_EQ(written(c), head(l, c.count, named) + c.expected);
}

const kep_case kep_cases[] = {
    {"ten_values_fill_one_line", 10, 10, nullptr, {},
     "     1.0000      2.0000      3.0000      4.0000      5.0000      6.0000      7.0000      8.0000      9.0000     10.0000\n"},
    {"the_eleventh_value_ends_in_a_blank", 11, 11, nullptr, {},
     "     1.0000      2.0000      3.0000      4.0000      5.0000      6.0000      7.0000      8.0000      9.0000     10.0000\n"
     "    11.0000 "},
    {"no_lines_gives_the_header_and_names_only", 0, 0, "", {{1, 2}, {3, 4}}, ""},
    {"a_short_outlet_file_writes_no_filler", 5, 3, nullptr, {},
     "     1.0000      2.0000      3.0000 "},
    {"locations_follow_column_by_column", 3, 3,
     "   10.00000000     0.500000    7.250000 \n   20.00000000     0.600000    8.000000 \n"
     "   30.00000000     0.700000    9.125000 \n",
     {{2, 4}, {1, 1}},
     "     1.0000      2.0000      3.0000 \n"
     "     0.5000      0.6000      0.7000 \n"
     "     7.2500      8.0000      9.1250 "},
    {"a_short_location_row_ends_the_table", 3, 3,
     "10 0.5 7.25\n20 0.6\n30 0.7 9.0\n", {{2, 4}, {1, 1}},
     "     1.0000      2.0000      3.0000 \n"
     "     0.5000 \n"
     "     7.2500 "},
    {"without_a_location_file_the_list_is_not_named", 2, 2, nullptr, {{2, 4}},
     "     1.0000      2.0000 "},
};

INSTANTIATE_TEST_SUITE_P(Torva, KepFile, ::testing::ValuesIn(kep_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
