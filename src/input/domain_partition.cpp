// Domain partition: the split of the grid's rows and columns among processes.
#include "input/domain_partition.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The functions below work on the record passed to them and do not reach for this shared one.
domain_partition partition_record;

// Prepares one split of `lines` lines into `blocks` blocks. The order matters: the counts must be
// copied before the spread is computed, and the spread fixes how many candidates are allocated.
// Slot 0 of each array stays unused, and lines beyond the end of `counts` weigh 0.
void partition_setup(row_partitioner& part, int blocks, int total, std::span<const int> counts, int lines) {
  part = row_partitioner{};
  part.blocks = std::max(blocks, 0);
  part.total = total;
  part.lines = std::max(lines, 0);
  part.counts.assign(static_cast<std::size_t>(part.lines) + 1, 0);
  for (int i = 1; i <= part.lines && static_cast<std::size_t>(i) < counts.size(); ++i)
    part.counts[static_cast<std::size_t>(i)] = counts[static_cast<std::size_t>(i)];
  mean_and_spread(part);
  // One candidate for each target offset from -2 * spread to 2 * spread; a spread of 3 gives 13.
  part.candidates = 4 * part.spread + 1;
  part.sizes.assign(static_cast<std::size_t>(part.candidates) + 1,
                    std::vector<int>(static_cast<std::size_t>(part.blocks) + 1, 0));
  part.scores.assign(static_cast<std::size_t>(part.candidates) + 1, 0);
}

// The spread is the root of the summed squared deviations, not divided by the number of lines,
// then truncated and raised by one, so it is at least 1. Counts 2, 4, 6 with total 12 give mean 4,
// sum 8 and spread 3.
void mean_and_spread(row_partitioner& part) {
  part.mean = part.lines > 0 ? part.total / part.lines : 0;
  double sum = 0.0;
  for (int i = 1; i <= part.lines; ++i) {
    const double d = static_cast<double>(part.counts[static_cast<std::size_t>(i)]) - part.mean;
    sum += d * d;
  }
  part.spread = static_cast<int>(std::sqrt(sum)) + 1;
}

// Fills blocks greedily: each block but the last takes lines until its load reaches the target,
// and the last takes what remains. For counts 2, 4, 6 and two blocks, target 6 gives sizes 2 and
// 1, while target 0 gives 1 and 2.
void build_candidate(row_partitioner& part, int candidate, int target) {
  std::vector<int>& sizes = part.sizes[static_cast<std::size_t>(candidate)];
  const int p = part.blocks;
  const int r = part.lines;
  int given = 0;  // lines given out so far; the next line is given + 1
  for (int q = 1; q < p; ++q) {
    int& size = sizes[static_cast<std::size_t>(q)];
    size = 0;
    int load = 0;
    while (given < r) {
      ++given;
      ++size;
      load += part.counts[static_cast<std::size_t>(given)];
      // The first test holds back one line for each later block. It comes after a line is taken,
      // so a block gets at least one while lines last; with more blocks than lines, the later ones
      // stay at 0.
      if (!(given < q + r - p && load < target)) break;
    }
  }
  if (p >= 1) sizes[static_cast<std::size_t>(p)] = r - given;
}

namespace {

// Loads of the blocks of a candidate, in order.
template <class Pick>
int block_load(const row_partitioner& part, int candidate, int start, Pick pick) {
  const std::vector<int>& sizes = part.sizes[static_cast<std::size_t>(candidate)];
  int result = start;
  int line = 1;
  for (int q = 1; q <= part.blocks; ++q) {
    int load = 0;
    // `line` runs on from block to block, since sizes hold only lengths and not start positions.
    for (int n = 0; n < sizes[static_cast<std::size_t>(q)] && line <= part.lines; ++n, ++line)
      load += part.counts[static_cast<std::size_t>(line)];
    result = pick(result, load);
  }
  return result;
}

}  // namespace

