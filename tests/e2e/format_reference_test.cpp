// The input-format reference (docs/INPUT_FORMATS.md) against the readers:
// every example block of the page is, byte for byte, a file of
// tests/data/format_reference, every file of that folder is shown on the
// page and read by one of its projects, and every project runs through the
// torva binary as the page says (the refusals with the message it shows).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Checks the format page and its example folder against each other in both directions, then
// against the program itself. The page is parsed into a map from file name to block text, which is
// compared with the names and contents found in the folder. The table in reference_runs() is
// shared: one test checks that it lists each project of the folder, and the parameterised suite
// runs its rows. Each run works on a temporary copy of the whole folder, so the projects find
// their inputs by relative name and nothing is written into the test data.
const fs::path examples_dir = fs::path(TORVA_TEST_DATA) / "format_reference";
const fs::path page = fs::path(TORVA_TEST_DATA) / ".." / ".." / "docs" / "INPUT_FORMATS.md";

// The example blocks of the page: a line "<!-- format example: NAME -->",
// then a fence "```text", the file's lines and a closing fence.
std::map<std::string, std::string> page_examples(const std::string& text, std::vector<std::string>& faults) {
  const std::string mark = "<!-- format example: ";
  std::map<std::string, std::string> blocks;
  // A bad mark is recorded in faults and skipped; the search goes on one character later, so the
  // other blocks are still collected.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const std::size_t name_end = text.find(" -->\n", at);
    if (name_end == std::string::npos) {
      faults.push_back("an example mark without its end");
      continue;
    }
    const std::string name = text.substr(at + mark.size(), name_end - at - mark.size());
    const std::string open = "```text\n";
    // The 5 is the length of " -->\n", so body is the first character of the line after the mark.
    // It is at most text.size(), which compare() below accepts: a mark ending the page is
    // reported, not thrown on.
    const std::size_t body = name_end + 5;
    if (text.compare(body, open.size(), open) != 0) {
      faults.push_back(name + ": the mark is not followed by a ```text fence");
      continue;
    }
    // The search starts on the newline that ends the opening fence, so an empty block, closed on
    // the very next line, is found too and gives a length of 0.
    const std::size_t close = text.find("\n```", body + open.size() - 1);
    if (close == std::string::npos) {
      faults.push_back(name + ": its block is not closed");
      continue;
    }
    // Tested before the assignment, since blocks[name] would create the entry. The later block
    // replaces the earlier one, and the fault still fails the test.
    if (blocks.count(name) != 0) faults.push_back(name + ": shown twice");
    // close + 1 keeps the newline before the closing fence as the file's last byte: for
    // "```text\na\n```" with body 0, close is 9 and the length 9 + 1 - 8 = 2, "a\n".
    blocks[name] = text.substr(body + open.size(), close + 1 - body - open.size());
  }
  return blocks;
}

// Bare names, as the page's marks give them, from the folder itself and not from subfolders; the
// set sorts them, so failures come in the same order on any file system.
std::set<std::string> example_files() {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(examples_dir))
    if (e.is_regular_file()) names.insert(e.path().filename().string());
  return names;
}

TEST(FormatReference, EveryBlockOfThePageIsItsFileAndEveryFileIsShown) {
  const std::string text = read_file(page);
  // An empty page stops here with its path, instead of reporting each file as not shown.
  ASSERT_FALSE(text.empty()) << page;
  std::vector<std::string> faults;
  const std::map<std::string, std::string> blocks = page_examples(text, faults);
  for (const std::string& f : faults) ADD_FAILURE() << f;
  const std::set<std::string> files = example_files();
  for (const auto& [name, block] : blocks) {
    // Fatal, so the comparison below reads only files that exist.
    ASSERT_TRUE(files.count(name) != 0) << "the page shows " << name << ", which " << examples_dir << " lacks";
    EXPECT_EQ(block, read_file(examples_dir / name)) << "the page's block of " << name << " differs from the file";
  }
  for (const std::string& name : files) EXPECT_TRUE(blocks.count(name) != 0) << name << " is not shown on the page";
}

