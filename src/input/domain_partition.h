// Domain partition: when several processes share one grid, its rows and its
// columns are split into consecutive blocks, one per process, so that every
// block holds about the same number of active cells; each process then marks
// the rows, columns and cells it owns. A run on one process has no partition.
#pragma once

#include <span>
#include <vector>

#include "base/alloc.h"

// What the split leaves for this process (process-wide, like run_record).
struct domain_partition {
  array2d<int> part_mask;         // copy of the watershed mask with the cell numbers
  array1d<int> col_cells_owned;   // [0..N]: 1 for the cells of the columns this process owns
  array1d<int> row_cells_owned;   // [0..N]: 1 for the cells of the rows this process owns
  array1d<int> short_row_mask;    // [0..rows]: 1 for the rows this process owns
  array1d<int> short_col_mask;    // [0..cols]: 1 for the columns this process owns
  int part_rows = 0;
  int part_cols = 0;
  int part_cells = 0;
  array1d<int> row_counts;        // [0..rows]: active cells of each row
  array1d<int> col_counts;        // [0..cols]: active cells of each column
};

extern domain_partition partition_record;

// The split of R lines (rows or columns) with c(1..R) active cells into P
// consecutive blocks. Candidates try the target loads T / P + k for
// k = -2s..2s (s the spread of the counts); the one whose heaviest and
// lightest blocks differ least wins, the first on equal scores.
struct row_partitioner {
  int blocks = 0;            // P
  int total = 0;             // T, the active cells
  int lines = 0;             // R
  std::vector<int> counts;   // c(1..R) at [1..R]
  int mean = 0;              // T / R
  int spread = 0;            // s
  int candidates = 0;        // K = 4s + 1
  std::vector<std::vector<int>> sizes;  // [1..K][1..P]: lines per block of each candidate
  std::vector<int> scores;              // [1..K]
};

// Copies the counts, T and R, computes the mean and spread and sizes the tables.
void partition_setup(row_partitioner& part, int blocks, int total, std::span<const int> counts, int lines);
// M = T / R; s = floor(sqrt(sum (c(i) - M)^2)) + 1.
void mean_and_spread(row_partitioner& part);
// Builds every candidate, scores them and moves the best to candidate 1.
void evaluate_candidates(row_partitioner& part);
// Gives the lines in order to blocks 1..P - 1: a block takes a line, then
// another while the last line's index is below q + R - P and its load is
// below the target; the last block takes the remaining lines. A block never
// takes a line that does not exist; with fewer lines than blocks the last
// blocks stay empty.
void build_candidate(row_partitioner& part, int candidate, int target);
// Largest and smallest block load of a candidate.
int max_block_load(const row_partitioner& part, int candidate);
int min_block_load(const row_partitioner& part, int candidate);
void score_candidates(row_partitioner& part);
void pick_best(row_partitioner& part);
// Exchanges the scores and block sizes of two candidates.
void swap_candidates(row_partitioner& part, int a, int b);
// evaluate_candidates, then the block sizes of candidate 1 (sizes[0..P-1])
// and its score.
int best_split(row_partitioner& part, std::vector<int>& sizes);

// Active cells of every row (row_counts[1..rows]) and column (col_counts[1..cols]).
void count_active_per_row(domain_partition& dp);
void count_active_per_col(domain_partition& dp);
// Marks the lines of block rank + 1 and the first line of the next block:
// along the rows (by_rows) or the columns.
void mark_owned_lines(domain_partition& dp, bool by_rows, const std::vector<int>& sizes, int rank);
// Splits the rows, then the columns, among `processes` and marks what
// process `rank` owns.
void partition_rows(domain_partition& dp, int processes, int rank);
// Copies the mask ([0..rows+1][0..cols+1]), allocates the counts and owned
// marks and splits the grid. Nothing happens for fewer than two processes.
void setup_domain_partition(domain_partition& dp, const array2d<int>& mask, int rows, int cols, int cells,
                            int processes, int rank);
