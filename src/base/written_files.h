// The files a run opened for writing before its first output line, so that
// a run refused at set-up, or stopped before the first pass of its time loop
// has made its writes, can take back what it did to them. One list for the
// process, kept from the start of a run's set-up to the end of that pass (a
// batch or a calibration runs many in turn; files opened later are not listed).
#pragma once

#include <string>

// Notes a file about to be opened for writing under its resolved name while
// the list is kept: whether it is there, and what a file that is there holds
// (its text when the mode empties it, its size when the mode appends).
void note_written_file(const std::string& name, const char* mode);
// Notes the folders that making `folder` will create (itself and each
// missing folder above it) while the list is kept; call it before making it.
void note_made_folders(const std::string& folder);
// Empties the list and keeps it from now on (a run's set-up starts).
void start_noting_written_files();
// Empties the list and keeps none (the run has written its first output
// line: what it opened is its own from then on).
void stop_noting_written_files();
// Whether the list is kept.
bool noting_written_files();
// Takes back what the run did to every regular file of the list but `keep`:
// a file it made goes, a file the user had holds again what it held before
// the run emptied it or appended to it (one too large to keep a copy of,
// emptied, goes). Then keeps no list. Call it once every file of the run is
// closed. A folder the run made that is left empty goes too. Returns the
// number of files removed or put back.
int undo_written_files(const std::string& keep);
// For a file of the list the user had and the run emptied (a refused run's
// summary over an earlier one): moves what the run wrote to `name` +
// `suffix` (replacing a file there) and puts back what the user had, then
// drops the file from the list. Returns the name it was moved to, or empty
// when the user had no such file (or none the list could copy).
std::string set_aside_written_file(const std::string& name, const std::string& suffix);