int max_block_load(const row_partitioner& part, int candidate) {
  return block_load(part, candidate, -1, [](int a, int b) { return std::max(a, b); });
}

int min_block_load(const row_partitioner& part, int candidate) {
  return block_load(part, candidate, 999999, [](int a, int b) { return std::min(a, b); });
}

// The score is the heaviest load minus the lightest, so 0 is a perfectly even split. In the
// example above, sizes 2 and 1 score 6 - 6 = 0, and sizes 1 and 2 score 10 - 2 = 8.
void score_candidates(row_partitioner& part) {
  for (int k = 1; k <= part.candidates; ++k)
    part.scores[static_cast<std::size_t>(k)] = max_block_load(part, k) - min_block_load(part, k);
}

// Scores and sizes must move together, or a score would describe another candidate's split.
void swap_candidates(row_partitioner& part, int a, int b) {
  std::swap(part.scores[static_cast<std::size_t>(a)], part.scores[static_cast<std::size_t>(b)]);
  std::swap(part.sizes[static_cast<std::size_t>(a)], part.sizes[static_cast<std::size_t>(b)]);
}

void pick_best(row_partitioner& part) {
  int best = 1;
  // The strict comparison keeps the lowest index on a tie, which is the smallest target.
  for (int k = 2; k <= part.candidates; ++k)
    if (part.scores[static_cast<std::size_t>(k)] < part.scores[static_cast<std::size_t>(best)]) best = k;
  // The winner goes to slot 1, where best_split reads it.
  if (best != 1) swap_candidates(part, best, 1);
}

void evaluate_candidates(row_partitioner& part) {
  if (part.blocks < 1) return;
  const int s = part.spread;
  // Shifts the offsets to indices 1 to 4 * s + 1. With total 12, two blocks and spread 3, the
  // targets run from 0 to 12.
  for (int k = -2 * s; k <= 2 * s; ++k) build_candidate(part, k + 2 * s + 1, part.total / part.blocks + k);
  score_candidates(part);
  pick_best(part);
}

// Returns the winning score and leaves the block sizes in `sizes`, moved from one-based to
// zero-based so that a process rank indexes them directly. Without blocks the list is empty and
// the score 0.
int best_split(row_partitioner& part, std::vector<int>& sizes) {
  sizes.assign(static_cast<std::size_t>(part.blocks), 0);
  if (part.blocks < 1) return 0;
  evaluate_candidates(part);
  for (int q = 1; q <= part.blocks; ++q)
    sizes[static_cast<std::size_t>(q - 1)] = part.sizes[1][static_cast<std::size_t>(q)];
  return part.scores[1];
}

void count_active_per_row(domain_partition& dp) {
  for (int i = 1; i <= dp.part_rows; ++i) {
    int n = 0;
    // The comparison adds 1 for a nonzero cell, so cell numbers do not enter the count.
    for (int j = 1; j <= dp.part_cols; ++j) n += dp.part_mask[static_cast<std::size_t>(i)][j] != 0;
    dp.row_counts[static_cast<std::size_t>(i)] = n;
  }
}

void count_active_per_col(domain_partition& dp) {
  for (int j = 1; j <= dp.part_cols; ++j) {
    int n = 0;
    for (int i = 1; i <= dp.part_rows; ++i) n += dp.part_mask[static_cast<std::size_t>(i)][j] != 0;
    dp.col_counts[static_cast<std::size_t>(j)] = n;
  }
}

