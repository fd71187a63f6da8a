// Before a run opens any output, every file it will write is set against
// every file it reads and against each other by the file each name reaches
// (another path to the same file, a link, counts as the same). A run that
// would write over one of its inputs, or write two outputs into one file,
// is refused at set-up naming both cards and the file, and writes nothing.
// So is a run whose end-of-run hot starts go into a folder that cannot take
// them (missing, a file in its place, not writable), naming the card, the
// file and why.
#pragma once

#include <vector>

#include "input/run_carryover.h"

struct output_view;

// Checks the files the cards name, with `also` (files named inside inputs
// that other processes read, such as the analyzers' report files); a
// collision is printed and stored in error_record with the stop flag. A hot
// start read at set-up and written under the same name at the run's end (a
// rolling forecast) is allowed.
void check_file_collisions(const output_view& v, const std::vector<mode_file>& also = {});
