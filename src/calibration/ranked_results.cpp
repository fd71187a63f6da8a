/*
 * Turns one trial's measures into a stored result, ranks it once per measure, and appends the
 * ranked rows to the shared results file. add_result fills the lists, finish_results then writes
 * and empties them, so the file builds up one trial at a time. The rank nodes only point into the
 * list of owned results, which must live as long as they do.
 */
#include "calibration/ranked_results.h"

#include <algorithm>

#include "calibration/calib_files.h"
#include "calibration/obs_data.h"
#include "base/file_handle.h"

// With keys 9, 5, 5, 2, a new 5 passes both older fives and lands before the 2. A NaN key compares
// false everywhere and so goes to the end.
void insert_ranked(rank_list& list, double key, const calib_result* result) {
  auto at = list.begin();
  while (at != list.end() && !(at->key < key)) ++at;
  list.insert(at, rank_node{key, result});
}

void add_result(result_lists& lists, double cost, double hmle, double rmse, double log_error, double max_peak,
                double max_volume, const double* p, int n) {
  auto r = std::make_unique<calib_result>();
  r->cost = cost;
  r->hmle = hmle;
  r->rmse = rmse;
  r->log_error = log_error;
  r->max_peak = max_peak;
  r->max_volume = max_volume;
  r->param_count = n;
  r->params.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0);
  for (int i = 1; i <= n; ++i) r->params[static_cast<std::size_t>(i)] = p[i];
  const calib_result* added = r.get();
  // The result itself stays at its address when this vector grows, since only the owning pointer
  // moves; the six rankings can therefore keep the raw pointer.
  lists.all.push_back(std::move(r));
  insert_ranked(lists.by_cost, cost, added);
  insert_ranked(lists.by_hmle, hmle, added);
  insert_ranked(lists.by_rmse, rmse, added);
  insert_ranked(lists.by_log_error, log_error, added);
  insert_ranked(lists.by_max_peak, max_peak, added);
  insert_ranked(lists.by_max_volume, max_volume, added);
}

void print_result(const calib_result& r, std::FILE* file, int layout) {
  if (layout != 6 || file == nullptr) return;
  std::fprintf(file, "%-8.2lf\t%-12.4lf\t%-12.2lf\t%-12.6lf\t%-12.2lf\t%-12.2lf\t: ", r.cost, r.hmle, r.rmse,
               r.log_error, r.max_peak, r.max_volume);
  for (int i = 1; i <= r.param_count; ++i) std::fprintf(file, "%-6.4lf  ", r.params[static_cast<std::size_t>(i)]);
  std::fprintf(file, "\n");
}

void print_rank_list(const rank_list& list, std::FILE* file, int layout) {
  for (const rank_node& node : list) print_result(*node.result, file, layout);
}

int write_results_all(const result_lists& lists, int layout, const std::string& name) {
  // Opened for appending, which creates the file when it is new; a file that
  // holds nothing yet gets the header.
  file_handle file;
  if (!open_file_handle(file, name, "a")) return -1;
  // The starting position of an append stream is not fixed by the C standard, so the seek makes
  // ftell give the file's size.
  std::fseek(file.stream, 0, SEEK_END);
  if (std::ftell(file.stream) == 0)
    std::fprintf(file.stream,
                 "--Cost--\t----HMLE----\t----RMSE----\t-Log Error--\t--Max Peak--\t--Max Vol---\t: params\n");
  print_rank_list(lists.by_max_volume, file.stream, layout);
  close_file_handle(file);
  return 0;
}

void merge_results(result_lists&, int, int no_merge, int, int group_count, int, int) {
  // One process runs a calibration here, so its group holds every result:
  // there is nothing to merge (group_count is always 1).
  (void)no_merge;
  (void)group_count;
}

void clear_result_lists(result_lists& lists) { lists = result_lists{}; }

void finish_results(obs_data* obs, int process_number, int process_id, int partition_rank, int spare,
                    int group_count, int runs, int runs_per_group) {
  if (obs == nullptr) return;
  if (partition_rank == 0) {
    merge_results(obs->lists, process_id, 0, spare, group_count, runs, runs_per_group);
    if (process_number == 0) write_results_all(obs->lists, 6, results_all_name);
  }
  // Without this the next trial would append this trial's row again. It runs for every rank,
  // written or not.
  clear_result_lists(obs->lists);
}