// Marks the lines of one rank's block and the cells on them, for rows or columns depending on
// `by_rows`. A rank outside the list of sizes leaves everything at 0.
void mark_owned_lines(domain_partition& dp, bool by_rows, const std::vector<int>& sizes, int rank) {
  const int lines = by_rows ? dp.part_rows : dp.part_cols;
  const int across = by_rows ? dp.part_cols : dp.part_rows;
  array1d<int>& line_mask = by_rows ? dp.short_row_mask : dp.short_col_mask;
  array1d<int>& owned = by_rows ? dp.row_cells_owned : dp.col_cells_owned;
  if (!line_mask) alloc_1d_int(line_mask, lines, "short_row_mask");
  if (!line_mask || !owned) return;
  // The cell at position k of line `line`, 0 outside the watershed.
  auto cell_at = [&](int line, int k) {
    const int cell = by_rows ? dp.part_mask[static_cast<std::size_t>(line)][k]
                             : dp.part_mask[static_cast<std::size_t>(k)][line];
    // Numbers that do not fit the ownership array are treated like cells outside the watershed,
    // which keeps the writes below in bounds.
    return cell > 0 && static_cast<std::size_t>(cell) < owned.size() ? cell : 0;
  };
  for (int i = 1; i <= lines; ++i) {
    line_mask[static_cast<std::size_t>(i)] = 0;
    for (int k = 1; k <= across; ++k)
      if (const int cell = cell_at(i, k)) owned[static_cast<std::size_t>(cell)] = 0;
  }
  int a = 1;
  for (std::size_t q = 0; q < sizes.size(); ++q) {
    if (static_cast<int>(q) == rank) {
      // The block's lines and the first line of the next block.
      for (int i = a; i <= a + sizes[q] && i <= lines; ++i) {
        line_mask[static_cast<std::size_t>(i)] = 1;
        for (int k = 1; k <= across; ++k)
          if (const int cell = cell_at(i, k)) owned[static_cast<std::size_t>(cell)] = 1;
      }
    }
    // Advances for other ranks' blocks too, since their sizes determine where this rank's block
    // starts.
    a += sizes[q];
  }
}

// Rows and columns are split independently, each among all processes, so a rank gets a band of
// rows and a band of columns. Each partitioner has its own scope and frees its candidate tables
// before the next step.
void partition_rows(domain_partition& dp, int processes, int rank) {
  std::vector<int> sizes;
  {
    row_partitioner part;
    partition_setup(part, processes, dp.part_cells, {dp.row_counts.data(), dp.row_counts.size()}, dp.part_rows);
    best_split(part, sizes);
  }
  mark_owned_lines(dp, true, sizes, rank);
  {
    row_partitioner part;
    partition_setup(part, processes, dp.part_cells, {dp.col_counts.data(), dp.col_counts.size()}, dp.part_cols);
    best_split(part, sizes);
  }
  mark_owned_lines(dp, false, sizes, rank);
}

void setup_domain_partition(domain_partition& dp, const array2d<int>& mask, int rows, int cols, int cells,
                            int processes, int rank) {
  // Returning here leaves `dp` as it was, including any earlier partition.
  if (processes < 2 || rows < 1 || cols < 1 || !mask || mask.rows() < static_cast<std::size_t>(rows) + 2 ||
      mask.cols() < static_cast<std::size_t>(cols) + 2)
    return;
  dp = domain_partition{};
  dp.part_rows = rows;
  dp.part_cols = cols;
  dp.part_cells = cells;
  alloc_2d_int(dp.part_mask, rows + 1, cols + 1, "part_mask");
  alloc_1d_int(dp.col_counts, cols, "");
  alloc_1d_int(dp.row_counts, rows, "");
  alloc_1d_int(dp.row_cells_owned, cells, "");
  alloc_1d_int(dp.col_cells_owned, cells, "");
  if (!dp.part_mask || !dp.col_counts || !dp.row_counts) return;
  // The border rows and columns 0 and rows + 1 or cols + 1 are copied as well, but the counts skip
  // them.
  for (int i = 0; i <= rows + 1; ++i)
    for (int j = 0; j <= cols + 1; ++j)
      dp.part_mask[static_cast<std::size_t>(i)][j] = mask[static_cast<std::size_t>(i)][j];
  // Both counts must be ready before partition_rows, which uses them as line weights.
  count_active_per_row(dp);
  count_active_per_col(dp);
  partition_rows(dp, processes, rank);
}
