// The table of the names the program writes on its own: one row for each
// file, each name once, and the numbered rows filled in with the process.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/fixed_files.h"

TEST(FixedFiles, EveryNameOnceAndDescribed) {
  std::set<std::string> names;
  for (const fixed_file_row& row : fixed_files) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_NE(std::string(row.who), "") << row.name;
    EXPECT_EQ(std::string(row.name).find("%d") != std::string::npos, row.numbered) << row.name;
  }
  EXPECT_EQ(names.size(), fixed_file_count);
}

TEST(FixedFiles, NamesAsTheWritersOpenThem) {
  const struct {
    fixed_file file;
    int process;
    const char* name;
  } cases[] = {
      {fixed_file::optimize_output, 0, "torva_optim.out"}, {fixed_file::maskmap, 3, "maskmap"},
      {fixed_file::cost_log, 0, "0_cost.out"},             {fixed_file::obs_log, 12, "12_obs.log"},
      {fixed_file::mc_log, 0, "log_file_p0.log"},          {fixed_file::rux_summary, 0, "exchange/RUX_PRECIP.SUM"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_name(c.file, c.process), c.name);
}
