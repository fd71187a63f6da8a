// The card table's reference columns and the README's card reference written
// from them: every row says what it gives and who reads it, the ranges are
// the ones the checks enforce, and README.md holds the section the table
// gives today.
#include "card_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "input/card_catalogue.h"
#include "test_support.h"

namespace {

TEST(CardReference, EveryRowHasAUnitADescriptionAndOneLineOfText) {
  for (const card_row& row : card_table()) {
    EXPECT_FALSE(row.unit.empty()) << row.keyword;
    EXPECT_FALSE(row.description.empty()) << row.keyword;
    for (std::string_view text : {row.unit, row.description}) {
      EXPECT_EQ(text.find('|'), std::string_view::npos) << row.keyword << ": a '|' would split the table's row";
      EXPECT_EQ(text.find('\n'), std::string_view::npos) << row.keyword;
    }
  }
}

TEST(CardReference, RangesHoldTheirEndsAsWrittenAndRefuseWhatIsNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct range_case {
    card_range range;
    std::string text;
    std::vector<double> in, out;
  };
  const range_case cases[] = {
      {above(0), "> 0", {1e-300, 5}, {0, -1, nan, inf}},
      {at_least(1), ">= 1", {1, 2}, {0.999, nan, -inf}},
      {below(10), "< 10", {9, -5}, {10, 11, nan}},
      {between(1, 3), "1 to 3", {1, 2, 3}, {0, 4, nan}},
      {card_range{}, "", {0, -1e300, nan, inf}, {}},
  };
  for (const range_case& c : cases) {
    EXPECT_EQ(range_text(c.range), c.text);
    for (double v : c.in) EXPECT_TRUE(c.range.holds(v)) << c.text << " " << v;
    for (double v : c.out) EXPECT_FALSE(c.range.holds(v)) << c.text << " " << v;
  }
}

// The cards whose value a check refuses, with the range the table gives: a
// check reads these, so a changed row changes the check and the reference.
TEST(CardReference, CheckedCardsCarryTheRangesTheirMessagesName) {
  const std::pair<const char*, const char*> checked[] = {
      {"timestep", "> 0"},         {"tot_time", ">= 0"},           {"rain_duration", ">= 0"},
      {"gridsize", "> 0"},         {"rows", ">= 1"},               {"cols", ">= 1"},
      {"overtype", "1 to 3"},      {"retention", ">= 0"},          {"max_courant_number", "> 0"},
      {"richards_iter_max", ">= 1"}, {"richards_dtheta_max", "> 0"}, {"aquifer_delta_z", "> 0"},
      {"gw_relax_coeff", "> 0"},   {"soil_erosion", "< 10"},       {"num_threads", ">= 1"},
      {"gw_timestep", "> 0"},      {"single_unsat_sat", "0 to 1"}, {"gw_leakage_rate", ">= 0"},
      {"hyd_freq", ">= 0"},        {"map_freq", ">= 0"},           {"latitude", "-90 to 90"},
      {"longitude", "-180 to 360"},
  };
  std::set<std::string_view> named;
  for (const auto& [keyword, text] : checked) {
    const card_row* row = find_card_keyword(keyword);
    ASSERT_NE(row, nullptr) << keyword;
    EXPECT_EQ(range_text(row->range), text) << keyword;
    named.insert(keyword);
  }
  for (const card_row& row : card_table()) {
    if (row.range.bounded()) {
      EXPECT_TRUE(named.count(row.keyword)) << row.keyword << " has a range no check names";
    }
  }
  EXPECT_FALSE(card_value_allowed("no_such_card", 1.0));
  EXPECT_TRUE(card_value_allowed("timestep", 30.0));
  EXPECT_FALSE(card_value_allowed("timestep", 0.0));
}

TEST(CardReference, NamesEachCardOnceUnderItsReaderAndMarksWhatIsNotBuilt) {
  const std::string text = card_reference_markdown();
  for (const card_row& row : card_table()) {
    const std::string cell = "| `" + upper_keyword(row.keyword) + "` |";
    const std::size_t at = text.find(cell);
    ASSERT_NE(at, std::string::npos) << row.keyword;
    EXPECT_EQ(text.find(cell, at + 1), std::string::npos) << row.keyword << " listed twice";
  }
  EXPECT_NE(text.find("| `TIMESTEP` | s | > 0 | model time step |\n"), std::string::npos);
  EXPECT_NE(text.find("mesh channel routing (channel method 4) (not available in this build) |"), std::string::npos);
  EXPECT_LT(text.find("### Read by `run/`"), text.find("| `TIMESTEP` |"));
  EXPECT_LT(text.find("### Read by `channel/`"), text.find("| `MAX_COURANT_NUMBER` |"));
}

TEST(CardReference, MarkersAreFoundAndTheSectionReplacedWhole) {
  const std::string begin(card_reference_begin), end(card_reference_end);
  const std::string readme = "# T\n" + begin + "\nold\n" + end + "\nafter\n";
  EXPECT_EQ(readme_card_reference(readme), "\nold\n");
  const auto written = readme_with_card_reference(readme);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, "# T\n" + begin + card_reference_markdown() + end + "\nafter\n");
  EXPECT_EQ(readme_card_reference(*written), card_reference_markdown());
  EXPECT_FALSE(readme_card_reference("# T\n" + begin + "\nno end\n").has_value());
  EXPECT_FALSE(readme_with_card_reference(end + "\n" + begin + "\n").has_value());
}

TEST(CardReference, ReadmeHoldsTheReferenceTheTableGives) {
  const std::string readme = torva_test::read_file(std::string(TORVA_TEST_DATA) + "/../../README.md");
  const auto section = readme_card_reference(readme);
  ASSERT_TRUE(section.has_value()) << "README.md lacks the card reference's marker lines";
  EXPECT_TRUE(*section == card_reference_markdown())
      << "README.md's card reference differs from the card table (src/input/card_table.cpp). Write it again with\n"
         "  cmake --build build --target card_reference && build/tools/card_reference/card_reference README.md\n"
         "and commit README.md.";
}

}  // namespace
