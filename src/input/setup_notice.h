// Set-up notices: the lines a set-up step prints about what it reads.
#pragma once

struct model_state;

// Prints a notice on the console unless the card super_quiet is set or this
// process does not print messages, and always writes it to the summary file
// once that is open.
void setup_notice(const model_state& ms, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The console half of setup_notice alone (lines that stay out of the summary file).
void console_notice(const model_state& ms, const char* format, ...) __attribute__((format(printf, 2, 3)));
