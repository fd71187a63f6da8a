// The summary's list of the files a run writes: each output file by the name
// it was written under, what it holds and when it is written (every
// hydrograph or map time with that interval, or at the end of the run).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct summary_view;

enum class output_times { hydrograph, map, run_end };

struct listed_output {
  std::string file;
  std::string holds;
  output_times written;
};

// The run's output files in the list's order: the hydrograph-time files, the
// map-time files, the end-of-run files.
std::vector<listed_output> listed_outputs(const summary_view& v);

// " THE FOLLOWING OUTPUT FILES WERE WRITTEN:" and one line per file:
// "     <file>: <what it holds>, every <m> minutes (<n> time steps)." or
// "..., at the end of the run."
void write_output_file_list(std::FILE* f, const summary_view& v);

// After the run's end put its hot starts in place: " THE FOLLOWING HOT
// STARTS WERE WRITTEN:" and a line per file in the form above; nothing when
// none was (the event summaries' lists, written before, name none).
void write_hot_start_list(std::FILE* f, const summary_view& v);
