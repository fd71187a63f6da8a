// The files a run's set-up opened for writing, so that a run refused at
// set-up can take away what it left behind. One list for the process, kept
// from the start of a run's set-up to its end (a batch or a calibration runs
// many in turn; the time loop's files are not listed).
#pragma once

#include <string>

// Notes a file opened for writing under its resolved name while the list is
// kept; `existed` tells whether it was there before the run opened it.
void note_written_file(const std::string& name, const char* mode, bool existed);
// Empties the list and keeps it from now on (a run's set-up starts).
void start_noting_written_files();
// Empties the list and keeps none (the set-up is over).
void stop_noting_written_files();
// Removes every regular file of the list that the run made or emptied (a
// file it only appended to keeps what it held), except `keep`; then keeps
// no list. Returns the number removed.
int remove_written_files(const std::string& keep);
