// The card table's reference columns and the README's card reference written
// from them: every row says what it gives and who reads it, the ranges are
// the ones the checks enforce, and README.md holds the section the table
// gives today.
#include "card_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "input/card_catalogue.h"
#include "test_support.h"

namespace {

// Compares the card table with lists of expected ranges and dimensionless cards, and with the
// Markdown that card_reference_markdown writes from it. The tests go from single rows and ranges
// to the text of the whole table, then to the section between the marker lines of README.md. A
// bounded range that neither the list nor a row's flag covers fails, and so does a number without
// a unit that is not listed. A new or changed row can therefore need a new entry here as well as a
// README written again.
TEST(CardReference, EveryRowHasAUnitADescriptionAndOneLineOfText) {
  for (const card_row& row : card_table()) {
    EXPECT_FALSE(row.unit.empty()) << row.keyword;
    EXPECT_FALSE(row.description.empty()) << row.keyword;
    for (std::string_view text : {row.unit, row.description}) {
      EXPECT_EQ(text.find('|'), std::string_view::npos) << row.keyword << ": a '|' would split the table's row";
      // A Markdown table row ends with its line, so a newline inside a text would cut the row in
      // two.
      EXPECT_EQ(text.find('\n'), std::string_view::npos) << row.keyword;
    }
  }
}

// Each case tries values at the ends of a range and beside them: above and below leave their end
// out, at_least and between take it in.
TEST(CardReference, RangesHoldTheirEndsAsWrittenAndRefuseWhatIsNotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct range_case {
    card_range range;
    std::string text;
    std::vector<double> in, out;
  };
  // NaN compares false with every number, so a check that only asks whether a value lies below the
  // lower end would let it through; the bounded ranges must refuse it. Infinity is refused by
  // above(0) although it is greater than 0. The range without bounds has an empty text and holds
  // NaN and infinity too.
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
  // The second text is what range_text must give, ends included. One range can mix its ends:
  // manning_n leaves out 1e-06 and takes in 1.
  const std::pair<const char*, const char*> checked[] = {
      {"timestep", "> 0"},         {"tot_time", ">= 0"},           {"rain_duration", "> 0"},
      {"gridsize", "> 0"},         {"rows", ">= 1"},               {"cols", ">= 1"},
      {"overtype", "1 to 3"},      {"retention", ">= 0"},          {"max_courant_number", "> 0"},
      {"richards_iter_max", ">= 1"}, {"richards_dtheta_max", "> 0"}, {"aquifer_delta_z", "> 0"},
      {"gw_relax_coeff", "> 0"},   {"soil_erosion", "1 to 6"},       {"num_threads", ">= 1"},
      {"gw_timestep", "> 0"},      {"single_unsat_sat", "0 to 1"}, {"gw_leakage_rate", ">= 0"},
      {"hyd_freq", ">= 0"},        {"map_freq", ">= 0"},           {"latitude", "-90 to 90"},
      {"longitude", "-180 to 360"}, {"outslope", ">= 1e-09"},      {"manning_n", "> 1e-06 and <= 1"},
      {"rain_intensity", "0 to 20000"},
  };
  // The transport cards the reader refuses outside their ranges.
  std::set<std::string_view> named;
  for (const card_row& row : card_table())
    if (row.range_on_reading) named.insert(row.keyword);
  for (const auto& [keyword, text] : checked) {
    const card_row* row = find_card_keyword(keyword);
    // An unknown keyword gives a null pointer, so the test has to stop here before row->range is
    // read.
    ASSERT_NE(row, nullptr) << keyword;
    EXPECT_EQ(range_text(row->range), text) << keyword;
    named.insert(keyword);
  }
  // The look from the table's side: a row with a bounded range must be in the list above or carry
  // range_on_reading. A range added to the table with neither fails here.
  for (const card_row& row : card_table()) {
    if (row.range.bounded()) {
      EXPECT_TRUE(named.count(row.keyword)) << row.keyword << " has a range no check names";
    }
  }
  // A keyword without a row is refused, not taken as one without bounds. For timestep the range is
  // > 0, so 30 passes and the end itself, 0, does not.
  EXPECT_FALSE(card_value_allowed("no_such_card", 1.0));
  EXPECT_TRUE(card_value_allowed("timestep", 30.0));
  EXPECT_FALSE(card_value_allowed("timestep", 0.0));
}

// A unit of "-" claims the value has none. Every card that carries a number
// and says "-" is listed here with the reason it is dimensionless; the
// initial concentrations of the nutrient species carry g/m3.
TEST(CardReference, EveryNumberWithoutAUnitIsDimensionlessForAReason) {
  // The reasons are there for whoever reads or extends the list; the test looks up the keywords
  // alone.
  const std::map<std::string_view, std::string_view> dimensionless = {
      {"units", "a switch"},
      {"rows", "a count of cells"},
      {"cols", "a count of cells"},
      {"outrow", "a cell's row"},
      {"outcol", "a cell's column"},
      {"outslope", "a slope, m/m"},
      {"map_type", "a format number"},
      {"soil_erosion", "a method number"},
      {"sed_porosity", "a volume fraction"},
      {"richards_weight", "a weight between two nodes"},
      {"richards_iter_max", "a count of iterations"},
      {"alpha", "printed only"},
      {"beta", "printed only"},
      {"theta", "printed only"},
      {"channel_gridsize", "printed only"},
      {"q_min", "printed only"},
      {"channel_deltat", "printed only"},
      {"drain_time", "printed only"},
      {"n_links", "printed only"},
      {"max_nodes", "printed only"},
      {"suppress_printing", "a printing level"},
      {"unif_area_reduction", "a share of the cell"},
      {"gw_lsor_dir", "a sweep direction"},
      {"single_unsat_sat", "a share of the porosity"},
      {"gw_relax_coeff", "a relaxation factor"},
      {"gw_unif_porosity", "a volume fraction"},
      {"ov_decay_coef", "no effect"},
      {"ov_disp_coef", "no effect"},
      {"ov_uptake_rate", "no effect"},
      {"kinetics_timestep_factor", "a count of transport steps"},
      {"soil_kinetics_timestep_factor", "no effect"},
      {"ov_mass_load", "no effect"},
      {"x_freq", "stored only"},
      {"max_courant_number", "a Courant number"},
      {"flush_buffer", "a count of lines"},
      {"zern_compression", "stored only"},
      {"replace_line", "a line number"},
      {"chan_ph", "a pH"},
  };
  for (const card_row& row : card_table()) {
    // Only these three kinds count as giving a number, so a row of another kind may say "-"
    // without an entry in the list.
    const bool carries_number =
        row.kind == card_kind::number || row.kind == card_kind::int_value || row.kind == card_kind::flag_int;
    if (carries_number && row.unit == "-") {
      EXPECT_TRUE(dimensionless.count(row.keyword)) << row.keyword << " gives a number with the unit \"-\"";
    }
    // A listed card that later gains a unit fails here until its entry is taken out of the list.
    if (dimensionless.count(row.keyword)) {
      EXPECT_EQ(row.unit, "-") << row.keyword;
    }
  }
  // Eight species with two prefixes make sixteen keywords, such as ov_init_no3 and st_init_cbod.
  for (const char* species : {"no2", "no3", "nh4", "on", "op", "dp", "cbod", "do"}) {
    for (const std::string prefix : {"ov_init_", "st_init_"}) {
      const card_row* row = find_card_keyword(prefix + species);
      ASSERT_NE(row, nullptr) << prefix + species;
      EXPECT_EQ(row->unit, "g/m3") << row->keyword;
    }
  }
  EXPECT_EQ(find_card_keyword("ov_doc_init")->unit, "g/m3");
  EXPECT_EQ(find_card_keyword("max_sed_flux")->unit, "cm3/s");
  EXPECT_NE(std::string(find_card_keyword("richards_weight")->description).find("RICHARDS_K_OPTION arithmetic"),
            std::string::npos);
}

TEST(CardReference, NamesEachCardOnceUnderItsReaderAndMarksWhatIsNotBuilt) {
  const std::string text = card_reference_markdown();
  for (const card_row& row : card_table()) {
    // The backticks close the keyword on both sides, so the cell of GW_TIMESTEP is not taken for a
    // second TIMESTEP.
    const std::string cell = "| `" + upper_keyword(row.keyword) + "` |";
    const std::size_t at = text.find(cell);
    ASSERT_NE(at, std::string::npos) << row.keyword;
    // The search goes on one character after the first hit, so npos here means that the card is
    // listed once.
    EXPECT_EQ(text.find(cell, at + 1), std::string::npos) << row.keyword << " listed twice";
  }
  // The whole row fixes the order of the columns: keyword, unit, range, description.
  EXPECT_NE(text.find("| `TIMESTEP` | s | > 0 | model time step |\n"), std::string::npos);
  EXPECT_NE(text.find("mesh channel routing (channel method 4) (not available in this build) |"), std::string::npos);
  // Positions in the text stand for order: the heading of the reader's directory must come before
  // the card. A missing heading gives npos, the largest position, and fails as well.
  EXPECT_LT(text.find("### Read by `run/`"), text.find("| `TIMESTEP` |"));
  EXPECT_LT(text.find("### Read by `channel/`"), text.find("| `MAX_COURANT_NUMBER` |"));
}

TEST(CardReference, MarkersAreFoundAndTheSectionReplacedWhole) {
  const std::string begin(card_reference_begin), end(card_reference_end);
  // The section is what stands strictly between the markers, so its line breaks belong to it: the
  // old one reads "\nold\n". The lines before and after the markers must come through the
  // rewriting unchanged.
  const std::string readme = "# T\n" + begin + "\nold\n" + end + "\nafter\n";
  EXPECT_EQ(readme_card_reference(readme), "\nold\n");
  const auto written = readme_with_card_reference(readme);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, "# T\n" + begin + card_reference_markdown() + end + "\nafter\n");
  EXPECT_EQ(readme_card_reference(*written), card_reference_markdown());
  // A begin marker without its end gives no section, and an end marker that stands before the
  // begin marker gives no rewritten text.
  EXPECT_FALSE(readme_card_reference("# T\n" + begin + "\nno end\n").has_value());
  EXPECT_FALSE(readme_with_card_reference(end + "\n" + begin + "\n").has_value());
}

TEST(CardReference, ReadmeHoldsTheReferenceTheTableGives) {
  const std::string readme = torva_test::read_file(std::string(TORVA_TEST_DATA) + "/../../README.md");
  const auto section = readme_card_reference(readme);
  // Reading an empty optional is undefined, so the test ends here when the markers are missing.
  ASSERT_TRUE(section.has_value()) << "README.md lacks the card reference's marker lines";
  // EXPECT_TRUE on the comparison prints only the message below on a failure; EXPECT_EQ would
  // print both long texts around it.
  EXPECT_TRUE(*section == card_reference_markdown())
      << "README.md's card reference differs from the card table (src/input/card_table.cpp). Write it again with\n"
         "  cmake --build build --target card_reference && build/tools/card_reference/card_reference README.md\n"
         "and commit README.md.";
}

}  // namespace
