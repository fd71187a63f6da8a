// The Sacramento parameter file: cards in any order, contents and
// coefficients kept in range, and the refusals naming file, line and card.
#include <gtest/gtest.h>

#include <string>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "subsurface/sacramento_file.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// The defaults mark what a read left alone: num_basins stays at -1 unless the reader sets it, and
// ReadsTheCardsAndKeepsValuesInRange relies on that.
struct sac_read {
  bool ok = false;
  int num_basins = -1;
  sac_data sac;
  std::string errors;  // error stream and console
};

// Clears the shared error_record before the read, not after it, so a caller can still check
// error_record.stop for this read alone. Console text is put ahead of the error stream whatever
// order they were written in, so tests should search errors for single messages, not for a
// sequence across both.
sac_read read_sac(const std::string& path) {
  sac_read out;
  error_record.clear();
  file_handle file;
  EXPECT_TRUE(open_file_handle(file, path, "r")) << path;
  testing::internal::CaptureStderr();
  stdout_capture console;
  out.ok = read_sacramento_input(file, out.num_basins, out.sac);
  out.errors = console.finish();
  out.errors += testing::internal::GetCapturedStderr();
  return out;
}

// Code 0 is the header and 20 is what an unmatched line gets, the empty one included. "uztwmx"
// shows that a known name as a mere prefix does not match.
TEST(SacramentoFile, CardCodesAreCaseFreeWholeWords) {
  const std::pair<const char*, int> cases[] = {{"TORVA_SACRAMENTO x", 0}, {"num_basins 2", 17}, {"Basin 1", 18},
                                               {"UZTWM 1", 1},          {"lzfpc 0.5", 16},    {"saved 1", 19},
                                               {"uztwmx 1", 20},        {"", 20}};
  for (const auto& [line, code] : cases) EXPECT_EQ(sacramento_card_code(line), code) << line;
}

TEST(SacramentoFile, ReadsTheCardsAndKeepsValuesInRange) {
  const sac_read r = read_sac(std::string(TORVA_TEST_DATA) + "/sacramento/sac_params.txt");
  ASSERT_TRUE(r.ok) << r.errors;
  // Values out of range are corrected with a warning, so the read succeeds and stop stays 0.
  EXPECT_EQ(error_record.stop, 0);
  // The 17th parameter card comes before num_basins, which is never read.
  EXPECT_EQ(r.num_basins, -1);
  // The file gives contents as fractions of capacity and the reader keeps depths: 1.5 is first cut
  // to 0.99, then 0.99 x 50 gives 49.5.
  EXPECT_DOUBLE_EQ(r.sac.uztwc, 0.99 * 50.0);  // written 1.5
  EXPECT_DOUBLE_EQ(r.sac.uzfwc, 20.0);
  EXPECT_DOUBLE_EQ(r.sac.lztwc, 50.0);
  EXPECT_DOUBLE_EQ(r.sac.lzfsc, 5.0);
  EXPECT_DOUBLE_EQ(r.sac.lzfpc, 30.0);
  EXPECT_DOUBLE_EQ(r.sac.uzk, 0.05);    // written -0.2
  EXPECT_DOUBLE_EQ(r.sac.saved, 30.0);  // lowered to the lzfpc depth
  // Both lower free stores draining when full: 0.04 x 25 + 0.004 x 60 = 1.24.
  EXPECT_DOUBLE_EQ(r.sac.lz_coef, 0.04 * 25.0 + 0.004 * 60.0);
  EXPECT_DOUBLE_EQ(r.sac.lztwm, 100.0);
  // Each change says the value found, the value taken and where.
  const std::string file = std::string(TORVA_TEST_DATA) + "/sacramento/sac_params.txt";
  EXPECT_NE(r.errors.find("WARNING: uztwc 1.5 of the Sacramento parameter file is above 1; it is taken as 0.99 for "
                          "every cell.\n  (File: " + file + ", line 15)\n"),
            std::string::npos)
      << r.errors;
  EXPECT_NE(r.errors.find("WARNING: uzk -0.2 of the Sacramento parameter file is below 0; it is taken as 0.05 for "
                          "every cell.\n  (File: " + file + ", line 5)\n"),
            std::string::npos);
  EXPECT_NE(r.errors.find("WARNING: saved 45 of the Sacramento parameter file is above the lower zone's free primary "
                          "water 30; it is taken as 30 for every cell.\n  (File: " + file + ", line 20)\n"),
            std::string::npos);
}

std::string cards(const std::string& skip = "", const std::string& extra = "") {
  const char* names[] = {"uztwm", "uzfwm", "uzk",  "zperc", "rexp",  "lztwm", "lzfsm", "lzfpm", "lzsk",
                         "lzpk",  "pfree", "uztwc", "uzfwc", "lztwc", "lzfsc", "lzfpc", "saved"};
  std::string text = "TORVA_SACRAMENTO\n" + extra;
  for (const char* n : names)
    if (skip != n) text += std::string(n) + " 0.5\n";
  return text;
}

TEST(SacramentoFile, RefusalsNameTheFileAndTheLineOrCard) {
  struct refusal {
    std::string text;
    std::string expected;
  };
  const refusal cases[] = {
      {"SACRAMENTO\nuztwm 1\n", "have the proper header: TORVA_SACRAMENTO \n  (File: "},
      {cards("lzpk"), "Only 16 parameters read.\n  (File: "},
      {cards("lzpk"), "missing: lzpk)"},
      {cards("saved", "uzk 0.3\n"), "card uzk read again on line 5)"},
      {cards("", "uztwm abc\n"), "card uztwm of the Sacramento parameter file needs a number, not \"abc\".\n  (File: "},
      {cards("", "uztwm abc\n"), ", line 2)"},
      {"TORVA_SACRAMENTO\nlzfsm 0\n" + cards("lzfsm").substr(17), "capacity lzfsm of the Sacramento parameter file"},
  };
  temp_dir dir;
  for (const refusal& c : cases) {
    write_file(dir / "sac.txt", c.text);
    const sac_read r = read_sac((dir / "sac.txt").string());
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.errors.find(c.expected), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("sac.txt"), std::string::npos) << r.errors;
    EXPECT_EQ(error_record.stop, 1);
  }
  // The last refusal left stop at 1 in the shared record; later tests must not inherit it.
  error_record.clear();
}

TEST(SacramentoFile, AFileThatDoesNotOpenIsNamed) {
  error_record.clear();
  int basins = 0;
  sac_data sac;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_sacramento_file("no_such_sacramento.txt", basins, sac));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Cannot open Sacramento input parameter file: no_such_sacramento.txt\n"),
            std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
  // The same basins and sac go through a failed load and then a good one.
  EXPECT_TRUE(load_sacramento_file(std::string(TORVA_TEST_DATA) + "/sacramento/sac_params.txt", basins, sac));
  EXPECT_DOUBLE_EQ(sac.lzfpc, 30.0);
}

}  // namespace
