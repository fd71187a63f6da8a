// SIGINT and SIGTERM during a run: the handler only records the signal; the
// time loop looks at it after each pass, once the pass's writes are done, and
// ends the run in order (message, files closed, exit 128 + the signal).
#pragma once

// Installs the handlers of SIGINT and SIGTERM (once, at the program's start).
void install_interrupt_handlers();
// The signal that asked the run to stop, or 0.
int interrupt_signal();
// The exit status of a program stopped by that signal (130, 143), or 0.
int interrupt_exit_status();
