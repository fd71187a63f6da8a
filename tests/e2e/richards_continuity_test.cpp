// Richards columns over the aquifer answer their inputs continuously: a
// whole run of tests/data/chain_stream (5 x 8 cells of 50 m, a stream losing
// to the aquifer, a rating-curve structure, a two-cell channel lake, the
// table 0.3 m under the valley floor, rain at 0-1 h and 4-5 h, 8 h at steps
// of 15 s) against the same run with one input moved by a micrometre (one
// channel bed, the lake's starting level, the whole table) or the rain by a
// relative 2.5e-7. The final soil store and the recharge may move by no more
// than 0.1 %: water that jumps between the columns and the aquifer for such a
// change is answering a switch of the scheme, not the inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace richards_continuity {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "chain_stream";

void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = read_file(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  write_file(file, text);
}

// Every value of the table map raised by a micrometre (the header kept).
void raise_table(const fs::path& dir) {
  std::istringstream in(read_file(dir / "table.map"));
  std::ostringstream out;
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 6) {
      out << line << "\n";
      continue;
    }
    std::istringstream values(line);
    double z = 0.0;
    char text[32];
    while (values >> z) {
      std::snprintf(text, sizeof text, "%.6f ", z + 1e-6);
      out << text;
    }
    out << "\n";
  }
  write_file(dir / "table.map", out.str());
}

void no_change(const fs::path&) {}

struct continuity_row {
  const char* name;
  bool channels;
  std::function<void(const fs::path&)> moved;
};

void PrintTo(const continuity_row& r, std::ostream* os) { *os << r.name; }

const continuity_row rows[] = {
    {"bed_one_micrometre_higher", true,
     [](const fs::path& d) { replace_in(d / "stream.chan", "NODE 3\nELEV 99.1\n", "NODE 3\nELEV 99.100001\n"); }},
    {"lake_level_one_micrometre_higher", true,
     [](const fs::path& d) { replace_in(d / "stream.chan", "INITWSE 99.6\n", "INITWSE 99.600001\n"); }},
    {"table_one_micrometre_higher", true, raise_table},
    {"rain_relatively_2_5e_7_more", true,
     [](const fs::path& d) {
       std::string text = read_file(d / "storms.txt");
       write_file(d / "storms.txt", std::regex_replace(text, std::regex(" 20\n"), " 20.000005\n"));
     }},
    {"table_one_micrometre_higher_without_channels", false, raise_table},
};

const char* const channel_cards[] = {"CHAN_EXPLIC", "CHANNEL_INPUT", "STREAM_CELL", "ELEV_SERIES_FILE",
                                     "STREAM_LOSS", "K_RIVER",       "M_RIVER"};

std::string run_copy(const fs::path& dir, const continuity_row& r, const std::function<void(const fs::path&)>& edit) {
  fs::copy(fixture, dir, fs::copy_options::recursive);
  if (!r.channels) {
    std::string text = read_file(dir / "richards_aquifer.prj");
    for (const char* card : channel_cards)
      text = std::regex_replace(text, std::regex(std::string("(^|\n)") + card + "[^\n]*"), "");
    write_file(dir / "richards_aquifer.prj", text);
  }
  edit(dir);
  e2e_case c;
  c.args = {"richards_aquifer.prj"};
  const e2e_result result = run_torva(c, dir.string());
  EXPECT_EQ(result.status, 0) << dir << "\n" << result.out;
  return read_file(dir / "summary.txt");
}

double total(const std::string& summary, const std::string& label) {
  return summary_number(summary, "GLOBAL MASS BALANCE CALCULATIONS", label);
}

class RichardsContinuity : public ::testing::TestWithParam<continuity_row> {};

TEST_P(RichardsContinuity, AMicrometreMovesTheSoilStoreAndTheRechargeByATenthOfAPercentAtMost) {
  const continuity_row& r = GetParam();
  temp_dir dir;
  const std::string whole = run_copy(dir / "whole", r, no_change);
  const std::string moved = run_copy(dir / "moved", r, r.moved);
  if (HasFailure()) return;
  // The fixture holds the columns busy: the table meets the wetting fronts.
  ASSERT_GT(total(whole, "Final volume in soils="), 5000.0) << whole;
  ASSERT_GT(std::fabs(total(whole, "Total recharge inputs to groundwater=")), 100.0) << whole;
  for (const char* label : {"Final volume in soils=", "Total recharge inputs to groundwater="}) {
    const double a = total(whole, label), b = total(moved, label);
    ASSERT_FALSE(std::isnan(a) || std::isnan(b)) << label;
    // A tenth of a percent, and the 0.01 m3 the summary prints.
    EXPECT_NEAR(b, a, 1e-3 * std::fabs(a) + 0.01) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RichardsContinuity, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace richards_continuity
}  // namespace torva_test
