// Signals and the console. SIGINT and SIGTERM only record the signal: a run
// looks at it after each set-up row and each pass, once that step's writes
// are done, and ends in order (message, files closed); a batch or a
// calibration starts no further run. SIGPIPE and SIGXFSZ are ignored, so
// that a write refused by a closed pipe or a file-size limit fails as a
// write and is reported with the file and the reason, instead of killing
// the program without a word.
#pragma once

// Installs the handlers (once, at the program's start).
void install_signal_handlers();
// The signal that asked the program to stop, or 0.
int interrupt_signal();
// The exit status of a program stopped by that signal (128 + the signal), or 0.
int interrupt_exit_status();
// Whether a write to the console (standard output) failed.
bool console_lost();
// Whether the program must start no further run: a signal asked it to stop,
// or its console is lost.
bool stop_requested();