// Every example file but the projects is named by another file of the
// folder (a project, the mapping table, the rain file): none is shown
// without a run reading it.
TEST(FormatReference, EveryFileIsNamedByAnotherExample) {
  const std::set<std::string> files = example_files();
  std::map<std::string, std::string> texts;
  for (const std::string& name : files) texts[name] = read_file(examples_dir / name);
  for (const std::string& name : files) {
    if (fs::path(name).extension() == ".prj") continue;
    bool named = false;
    // A plain substring search of the whole text; a file that mentions its own name does not
    // count.
    for (const auto& [other, text] : texts)
      if (other != name && text.find(name) != std::string::npos) named = true;
    EXPECT_TRUE(named) << name << " is named by no other example";
  }
}

// One row of the table. Rows leave out trailing members, which then take the defaults given here;
// a row with a non-zero exit_status is not checked against the summary members.
struct reference_run {
  std::string project;
  int exit_status = 0;
  std::vector<std::string> stdout_has{};
  std::vector<std::pair<std::string, std::string>> file_has{};
  // A summary line "label    value" and the value the page gives for it
  // (or, with above_zero, a value above 0).
  std::string summary_label{};
  double summary_value = 0.0;
  bool above_zero = false;
};

// A new project in the folder needs a row here. Rain volumes are depth times area, 1 mm on 9 ha
// being 90 m3: uniform.prj expects 25 mm/h x 0.5 h x 90 = 1125 m3.
const std::vector<reference_run>& reference_runs() {
  static const std::vector<reference_run> runs = {
      // Two gauges, 34 and 43 mm: 38.5 mm on the 9 ha, spread by inverse distance.
      {"overland.prj", 0, {"Roughness..........................Y", "G&A Infiltration...................Y",
                           "Precip. file contains 2 events, simulating first event only"}, {},
       "volume of rainfall to overland:", 3465.0},
      {"uniform.prj", 0, {}, {}, "volume of rainfall to overland:", 25.0 * 0.5 * 90.0},
      {"radar.prj", 0, {"Reading radar precip file radar_1215.asc."}, {}, "volume of rainfall to overland:", 685.8},
      {"channel.prj", 0, {"Read time series spring"}, {}, "volume of stream point sources:", 0.2 * 90 * 60},
      {"lake.prj", 0, {"1   Elev: 8.20   Volume: 2000.00"}, {}, "Initial volume in overland lakes=", 2000.0},
      {"long_term.prj", 0, {"the flow after the last event fell below EVENT_MIN_Q"}, {},
       "volume of rainfall to overland:", 990.0},
      {"dike.prj", 0, {"reading overland flow dike map from file: dikes.map"}, {}, "volume of discharge:", 0.0, true},
      {"samson.prj", 0, {"The run ended at 1996/06/01 14:01"}, {}, "volume of rainfall to overland:", 990.0},
      {"sacramento.prj", 0, {}, {{"summary.txt", "Sacramento soil moisture accounting was used."}},
       "volume of rainfall to overland:", 990.0},
      {"sewer.prj", 0, {}, {}, "overland inputs to superlink:", 0.0, true},
      {"groundwater.prj", 0, {"In map gwbound.map category 6 has 1 values"}, {}, "Total inputs to groundwater=",
       -86.4 / 24.0},
      {"wrong_order.prj", 1,
       {"Error: the value \"[n]\" of card MANNING_N is not a number.",
        "Error: project file wrong_order.prj, line 14: \"MANNING_N           [n]\"; the cards after it are not read."}},
      {"no_start.prj", 1,
       {"You did not specify the starting date and time in the\nproject file.  You must do this for simulations with\n"
        "uniform precipitation using the START_DATE and START_TIME\ncards."}},
  };
  return runs;
}

