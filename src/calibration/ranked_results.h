// The scored trials of a calibration: each result with its six measures and
// parameters, ranked in six lists (one per measure, largest key first, the
// older result first among equal keys), and the results file
// "results_all.out" that every trial appends to.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct obs_data;

struct calib_result {
  double cost = 0.0, hmle = 0.0, rmse = 0.0, max_peak = 0.0, max_volume = 0.0;
  std::vector<double> params;  // entries 1..param_count (entry 0 unused)
  double log_error = 0.0;
  int param_count = 0;
};

// A ranked list: the results in key order, largest first.
struct rank_node {
  double key = 0.0;
  const calib_result* result = nullptr;  // owned by the lists' results
};
using rank_list = std::vector<rank_node>;

struct result_lists {
  std::vector<std::unique_ptr<calib_result>> all;  // oldest first; all.back() is the newest
  rank_list by_cost, by_hmle, by_rmse, by_max_peak, by_max_volume, by_log_error;
};

// Makes a result of the six measures and p[1..n], and ranks it in all six lists.
void add_result(result_lists& lists, double cost, double hmle, double rmse, double log_error, double max_peak,
                double max_volume, const double* p, int n);
// Inserts before the first node whose key is strictly smaller (at the end
// when there is none).
void insert_ranked(rank_list& list, double key, const calib_result* result);
// One results row (layout 6).
void print_result(const calib_result& result, std::FILE* file, int layout);
void print_rank_list(const rank_list& list, std::FILE* file, int layout);
// Appends the lists' rows, by largest volume, to the results file; writes its
// header when the file is new. Returns 0, or -1 when it cannot be opened.
int write_results_all(const result_lists& lists, int layout, const std::string& name);
// Merging the results of several process groups; one group keeps its own.
void merge_results(result_lists& lists, int process_id, int no_merge, int spare, int group_count, int runs,
                   int runs_per_group);
void clear_result_lists(result_lists& lists);
// The end of a trial: the row of the results file (process 0 of rank 0),
// then the lists are cleared.
void finish_results(obs_data* obs, int process_number, int process_id, int partition_rank, int spare,
                    int group_count, int runs, int runs_per_group);
