// The split of the grid's rows and columns among processes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/domain_partition.h"
#include "input/grid_setup.h"
#include "base/alloc.h"

namespace {

// A partitioner over the counts c(1..R) given in order.
row_partitioner setup(int blocks, const std::vector<int>& counts) {
  // Lines count from 1 in the partitioner, so the counts move up by one and c[0] stays 0.
  std::vector<int> c(counts.size() + 1, 0);
  int total = 0;
  // The inner assignment stores the shifted count and the outer one adds it to the total: 5, 5, 5,
  // 5 gives 20.
  for (std::size_t i = 0; i < counts.size(); ++i) total += c[i + 1] = counts[i];
  row_partitioner part;
  partition_setup(part, blocks, total, c, static_cast<int>(counts.size()));
  return part;
}

TEST(DomainPartition, EqualRowsSplitEvenlyAndTheFirstCandidateWins) {
  row_partitioner part = setup(2, {5, 5, 5, 5});
  EXPECT_EQ(part.mean, 5);
  EXPECT_EQ(part.spread, 1);
  EXPECT_EQ(part.candidates, 5);
  // Targets 8 to 12: the block stops at the first row that brings it to the
  // target, so 8, 9 and 10 give 2 + 2 rows and 11 and 12 give 3 + 1.
  struct target_case {
    int target;
    std::vector<int> sizes;
    int score;
  } cases[] = {{8, {2, 2}, 0}, {9, {2, 2}, 0}, {10, {2, 2}, 0}, {11, {3, 1}, 10}, {12, {3, 1}, 10}};
  for (const target_case& c : cases) {
    // Slot 1 is built again for each target. Sizes are indexed by candidate and then by block,
    // both from 1.
    build_candidate(part, 1, c.target);
    EXPECT_EQ(part.sizes[1][1], c.sizes[0]) << c.target;
    EXPECT_EQ(part.sizes[1][2], c.sizes[1]) << c.target;
    // The score is the largest block load less the smallest. With rows of 5 cells, 3 + 1 rows give
    // 15 - 5 = 10 and 2 + 2 rows give 10 - 10 = 0.
    EXPECT_EQ(max_block_load(part, 1) - min_block_load(part, 1), c.score) << c.target;
  }
  // The loop above has overwritten candidate 1, so best_split gets a newly set up partitioner.
  part = setup(2, {5, 5, 5, 5});
  std::vector<int> sizes;
  EXPECT_EQ(best_split(part, sizes), 0);
  EXPECT_EQ(sizes, (std::vector<int>{2, 2}));
  EXPECT_EQ(part.scores[1], 0);
}

// The scores can be worked out from the sizes: the heavy tail splits into loads of 2, 2 and 20,
// which gives 18. An empty block counts with load 0, so two lines of 2 and 3 cells on three blocks
// give 3 - 0 = 3.
TEST(DomainPartition, SplitsOfUnevenLines) {
  struct split_case {
    const char* what;
    int blocks;
    std::vector<int> counts;
    std::vector<int> sizes;
    int score;
  } cases[] = {
      // All cells in row 1: the first block stops after it.
      {"one full row", 2, {9, 0, 0}, {1, 2}, 9},
      // The index bound leaves a line for each later block.
      {"heavy tail", 3, {1, 1, 1, 1, 20}, {2, 2, 1}, 18},
      {"balanced", 2, {1, 2, 3, 4, 4, 3, 2, 1}, {4, 4}, 0},
      {"three blocks", 3, {4, 4, 4, 4, 4, 4}, {2, 2, 2}, 0},
      // More processes than lines: the extra blocks stay empty.
      {"fewer lines than blocks", 3, {2, 3}, {1, 1, 0}, 3},
      {"one block", 1, {3, 1, 2}, {3}, 0},
  };
  for (const split_case& c : cases) {
    row_partitioner part = setup(c.blocks, c.counts);
    std::vector<int> sizes;
    EXPECT_EQ(best_split(part, sizes), c.score) << c.what;
    EXPECT_EQ(sizes, c.sizes) << c.what;
    // Whatever the score, the block sizes must add up to the number of lines, or a line would be
    // left out or handed out twice.
    int lines = 0;
    for (int s : sizes) lines += s;
    EXPECT_EQ(lines, static_cast<int>(c.counts.size())) << c.what;
  }
}

TEST(DomainPartition, SwapMovesTheBestCandidateFirst) {
  // Candidates 3 and 5 both score 0 and the others 10. The first of the two wins and changes
  // places with candidate 1, so slot 3 ends with the 3 + 1 split and its score of 10.
  row_partitioner part = setup(2, {5, 5, 5, 5});
  build_candidate(part, 1, 12);  // 3 + 1
  build_candidate(part, 2, 12);
  build_candidate(part, 3, 8);   // 2 + 2
  build_candidate(part, 4, 12);
  build_candidate(part, 5, 8);
  // pick_best compares the stored scores, so they have to be computed after the last candidate is
  // built and before the pick.
  score_candidates(part);
  pick_best(part);
  EXPECT_EQ(part.scores[1], 0);
  EXPECT_EQ(part.scores[3], 10);
  EXPECT_EQ(part.sizes[1][1], 2);
  EXPECT_EQ(part.sizes[3][1], 3);
}

// A grid of 4 rows and 3 columns; '1' marks an active cell.
array2d<int> numbered_mask(const std::vector<std::string>& rows, int& cells) {
  const int r = static_cast<int>(rows.size());
  const int c = static_cast<int>(rows[0].size());
  array2d<int> mask;
  alloc_2d_int(mask, r + 1, c + 1, "mask");
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) mask[static_cast<std::size_t>(i)][j] = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] == '1';
  cells = number_mask_cells(mask, r, c);
  return mask;
}