// Reads the number after the first occurrence of the label; strtod skips the blanks between. A
// missing label gives -1e300, which fails both the near and the above-zero checks of the callers.
double number_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1e300;
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Compares names only; the runs themselves are the rows of FormatReferenceRun.
TEST(FormatReference, EveryProjectOfTheFolderIsRun) {
  std::set<std::string> listed;
  for (const reference_run& r : reference_runs()) listed.insert(r.project);
  for (const std::string& name : example_files())
    if (fs::path(name).extension() == ".prj") {
      EXPECT_TRUE(listed.count(name) != 0) << name << " is not run";
    }
}

// A suite of its own, as gtest does not let plain TESTs and a fixture class share one suite name.
class FormatReferenceRun : public ::testing::TestWithParam<reference_run> {};

TEST_P(FormatReferenceRun, RunsAsThePageSays) {
  const reference_run& r = GetParam();
  temp_dir dir;
  fs::copy(examples_dir, dir.path(), fs::copy_options::recursive);
  e2e_case c;
  c.args = {r.project};
  c.env = {{"OMP_NUM_THREADS", "1"}};
  const e2e_result got = run_torva(c, dir.path().string());
  ASSERT_EQ(got.status, r.exit_status) << got.out << got.err;
  // Both streams are joined, so a row need not say on which one its text appears.
  const std::string console = got.out + got.err;
  for (const std::string& text : r.stdout_has) EXPECT_NE(console.find(text), std::string::npos) << text << "\n" << console;
  for (const auto& [file, text] : r.file_has)
    EXPECT_NE(read_file(dir / file).find(text), std::string::npos) << file << ": " << text;
  // A refusal must come before the simulation starts, and its summary is not looked at.
  if (r.exit_status != 0) {
    EXPECT_EQ(console.find("Running...."), std::string::npos) << "a refused project ran";
    return;
  }
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NEAR(number_after(summary, "mass conservation error:"), 0.0, 1e-4) << summary;
  if (r.summary_label.empty()) return;
  const double value = number_after(summary, r.summary_label);
  if (r.above_zero) {
    EXPECT_GT(value, 0.0) << r.summary_label << "\n" << summary;
  } else {
    // The tolerance is 0.05 plus 0.1 percent: 1.175 for 1125 m3. std::abs matters for the negative
    // groundwater value, -86.4 / 24 = -3.6, where the relative part would otherwise narrow the
    // tolerance.
    EXPECT_NEAR(value, r.summary_value, 0.05 + 1e-3 * std::abs(r.summary_value)) << r.summary_label << "\n" << summary;
  }
}

// The batch the page names: run 2 of `torva -b2 uniform.prj` takes line 2
// of values.txt, 40 mm/h for 30 minutes.
TEST(FormatReference, TheBatchOfUniformTakesTheSecondLineOfValues) {
  temp_dir dir;
  fs::copy(examples_dir, dir.path(), fs::copy_options::recursive);
  e2e_case c;
  c.args = {"-b2", "uniform.prj"};
  c.env = {{"OMP_NUM_THREADS", "1"}};
  const e2e_result got = run_torva(c, dir.path().string());
  ASSERT_EQ(got.status, 0) << got.out << got.err;
  // File prefixes count from 0, so run 1 writes 0000_ and must give the 1125 m3 of uniform.prj run
  // alone; run 2 writes 0001_ and must give 40 x 0.5 x 90 = 1800 m3.
  EXPECT_NEAR(number_after(read_file(dir / "0000_summary.txt"), "volume of rainfall to overland:"), 25.0 * 0.5 * 90.0,
              0.05);
  EXPECT_NEAR(number_after(read_file(dir / "0001_summary.txt"), "volume of rainfall to overland:"), 40.0 * 0.5 * 90.0,
              0.05);
}

// gtest takes only letters, digits and underscores in these names and refuses duplicates, so two
// rows cannot share a project stem. The cast keeps isalnum defined for negative char values.
std::string run_name(const ::testing::TestParamInfo<reference_run>& info) {
  std::string name = fs::path(info.param.project).stem().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, FormatReferenceRun, ::testing::ValuesIn(reference_runs()), run_name);

}  // namespace
}  // namespace torva_test
