// The hydrograph file of the pre- and post-processor, written from outlet
// and location hydrograph files made by hand.
#include "output/kep_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "run/output_view_of.h"
#include "test_support.h"

namespace torva_test {
namespace {

// Outlet lines "t q" with q = 1, 2, ... n (the time is never copied).
std::string outlet_lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "  " + std::to_string(i * 10) + ".00     " + std::to_string(i) + ".000\n";
  return text;
}

// One layout case. The stated count and the real number of outlet lines are separate fields so
// that they can disagree: the short-outlet case claims 5 lines and supplies 3, and expects just
// those 3 values.
struct kep_case {
  const char* name;
  int count;             // C, the outlet lines the run wrote
  int outlet_lines;      // lines actually in the outlet file
  const char* location;  // location file text; nullptr for none
  // Handed to the writer even when there is no location file; the expected header names these
  // places only when there is one.
  std::vector<kep_location> places;
  const char* expected;  // everything after the five numbers and the names
};

// Runs the writer once on real files in a fresh folder and returns the whole output text. For a
// case without location text the location handle is passed on unopened, which is how the writer
// learns that there is no such file.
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
  // The first three numbers reappear as fixed text in head(), so the two must be changed together.
  write_kep_hydrograph_file(outlet, kep, location, {20200101, 1230, 2, c.count}, c.places);
  // The stream buffers its output, so it has to be closed before the file is read back.
  close_file_handle(kep);
  return read_file(dir / "out.kep");
}

// Expected text ahead of the values: the file kind, the number of locations l, the date, time and
// step numbers that written() passes, the line count c, then one line per named place.
std::string head(int l, int c, const std::vector<kep_location>& places) {
  std::string s = "TORVANA_KEP_HYDROGRAPH_FILE\n" + std::to_string(l) + "\n20200101\n1230\n2\n" + std::to_string(c) + "\n";
  for (const kep_location& p : places) s += "link " + std::to_string(p.link) + " node " + std::to_string(p.node) + "\n";
  return s;
}

class KepFile : public ::testing::TestWithParam<kep_case> {};

TEST_P(KepFile, Layout) {
  const kep_case& c = GetParam();
  // Without a location file the expected location count is 0 and the names vanish, whatever the
  // places list holds.
  const int l = c.location != nullptr ? static_cast<int>(c.places.size()) : 0;
  const std::vector<kep_location> named = c.location != nullptr ? c.places : std::vector<kep_location>{};
  EXPECT_EQ(written(c), head(l, c.count, named) + c.expected);
}

// Each value takes 11 characters and one separator: a blank, or a line break after the tenth value
// of a line. Each location column starts on a new line after the outlet values. In the short-row
// case the row "20 0.6" lacks its second value, so the whole row and the one after it are dropped,
// leaving 0.5 and 7.25 from the first row.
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

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Torva, KepFile, ::testing::ValuesIn(kep_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The end-of-run step on the files a run is still writing: the outlet and
// location hydrographs are flushed, closed and read back.
struct kep_run {
  // Declared before the model state, so the folder outlives the state whose files are open in it.
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();

  // Leaves both hydrograph streams open for writing with three rows each, as they stand when a run
  // reaches its last step. kep_name may include a subfolder; one that does not exist makes the
  // open for writing fail.
  explicit kep_run(const std::string& kep_name) {
    EXPECT_TRUE(open_file_handle(ms->outlet_hydro_file, (dir / "outlet.hyd").string(), "w"));
    EXPECT_TRUE(open_file_handle(ms->out_hyd_location_file, (dir / "loc.out").string(), "w"));
    for (int i = 1; i <= 3; ++i) {
      // Outlet flows are 0.5, 1.0 and 1.5. The two location columns are 0.25, 0.5, 0.75 and 1, 2,
      // 3, so a swapped row and column would show in the output.
      std::fprintf(ms->outlet_hydro_file.stream, "%8.2lf %9.3lf\n", i * 10.0, i * 0.5);
      std::fprintf(ms->out_hyd_location_file.stream, "%14.8lf %12.6lf %12.6lf \n", i * 10.0, i * 0.25, i * 1.0);
    }
    ms->hyd_line_count = 3;
    ms->nhyd = 2;
    // The lists are counted from 1, so entries 1 and 2 are the ones filled.
    alloc_1d_int(ms->hlink, 2, "hlink");
    alloc_1d_int(ms->hnode, 2, "hnode");
    ms->hlink[1] = 1;
    ms->hnode[1] = 2;
    ms->hlink[2] = 3;
    ms->hnode[2] = 4;
    // Appears in the output as the date 20000601 and the time 30, a plain number without leading
    // zeros.
    ms->base_time = julian_date(2000, 6, 1, 0, 30, 0.0);  // the run's first time
    ms->hyd_steps = 20;
    ms->project.kep_hydro = (dir / kep_name).string();
    ms->project.kep_hydro_on = 1;
    ms->project.in_hyd_location_on = 1;
  }
};

TEST(KepStep, ReadsBackTheHydrographsTheRunIsWriting) {
  kep_run r("run.kep");
  error_record.clear();
  // Nothing was flushed beforehand, so the values can be read back only if the step itself gets
  // the buffered rows onto disk.
  write_kep_step(view_of_output(*r.ms));
  EXPECT_EQ(read_file(r.dir / "run.kep"),
            "TORVANA_KEP_HYDROGRAPH_FILE\n2\n20000601\n30\n20\n3\nlink 1 node 2\nlink 3 node 4\n"
            "     0.5000      1.0000      1.5000 \n"
            "     0.2500      0.5000      0.7500 \n"
            "     1.0000      2.0000      3.0000 ");
  EXPECT_EQ(error_record.failed, 0);
  EXPECT_FALSE(r.ms->kep_hydro_file.is_open());
}

// The output folder is missing, so the open for writing fails. The step has to report this and
// mark the run as failed without losing the outlet rows.
TEST(KepStep, AFileThatCannotBeOpenedAbortsTheWriteAndKeepsTheHydrograph) {
  kep_run r("no_such_folder/run.kep");
  error_record.clear();
  stdout_capture out;
  write_kep_step(view_of_output(*r.ms));
  EXPECT_NE(out.finish().find("\n\nError: Unable to open files to write the KEP hydrograph file.\n Write aborted.\n"),
            std::string::npos);
  EXPECT_EQ(error_record.failed, 1);  // the run exits non-zero
  // The test never closes the outlet stream itself, so finding all three rows shows that the step
  // put them on disk before giving up.
  EXPECT_EQ(read_file(r.dir / "outlet.hyd"), "   10.00     0.500\n   20.00     1.000\n   30.00     1.500\n");
  // The record is shared by the whole program; clearing it keeps this expected failure out of
  // later tests.
  error_record.clear();
}

}  // namespace
}  // namespace torva_test
