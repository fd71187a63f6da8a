// Set-up notices: the lines a set-up step prints about what it reads.
#pragma once

struct file_handle;
struct run_control;

// Where a notice goes: the console, unless the card super_quiet is set
// (control), and the summary file once it is open (summary). The run's
// record, which holds both, converts.
struct notice_target {
  const run_control& control;
  const file_handle& summary;
  notice_target(const run_control& c, const file_handle& s) : control(c), summary(s) {}
  template <class Run>
  notice_target(const Run& run) : control(run), summary(run.summary_file) {}
};

// Prints a notice on the console unless the card super_quiet is set or this
// process does not print messages, and always writes it to the summary file
// once that is open.
void setup_notice(notice_target to, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The console half of setup_notice alone (lines that stay out of the summary file).
void console_notice(notice_target to, const char* format, ...) __attribute__((format(printf, 2, 3)));
