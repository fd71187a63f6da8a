// The project card catalogue: the table itself, keyword lookup, what each kind
// of card stores, the defaults, and the cards with words or several fields.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "input/card_catalogue.h"
#include "base/error_record.h"
#include "test_support.h"
#include "run/cards.h"

namespace {

using torva_test::stdout_capture;

// Fresh records with the defaults stored, as the reader has them before its first card.
struct records_fixture {
  // The three records are declared before card_records because members are initialised in
  // declaration order and records is built from them. It refers to these same objects: a card
  // applied through records shows up in project, general or precip, which is where the tests look.
  // A copied fixture would therefore have a records member that still writes into the original's
  // fields, so build a new fixture instead of copying one.
  project_cards project;
  general_cards general;
  precip_cards precip;
  card_records records{project, general, precip};

  // init_project_cards must come before store_card_defaults, since zeroing afterwards would wipe
  // out defaults such as m_lake = 10.0 and overtype = 2.
  records_fixture() {
    init_project_cards(project);
    store_card_defaults(records);
  }

  // Reads one card line as the project file reader does; returns the code
  // it left in the error record (0 when the card was taken).
  int card(const std::string& text) {
    // project_card_id cuts the keyword and its delimiters off the string it is given, so it works
    // on a copy. Afterwards line holds just the value part, which is what apply_card expects:
    // "rows 12" becomes id 2 and "12".
    std::string line = text;
    const int id = project_card_id(line);
    const card_row* row = find_card_row(id);
    // An id without a table row counts as taken and gives 0. A result of 0 alone therefore does
    // not prove that a keyword was recognised; the tests also check the stored field, or the id
    // through project_card_id.
    if (row == nullptr) return 0;
    // The code is read from the global error record only after apply_card has returned false, so
    // an old code left there cannot turn an accepted card into a failure.
    return apply_card(*row, records, line) ? 0 : error_record.code;
  }
};

// The error record is global and outlives a single test. Clearing it before and after keeps a stop
// flag or code from leaking between tests, but not between the rows of one test, so loops that
// provoke errors clear it themselves.
class CardCatalogue : public ::testing::Test {
 protected:
  void SetUp() override { error_record.clear(); }
  void TearDown() override { error_record.clear(); }
};

// There are more keywords than ids because some cards have several spellings: chan_explic and
// diffusive_wave, for instance, share id 20. Adding a card changes both counts, while adding
// another spelling of an existing card changes only the first.
TEST_F(CardCatalogue, TableHolds397KeywordsFor387Ids) {
  std::set<std::string_view> keywords;
  std::set<int> ids;
  for (const card_row& row : card_table()) {
    // insert reports false in second when the keyword is already in the set, which names the
    // duplicate directly instead of leaving just a wrong total at the end.
    EXPECT_TRUE(keywords.insert(row.keyword).second) << "duplicate keyword " << row.keyword;
    // Lookup accepts a keyword in mixed case, as "RoWs" shows, while the table holds the
    // lower-case form. An upper-case letter in a row would break that convention.
    for (char c : row.keyword) EXPECT_FALSE(c >= 'A' && c <= 'Z') << row.keyword;
    ids.insert(row.id);
    // A setter row stores its value through a function pointer, so a null one would be called as
    // soon as such a card was read. Rows of other kinds are not held to this.
    if (row.kind == card_kind::setter) {
      EXPECT_NE(row.setter, nullptr) << row.keyword;
    }
  }
  EXPECT_EQ(keywords.size(), 397u);
  EXPECT_EQ(ids.size(), 387u);
  // The range 0 to 388 has 389 numbers, and leaving out 56 and 333 gives 387. Since the set also
  // holds exactly 387 ids, this loop proves that no id lies outside the range either.
  for (int id = 0; id <= 388; ++id) EXPECT_EQ(ids.count(id), (id == 56 || id == 333) ? 0u : 1u) << id;
}

// The cards that may stand on several lines with two values: those whose
// every line adds a file, and those that read nothing. Any other card flagged
// so would let a second value replace the first unseen.
TEST_F(CardCatalogue, OnlyListsAndCardsThatReadNothingMayRepeat) {
  // A new card that adds a file per line has to be entered here as well as flagged in the table.
  // The views point at string literals, so they stay valid for the whole run.
  const std::set<std::string_view> lists = {"time_series_file", "elev_series_file", "xybdyinput_sttimeseries"};
  for (const card_row& row : card_table()) {
    const bool may = lists.count(row.keyword) != 0 || row.kind == card_kind::none;
    // The comparison works in both directions: a list card without the flag fails just as a
    // single-value card with it does.
    EXPECT_EQ(row.repeats, may) << row.keyword;
  }
}

TEST_F(CardCatalogue, CardIdLookup) {
  // The id and the remaining text are checked together, because the value readers depend on the
  // keyword having been removed exactly.
  struct row {
    std::string line;
    int id;
    std::string rest;  // the line after the keyword and its delimiters
  };
  // Blanks, tabs and commas separate words, and leading ones are skipped: "  RoWs\t10 20" gives
  // rows and leaves "10 20". Id 169 covers empty lines, comments and several accepted words such
  // as kep and metric. With "#rows 10" the whole first word goes, leaving "10", while "# a
  // comment" loses just the mark. A line holding nothing but delimiters has no keyword to remove
  // and stays as it was.
  const row rows[] = {
      {"rows 10", 2, "10"},
      {"ROWS, 10", 2, "10"},
      {"  RoWs\t10 20", 2, "10 20"},
      {"rows_x 10", card_id::unknown, "10"},  // whole keyword only
      {"lake 1", 110, "1"},      // a keyword that is a prefix of others
      {"lake_elev 1", 111, "1"},
      {"lake_output f", 112, "f"},
      {"lake_e 1", card_id::unknown, "1"},
      {"chan_explic", 20, ""},
      {"diffusive_wave", 20, ""},
      {"embankment d.map", 238, "d.map"},
      {"project_path p", 355, "p"},
      {"#rows 10", 169, "10"},
      {"  # a comment", 169, "a comment"},
      {"", 169, ""},
      {" ,, \t", 169, " ,, \t"},
      {"kep", 169, ""},
      {"metric", 169, ""},
      {"simulation_input x", 169, "x"},
      {"fline", 153, ""},
  };
  for (const row& r : rows) {
    // The lookup changes its argument, so it gets a copy and the table row stays usable for the
    // failure text.
    std::string line = r.line;
    stdout_capture out;
    EXPECT_EQ(project_card_id(line), r.id) << r.line;
    out.finish();
    EXPECT_EQ(line, r.rest) << r.line;
  }
}

// The lookup itself prints nothing for an unknown keyword. It returns card_id::unknown and leaves
// the reporting to its caller, so a message added inside it would fail here.
TEST_F(CardCatalogue, UnknownKeywordIsMarkedForTheReader) {
  std::string line = "Rows_X 10";
  stdout_capture out;
  EXPECT_EQ(project_card_id(line), card_id::unknown);
  EXPECT_EQ(out.finish(), "");

  // The same unknown word behind a comment mark must be silent too, or commented-out cards would
  // produce noise.
  std::string comment = "#Rows_X 10";
  stdout_capture quiet;
  project_card_id(comment);
  EXPECT_EQ(quiet.finish(), "");
}

// Edits between words, against hand counts: an added, dropped or changed
// letter is one edit, and so is a swap of two neighbours.
TEST(CardKeywordEdits, CountsAgainstHandCounts) {
  // The swap cases tell this count apart from one that knows just insert, delete and change.
  // "abcd" to "badc" is two swaps, ab to ba and cd to dc, so 2; without swaps it would take 3.
  // "kitten" to "sitting" changes k to s and e to i and adds g, so 3. An empty word costs the
  // length of the other.
  const struct {
    const char* a;
    const char* b;
    int edits;
  } cases[] = {{"timestep", "timestep", 0}, {"timestpe", "timestep", 1}, {"green_amtp", "green_ampt", 1},
               {"rows", "rowss", 1},        {"cols", "col", 1},           {"kitten", "sitting", 3},
               {"", "gmt", 3},              {"ab", "ba", 1},              {"abcd", "badc", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(keyword_edits(c.a, c.b), c.edits) << c.a << " / " << c.b;
    // The distance must not depend on which word comes first, so each pair is also tried the other
    // way round. This catches an error that treats added and dropped letters differently.
    EXPECT_EQ(keyword_edits(c.b, c.a), c.edits) << c.b << " / " << c.a;
  }
}

// A suggestion is made only for a near match, and the empty string means there is none. The
// permitted distance shrinks with the length of the word, because in a short word two edits can
// turn it into a quite different card.
TEST(CardKeywordEdits, NearestCardWithinTwoEdits) {
  EXPECT_EQ(nearest_card("green_amtp"), "green_ampt");
  EXPECT_EQ(nearest_card("timestpe"), "timestep");
  EXPECT_EQ(nearest_card("precip_uni"), "precip_unif");
  // Three edits away from every card, or nothing like one: not a misspelling.
  EXPECT_EQ(nearest_card("wms_projection"), "");
  // The three added letters x, y and z put this one edit past the limit, even though the word
  // begins with a real card.
  EXPECT_EQ(nearest_card("timestepxyz"), "");
  // Short words: one edit from 4 letters on, none below.
  EXPECT_EQ(nearest_card("rowss"), "rows");
  // Changing e to w gives rows in one edit. The next word, rwss, needs two edits to reach rows,
  // more than four letters allow, so it gets no suggestion.
  EXPECT_EQ(nearest_card("roes"), "rows");
  EXPECT_EQ(nearest_card("rwss"), "");
  EXPECT_EQ(nearest_card("foo"), "");
}

// No card is read here, so these are the values a run uses for whatever the project file leaves
// out. A changed default alters the results of such projects without an error.
TEST_F(CardCatalogue, DefaultsStoredAfterZeroing) {
  records_fixture f;
  const project_cards& p = f.project;
  EXPECT_DOUBLE_EQ(p.m_river, 1.0);
  EXPECT_DOUBLE_EQ(p.m_lake, 10.0);
  EXPECT_DOUBLE_EQ(p.event_min_q, 0.1);
  EXPECT_EQ(p.overtype, 2);
  EXPECT_DOUBLE_EQ(p.soil_moist_depth, 0.4);
  EXPECT_DOUBLE_EQ(p.richards_weight, 1.0);
  EXPECT_DOUBLE_EQ(p.richards_dtheta_max, 0.0025);
  EXPECT_EQ(p.richards_k_option, 2);
  EXPECT_EQ(p.richards_iter_max, 1);
  EXPECT_EQ(p.richards_upper_option, 1);
  EXPECT_DOUBLE_EQ(p.aquifer_delta_z, -999.9);
  EXPECT_DOUBLE_EQ(p.max_courant_number, 0.2);
  EXPECT_EQ(p.x_freq, -1);
  EXPECT_EQ(p.xwin_width, 1000);
  EXPECT_EQ(p.xwin_height, 660);
  EXPECT_DOUBLE_EQ(p.gw_lsor_con, 0.00001);
  EXPECT_DOUBLE_EQ(p.single_unsat_sat, 0.75);
  EXPECT_DOUBLE_EQ(p.gw_timestep, 1.0);
  EXPECT_DOUBLE_EQ(p.kinetics_timestep_factor, 1.0);
  // The number and its on field are separate: -1 is stored while rux_event_num_on stays 0. A bare
  // rux_event_num card later sets the on field and keeps this -1.
  EXPECT_EQ(p.rux_event_num, -1);
  // The value is already 1 while the soil_erosion switch below is still 0. The card sets both, so
  // a nonzero value here does not mean the option is in use.
  EXPECT_EQ(p.soil_erosion_value, 1);
  EXPECT_EQ(p.soil_erosion, 0);
  EXPECT_EQ(p.calib_comp_data, 2);
  EXPECT_EQ(p.calib_obj_func, 2);
  EXPECT_DOUBLE_EQ(p.chan_ph, 7.2);
  // Everything else starts at zero.
  EXPECT_EQ(p.richards_c_option, 0);
  EXPECT_DOUBLE_EQ(f.general.latitude, 0.0);
  EXPECT_EQ(p.rux_event_num_on, 0);
}

// One card is applied to fresh records per row, so a check sees the effect of that card on the
// defaults and nothing left by an earlier row.
TEST_F(CardCatalogue, EachKindStoresItsValue) {
  struct row {
    std::string line;
    // The check takes the whole fixture because a card may write to more than one record: gmt sets
    // a value and a given mark, and diffusive_wave writes to both general and project.
    std::function<bool(const records_fixture&)> check;
  };
  using F = const records_fixture&;
  // A flag card stores the number from its table row and ignores text after it, so "long_term 0"
  // still stores 1 and soils_vok_n stores 2. Zero is a real value for a number card: "event_min_q
  // 0" must replace the default 0.1, and "gw_unif_hycond 0" must still set its on field. Exact
  // comparison of doubles works here because the text and the literal denote the same decimal
  // number.
  const row rows[] = {
      // flag, into each of the three records
      {"qout_cfs", [](F f) { return f.general.qout_cfs == 1; }},
      {"long_term 0", [](F f) { return f.project.long_term == 1; }},
      {"rain_thiessen", [](F f) { return f.precip.gauge_interpolation == 1; }},
      {"soils_vok_n", [](F f) { return f.project.soils_vok_n == 2; }},
      {"inf_richards", [](F f) { return f.general.infil_method == 4; }},
      {"chan_backwater", [](F f) { return f.general.chan_method == 5; }},
      {"diffusive_wave", [](F f) { return f.general.chan_method == 3 && f.project.non_ortho_channels == 1; }},
      // int and number, each alone on its line but for a comment
      {"rows 12 # twelve", [](F f) { return f.general.rows == 12; }},
      {"cols +7", [](F f) { return f.general.cols == 7; }},
      {"gw_lsor_dir 0", [](F f) { return f.project.gw_lsor_dir == 0; }},
      {"gridsize 30.5", [](F f) { return f.general.gridsize == 30.5; }},
      {"timestep 10.0", [](F f) { return f.general.timestep == 10.0; }},
      {"manning_n 5e-2", [](F f) { return f.project.manning_n == 0.05; }},
      {"tot_time 10", [](F f) { return f.general.tot_time == 10; }},
      {"event_min_q 0", [](F f) { return f.project.event_min_q == 0.0; }},  // not the default
      {"gmt -5", [](F f) { return f.general.gmt == -5.0 && f.general.gmt_given == 1; }},
      {"manning_n 0.035", [](F f) { return f.project.manning_n == 0.035 && f.project.manning_n_on == 1; }},
      {"gw_unif_hycond 0", [](F f) { return f.project.gw_unif_hycond == 0.0 && f.project.gw_unif_hycond_on == 1; }},
      // n ints
      {"start_date 2001 7 15", [](F f) { return f.general.start_date == std::array<int, 3>{2001, 7, 15}; }},
      {"start_time 6 0", [](F f) { return f.general.start_time == std::array<int, 2>{6, 0}; }},
      {"end_time 2001,7,16,12,30", [](F f) { return f.general.end_time == std::array<int, 5>{2001, 7, 16, 12, 30}; }},
      // file and file + flag
      {"summary \"my summary.txt\" # a remark", [](F f) { return f.project.summary == "my summary.txt"; }},
      {"elevation", [](F f) { return f.project.elevation.empty(); }},
      {"precip_file rain.pre", [](F f) { return f.precip.precip_file == "rain.pre" && f.precip.precip_source == 1; }},
      {"roughness r.map", [](F f) { return f.project.roughness == "r.map" && f.project.roughness_on == 1; }},
      {"area_reduction", [](F f) { return f.project.area_reduction.empty() && f.project.area_reduction_on == 1; }},
      {"gw_flux_boundtable t.txt",
       [](F f) { return f.project.gw_fluxboundtable == "t.txt" && f.general.gw_flux_table_given == 1; }},
      {"ov_init_depth h.dat", [](F f) { return f.project.read_ov_hotstart == "h.dat" && f.project.read_ov_hotstart_on; }},
      {"explic_backwater w.hot",
       [](F f) { return f.project.write_chan_hotstart == "w.hot" && f.project.explic_backwater_on == 1 &&
                        f.project.write_chan_hotstart_on == 0; }},
      // flag and int
      {"soil_erosion 3", [](F f) { return f.project.soil_erosion == 1 && f.project.soil_erosion_value == 3; }},
      {"flush_buffer 5", [](F f) { return f.project.flush_buffer == 1 && f.project.flush_buffer_value == 5; }},
      // several fields
      {"interception", [](F f) { return f.project.storage_capacity_on == 1 && f.project.interception_coeff_on == 1; }},
      {"rux_event_num", [](F f) { return f.project.rux_event_num == -1 && f.project.rux_event_num_on == 1; }},
      {"rux_event_num 4", [](F f) { return f.project.rux_event_num == 4 && f.project.rux_event_num_on == 1; }},
      {"gw_boundfile", [](F f) { return f.project.gw_boundfile.empty() && f.project.gw_boundfile_on == 0; }},
      {"gw_boundfile b.txt", [](F f) { return f.project.gw_boundfile == "b.txt" && f.project.gw_boundfile_on == 1; }},
      {"xybdyoutput_mask inset.map",
       [](F f) { return f.project.xy_output.source_file == "inset.map" && f.project.xy_output.output_on == 1 &&
                        f.project.xy_output.source_kind == 1; }},
      {"xybdyoutput_pts pts.txt",
       [](F f) { return f.project.xy_output.source_kind == 0 && f.project.xy_output.output_on == 1; }},
      {"xybdyoutput_gwhead gw.out",
       [](F f) { return f.project.xy_output.gw_output_name == "gw.out" && f.project.xy_output.source_kind == -1 &&
                        f.project.xy_output.output_on == 0; }},
      {"xybdyoutput_stflow st.out", [](F f) { return f.project.xy_output.st_output_name == "st.out"; }},
      // VIRN exchange files live in the exchange folder
      {"ksat_to_virn ksat.asc",
       [](F f) { return f.project.ksat_to_virn == "exchange/ksat.asc" && f.project.ksat_to_virn_on == 1; }},
      {"virn virn.txt", [](F f) { return f.project.virn == "exchange/virn.txt" && f.project.virn_on == 1; }},
      // words
      {"overtype 3", [](F f) { return f.project.overtype == 3; }},
      {"overtype ADE-PC", [](F f) { return f.project.overtype == 3; }},
      {"overtype Explicit", [](F f) { return f.project.overtype == 1; }},
      {"richards_k_option ARITHMETIC", [](F f) { return f.project.richards_k_option == 1; }},
      {"richards_k_option Geometric", [](F f) { return f.project.richards_k_option == 2; }},
      {"richards_c_option havercamp", [](F f) { return f.project.richards_c_option == 2; }},
      {"richards_c_option Brooks", [](F f) { return f.project.richards_c_option == 1; }},
      {"richards_upper_option AVERAGE", [](F f) { return f.project.richards_upper_option == 3; }},
      {"richards_upper_option green", [](F f) { return f.project.richards_upper_option == 2; }},
      {"richards_upper_option linear", [](F f) { return f.project.richards_upper_option == 0; }},
      {"init_swe_depth 0.25",
       [](F f) { return f.project.init_swe_depth == 3 && f.project.init_swe_depth_value == 0.25; }},
      {"init_swe_depth swe.map",
       [](F f) { return f.project.init_swe_depth == 1 && f.project.init_swe_depth_map == "swe.map"; }},
      {"init_swe_depth", [](F f) { return f.project.init_swe_depth == 1 && f.project.init_swe_depth_map.empty(); }},
      {"calib_comp_data DAILYX", [](F f) { return f.project.calib_comp_data == 0; }},
      {"calib_comp_data EVENT", [](F f) { return f.project.calib_comp_data == 1; }},
      {"calib_obj_func HMLE", [](F f) { return f.project.calib_obj_func == 1; }},
      {"moisture", [](F f) { return f.project.moisture.empty() && f.project.moisture_on == 1; }},
  };
  for (const row& r : rows) {
    records_fixture f;
    stdout_capture out;
    const int code = f.card(r.line);
    // The output is kept so that a refused card shows its own message in the test failure.
    const std::string said = out.finish();
    EXPECT_EQ(code, 0) << r.line << ": " << said;
    EXPECT_TRUE(r.check(f)) << r.line;
  }
}

// A value that is not the number its card takes is refused: the message
// names the card, the value as written and why, the reading stops, and the
// field keeps what it held.
TEST_F(CardCatalogue, ValueCardsRefuseWhatIsNotTheirNumber) {
  using namespace std::string_literals;
  // The common start of the message is left out of said and added in the loop, so a row holds just
  // the value, the card and the reason.
  struct row {
    std::string line;
    std::string said;  // after "Error: the value "
    // The check describes the state before the card, defaults included: a refused soil_erosion
    // card must leave the switch at 0 and the value at 1.
    std::function<bool(const records_fixture&)> unchanged;
  };
  using F = const records_fixture&;
  const auto tot_time = [](F f) { return f.general.tot_time == 0; };
  // Both the number and its on field are checked, since setting the on field before the value is
  // accepted would make a refused card look as if it had been given.
  const auto manning = [](F f) { return f.project.manning_n == 0.0 && f.project.manning_n_on == 0; };
  // "2e9" would fit an int, but exponent form is not accepted for a whole number, while 9999999999
  // has the right form and exceeds 2147483647. A comma is a delimiter, so "100,5" is read as 100
  // with 5 left over. The s suffix on the row with a zero byte keeps the characters after it; a
  // plain literal would end there and read as a valid 0.05. Messages use the card's main name, so
  // project_path is reported as PROJECT_FOLDER.
  const row rows[] = {
      {"tot_time 1day", "\"1day\" of card TOT_TIME is not a whole number.\n", tot_time},
      {"tot_time 24h", "\"24h\" of card TOT_TIME is not a whole number.\n", tot_time},
      {"tot_time 2e9", "\"2e9\" of card TOT_TIME is not a whole number.\n", tot_time},
      {"tot_time abc", "\"abc\" of card TOT_TIME is not a whole number.\n", tot_time},
      {"tot_time 9999999999",
       "\"9999999999\" of card TOT_TIME is outside the range of a whole number (-2147483648 to 2147483647).\n",
       tot_time},
      {"rain_duration 3e1", "\"3e1\" of card RAIN_DURATION is not a whole number.\n",
       [](F f) { return f.precip.rain_duration == 0; }},
      {"rows 3.9", "\"3.9\" of card ROWS is not a whole number.\n", [](F f) { return f.general.rows == 0; }},
      {"outrow 3x", "\"3x\" of card OUTROW is not a whole number.\n", [](F f) { return f.general.outrow == 0; }},
      {"gridsize 100,5", "\"100,5\" of card GRIDSIZE holds more than the card takes: \"5\" follows its value.\n",
       [](F f) { return f.general.gridsize == 0.0; }},
      {"tot_time 10 20", "\"10 20\" of card TOT_TIME holds more than the card takes: \"20\" follows its value.\n",
       tot_time},
      {"rain_intensity 10mm", "\"10mm\" of card RAIN_INTENSITY is not a number.\n",
       [](F f) { return f.precip.rain_intensity == 0.0; }},
      {"manning_n 0.05x", "\"0.05x\" of card MANNING_N is not a number.\n", manning},
      {"manning_n abc", "\"abc\" of card MANNING_N is not a number.\n", manning},
      {"manning_n nan", "\"nan\" of card MANNING_N is not a number.\n", manning},
      {"manning_n 1e999", "\"1e999\" of card MANNING_N is outside the range of a number.\n", manning},
      {"manning_n 0.05\0x"s, "\"0.05\\x00x\" of card MANNING_N is not a number.\n", manning},
      {"timestep thirty", "\"thirty\" of card TIMESTEP is not a number.\n",
       [](F f) { return f.general.timestep == 0.0; }},
      {"soil_erosion 2.5", "\"2.5\" of card SOIL_EROSION is not a whole number.\n",
       [](F f) { return f.project.soil_erosion == 0 && f.project.soil_erosion_value == 1; }},
      {"start_date 2001 7 15x", "\"15x\" of card START_DATE is not a whole number.\n", [](F) { return true; }},
      {"start_time 6 30 0", "\"6 30 0\" of card START_TIME holds more than the card takes: \"0\" follows its value.\n",
       [](F) { return true; }},
      {"start_time 6", "\"6\" of card START_TIME holds fewer than the 2 whole numbers the card takes.\n",
       [](F f) { return f.general.start_time == std::array<int, 2>{0, 0}; }},
      // a file name is one token: a name with a blank in it is quoted
      {"project_path My Projects/run1",
       "\"My Projects/run1\" of card PROJECT_FOLDER holds more than one name: \"Projects/run1\" follows the name; "
       "write a name holding blanks or commas in double quotes.\n",
       [](F f) { return f.project.project_folder.empty(); }},
      {"summary \"my summary.txt\" x",
       "\"\"my summary.txt\" x\" of card SUMMARY holds more than one name: \"x\" follows the name; write a name "
       "holding blanks or commas in double quotes.\n",
       [](F f) { return f.project.summary.empty(); }},
      {"rux_event_num 2.5", "\"2.5\" of card RUX_EVENT_NUM is not a whole number.\n",
       [](F f) { return f.project.rux_event_num == -1 && f.project.rux_event_num_on == 0; }},
      {"init_swe_depth 0.25m", "\"0.25m\" of card INIT_SWE_DEPTH is not a number.\n",
       [](F f) { return f.project.init_swe_depth == 0; }},
      {"reten_depth 2mm", "\"2mm\" of card RETEN_DEPTH is not a number.\n",
       [](F f) { return f.project.retention_on == 0 && f.project.reten_depth_on == 0; }},
  };
  for (const row& r : rows) {
    records_fixture f;
    stdout_capture out;
    // own_message_code marks a refusal whose text has already been printed, which is why the text
    // is taken from the captured output and not built from the error record.
    EXPECT_EQ(f.card(r.line), own_message_code) << r.line;
    EXPECT_EQ(out.finish(), "Error: the value " + r.said) << r.line;
    EXPECT_EQ(error_record.stop, 1) << r.line;
    EXPECT_TRUE(r.unchanged(f)) << r.line;
    // Without this the stop flag of one row would still be 1 in the next, and that row's check of
    // it would pass whether or not its card set it.
    error_record.clear();
  }
}

// A card that takes a value and is written without it is refused, naming the
// card and the range it allows, not read as 0.
TEST_F(CardCatalogue, CardsWithoutTheirValueAreRefused) {
  // An absent value is told apart from an incomplete one: "start_time" alone lacks its value,
  // whereas "start_time 6" is reported as holding fewer than 2 whole numbers.
  const struct {
    std::string line;
    std::string said;
  } rows[] = {
      {"tot_time", "Error: card TOT_TIME lacks its value; write the value after the keyword (>= 0), or leave the card "
                   "out for its default.\n"},
      {"event_min_q", "Error: card EVENT_MIN_Q lacks its value; write the value after the keyword"},
      {"gw_unif_hycond", "Error: card GW_UNIF_HYCOND lacks its value;"},
      {"hyd_freq", "Error: card HYD_FREQ lacks its value;"},
      {"soil_erosion", "Error: card SOIL_EROSION lacks its value;"},
      {"start_time", "Error: card START_TIME lacks its value;"},
  };
  for (const auto& r : rows) {
    records_fixture f;
    stdout_capture out;
    EXPECT_EQ(f.card(r.line), own_message_code) << r.line;
    // Only the start is compared, because the rest of the message gives a range that differs from
    // card to card. The tot_time row spells out the full text, so the ending is covered once.
    EXPECT_TRUE(out.finish().starts_with(r.said)) << r.line;
    EXPECT_EQ(error_record.stop, 1) << r.line;
    error_record.clear();
  }
}

// A scheme that is not one of OVERTYPE's words or numbers is refused, naming
// the card, the value and the words; the scheme stays as it was.
TEST_F(CardCatalogue, OvertypeOutsideItsWordsIsRefused) {
  // The list covers a misspelling, a valid word with a letter added, the numbers just outside 1 to
  // 3, and "2.0", which equals a valid number but is not written as one.
  for (const char* value : {"explict", "upwind", "ade-pcx", "0", "4", "-1", "2x", "2.0"}) {
    records_fixture f;
    stdout_capture out;
    EXPECT_EQ(f.card(std::string("overtype ") + value), own_message_code) << value;
    const std::string said = out.finish();
    EXPECT_EQ(said, std::string("Error: the value \"") + value +
                        "\" of card OVERTYPE is not one of the words it takes: explicit, ade, ade-pc (or 1, 2, 3).\n");
    // The default is 2, so a refused value that was stored anyway, or reset the field to 0, would
    // show here.
    EXPECT_EQ(f.project.overtype, 2) << value;
    EXPECT_EQ(error_record.stop, 1);
    error_record.clear();
  }
}

// Cards of one family share some fields and not others, so their order in the project file
// matters. The cards are applied to one fixture on purpose, to show what a later card replaces and
// what it leaves.
TEST_F(CardCatalogue, LaterCardsOfOneFamily) {
  records_fixture f;
  // Both cards write infil_method, so the last one decides and the value ends as 2.
  f.card("green_ampt");
  f.card("inf_redist");
  EXPECT_EQ(f.general.infil_method, 2);
  // The two cards share hmet_file, where the second name replaces the first, but each has its own
  // on field. Both of those end as 1, so the on fields alone do not tell which card supplied the
  // name.
  f.card("hmet_zub zub.txt");
  f.card("hmet_samson sam.txt");
  EXPECT_EQ(f.project.hmet_file, "sam.txt");
  EXPECT_EQ(f.project.hmet_zub_on, 1);
  EXPECT_EQ(f.project.hmet_samson_on, 1);
  EXPECT_EQ(f.project.hmet_surfaways_on, 0);
  f.card("moisture m.map");
  f.card("moisture");
  EXPECT_EQ(f.project.moisture, "m.map");  // an empty moisture card keeps the name
  // precip_unif sets precip_source back to 0 but does not clear the file name. A name in
  // precip_file is thus no sign that the file is the source; precip_source has to be consulted.
  f.card("precip_file p.pre");
  f.card("precip_unif");
  EXPECT_EQ(f.precip.precip_source, 0);
  EXPECT_EQ(f.precip.precip_file, "p.pre");
}

// The card normally takes a map name. A value that reads as a number is treated as a uniform depth
// instead: it goes to retention and retention_on, with a warning, and the card's own on field
// stays 0. The warning prints six decimals, so 0.002 appears as 0.002000.
TEST_F(CardCatalogue, RetenDepthWithANumberWarnsAndSetsUniformRetention) {
  records_fixture f;
  stdout_capture out;
  f.card("reten_depth 0.002");
  EXPECT_EQ(out.finish(),
            "Warning: Incorrect use of RETEN_DEPTH card\n  Usage: RETEN_DEPTH <filename>-or-\nRETENTION <value>  "
            "-or-\nRETEN_DEPTH \n  Using 0.002000 for the uniform retention depth\n\n");
  EXPECT_DOUBLE_EQ(f.project.retention, 0.002);
  EXPECT_EQ(f.project.retention_on, 1);
  EXPECT_EQ(f.project.reten_depth_on, 0);

  // A second set of records is needed because the first already has retention_on set, which would
  // hide whether a map name leaves it at 0.
  records_fixture g;
  g.card("reten_depth ret.map");
  EXPECT_EQ(g.project.reten_depth, "ret.map");
  EXPECT_EQ(g.project.reten_depth_on, 1);
  EXPECT_EQ(g.project.retention_on, 0);
}

// These cards report their value on standard output as they are read, so the output follows the
// order of the cards. The text is compared in full, including the six decimals of alpha.
TEST_F(CardCatalogue, PrintOnlyCardsPrintTheirValue) {
  records_fixture f;
  stdout_capture out;
  f.card("alpha 1.5");
  f.card("n_links 12");
  f.card("units 1");
  EXPECT_EQ(out.finish(), "Alpha = 1.500000\nNumber of links = 12\nUnits flag = 1\n");
  // units is stored as well as printed, so a change to its output must keep the assignment.
  EXPECT_EQ(f.general.units, 1);
}

// The table pointer stays null until a sorption card is read, so code using it has to test for
// null first. The first card creates twelve coefficients, and the slots it does not name must be
// zero.
TEST_F(CardCatalogue, SorptionTableCreatedByFirstCard) {
  records_fixture f;
  EXPECT_EQ(f.project.vok_sorption_coefs, nullptr);
  f.card("no2_koc 3.5");
  // ASSERT ends the test here if the table is missing, since the next line dereferences the
  // pointer.
  ASSERT_NE(f.project.vok_sorption_coefs, nullptr);
  const auto& c = *f.project.vok_sorption_coefs;
  EXPECT_DOUBLE_EQ(c[6], 3.5);
  for (int i = 0; i < 12; ++i) {
    if (i != 6) {
      EXPECT_DOUBLE_EQ(c[i], 0.0) << i;
    }
  }
  f.card("dp_km 0.7");
  f.card("dp_koc 0.9");
  // The table is reached through the pointer again instead of through c, so this reads whichever
  // table the records hold after the later cards. Slots 5 and 11 belong to dp_km and dp_koc.
  EXPECT_DOUBLE_EQ((*f.project.vok_sorption_coefs)[5], 0.7);
  EXPECT_DOUBLE_EQ((*f.project.vok_sorption_coefs)[11], 0.9);
}

// The fixture has no nutrient container, so these cards have nowhere to store their values and
// must fail with code 79 before touching it. In a project file this means the NUTRIENTS card has
// to come first.
TEST_F(CardCatalogue, NutrientCardsNeedTheContainer) {
  struct row {
    std::string line;
    // The message names a family and not the single card: ov_dispersion and ov_doc_foc both report
    // OV_INIT_XXX. error_message builds the text from the code and text1.
    std::string family;
  };
  const row rows[] = {
      {"aq_env aq.txt", "AQ_ENV"},       {"ov_dispersion 1", "OV_INIT_XXX"}, {"ov_doc_foc 1", "OV_INIT_XXX"},
      {"st_init_do 1", "ST_INIT_XXX"},   {"out_ov_no2 a", "OUT_OV_XXX"},    {"out_st_cbod a", "OUT_ST_XXX"},
      {"out_hyd_do a", "OUT_HYD_XXX"},
  };
  for (const row& r : rows) {
    records_fixture f;
    error_record.clear();
    EXPECT_EQ(f.card(r.line), 79) << r.line;
    EXPECT_EQ(error_record.code, 79);
    EXPECT_EQ(error_record.text1, r.family) << r.line;
    EXPECT_EQ(error_message(error_record),
              "Error: The NUTRIENTS card in the project file must be specified before the " + r.family + " card\n");
  }
}

// The container is created by hand in place of reading a NUTRIENTS card. Substances are found by
// slot, and the same slot serves a substance in different arrays: 8 is DO in st_inputs and
// hyd_outputs, 1 is NO3 in ov_inputs and ov_outputs.
TEST_F(CardCatalogue, NutrientCardsFillTheContainer) {
  records_fixture f;
  f.project.nutrient_container = std::make_unique<vok_container>();
  EXPECT_EQ(f.card("aq_env \"aq env.txt\""), 0);
  f.card("ov_init_no2 0.5");
  f.card("ov_init_no3 no3.map");
  f.card("ov_dispersion");
  f.card("st_init_do 1.25");
  f.card("out_hyd_do hyd_do.out");
  f.card("out_ov_no3");
  const vok_container& v = *f.project.nutrient_container;
  EXPECT_EQ(v.aq_env, "aq env.txt");
  // The mode records how the input was given: 3 for a number, 1 for a map name, 2 for a card
  // without a value and 0 for no card. Read the mode before value or map_name, because those
  // fields alone do not tell these cases apart.
  EXPECT_EQ(v.ov_inputs[0].mode, 3);
  EXPECT_DOUBLE_EQ(v.ov_inputs[0].value, 0.5);
  EXPECT_EQ(v.ov_inputs[1].mode, 1);
  EXPECT_EQ(v.ov_inputs[1].map_name, "no3.map");
  EXPECT_EQ(v.ov_inputs[11].mode, 2);
  EXPECT_EQ(v.ov_inputs[2].mode, 0);  // absent
  EXPECT_EQ(v.st_inputs[8].mode, 3);
  EXPECT_DOUBLE_EQ(v.st_inputs[8].value, 1.25);
  EXPECT_EQ(v.hyd_outputs[8].on, 1);
  EXPECT_EQ(v.hyd_outputs[8].file_name, "hyd_do.out");
  // An output card without a file name still switches its output on, so an empty file_name must
  // not be taken to mean off.
  EXPECT_EQ(v.ov_outputs[1].on, 1);
  EXPECT_TRUE(v.ov_outputs[1].file_name.empty());
  EXPECT_EQ(v.ov_outputs[0].on, 0);
  EXPECT_EQ(v.st_outputs[0].on, 0);
}

// Unlike the overtype words, these are matched with their case, so daily and rmse are refused. The
// match also covers the rest of the line: a blank or a remark after RMSE is enough to refuse it,
// and so is an empty value. The refusal is left in the error record as 103 or 104.
TEST_F(CardCatalogue, CalibrationWordsRefuseOtherValues) {
  struct row {
    std::string line;
    int code;
  };
  const row rows[] = {
      {"calib_comp_data daily", 103}, {"calib_comp_data", 103},  {"calib_obj_func RMSE ", 104},
      {"calib_obj_func rmse", 104},   {"calib_obj_func RMSE # remark", 104}, {"calib_obj_func", 104},
  };
  for (const row& r : rows) {
    records_fixture f;
    error_record.clear();
    EXPECT_EQ(f.card(r.line), r.code) << r.line;
    EXPECT_EQ(error_record.code, r.code) << r.line;
    // The code tells which of the two cards the row used, and so which field must still hold its
    // default; both defaults are 2.
    EXPECT_EQ(r.code == 103 ? f.project.calib_comp_data : f.project.calib_obj_func, 2) << r.line;
  }
}

}  // namespace
