// The SCE-UA control file: reading it, checking its sizes, opening the
// search's output file.
#pragma once

#include <string>

#include "calibration/sce_data.h"

// Reads the control file (open in `control`, named `name` in messages) into
// sce. True, or false after its message on a format error.
bool SCEIN(sce_data& sce, file_handle& control, const std::string& name);
// Sets the default sizes (user_sizes 0) and corrects the invalid ones with a
// warning each. Returns the number of warnings, or -1 for an invalid ngs.
int sce_check_params(sce_data& sce);
// Reads and checks the control file and places the output file (where the
// project folder puts it, without the trials' prefix); sets setup_ok.
void sce_open(sce_data& sce, const std::string& control_file, const std::string& output_name);
// The search's output, opened by its first line, once the first trial has
// passed its set-up (a trial refused for its files leaves no output), with
// its heading; null when the search writes none or it cannot be opened.
std::FILE* sce_output_stream(sce_data& sce);