TEST(DomainPartition, EachProcessMarksItsBlockAndTheNextFirstLine) {
  int cells = 0;
  const array2d<int> mask = numbered_mask({"111", "111", "111", "111"}, cells);
  ASSERT_EQ(cells, 12);
  // Two processes share the four rows as 2 + 2. Rank 0 marks rows 1 and 2 and also row 3, the
  // first of the next block; rank 1 has no block after it and marks 3 and 4. The three columns
  // split as 1 + 2, so rank 0 marks columns 1 and 2, and rank 1 columns 2 and 3.
  struct rank_case {
    int rank;
    std::vector<int> rows;   // short_row_mask[1..4]
    std::vector<int> cols;   // short_col_mask[1..3]
  } cases[] = {{0, {1, 1, 1, 0}, {1, 1, 0}}, {1, {0, 0, 1, 1}, {0, 1, 1}}};
  for (const rank_case& c : cases) {
    domain_partition dp;
    setup_domain_partition(dp, mask, 4, 3, cells, 2, c.rank);
    ASSERT_TRUE(dp.short_row_mask && dp.short_col_mask) << c.rank;
    EXPECT_EQ(dp.row_counts[1], 3);
    EXPECT_EQ(dp.col_counts[3], 4);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(dp.short_row_mask[static_cast<std::size_t>(i)], c.rows[static_cast<std::size_t>(i - 1)]) << c.rank << " row " << i;
      for (int j = 1; j <= 3; ++j) {
        // The marks of the lines carry over to the cells. Cell 7 lies in row 3 and column 1, so on
        // rank 1 it is marked by its row and not by its column.
        const int cell = mask[static_cast<std::size_t>(i)][j];
        EXPECT_EQ(dp.row_cells_owned[static_cast<std::size_t>(cell)], c.rows[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(dp.col_cells_owned[static_cast<std::size_t>(cell)], c.cols[static_cast<std::size_t>(j - 1)]);
      }
    }
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(dp.short_col_mask[static_cast<std::size_t>(j)], c.cols[static_cast<std::size_t>(j - 1)]) << c.rank << " col " << j;
  }
}

TEST(DomainPartition, OneProcessSetsUpNothing) {
  // The mask has three active cells, yet part_cells stays 0 and the masks stay unset when there is
  // one process.
  int cells = 0;
  const array2d<int> mask = numbered_mask({"11", "01"}, cells);
  domain_partition dp;
  setup_domain_partition(dp, mask, 2, 2, cells, 1, 0);
  EXPECT_FALSE(dp.part_mask);
  EXPECT_FALSE(dp.short_row_mask);
  EXPECT_EQ(dp.part_cells, 0);
}

}  // namespace
