/*
 * Formats printf-style notices for the console, which two switches can silence, and for the
 * summary file, which is written whenever its stream is open.
 */
#include "input/setup_notice.h"

#include <cstdarg>
#include <cstdio>

#include "base/file_handle.h"
#include "base/run_control.h"
#include "base/run_record.h"

namespace {

bool console_allowed(const notice_target& to) { return !to.control.super_quiet && run_record.msg_process == 0; }

}  // namespace

void setup_notice(notice_target to, const char* format, ...) {
  va_list args;
  if (console_allowed(to)) {
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
  }
  if (std::FILE* summary = to.summary.stream) {
    // Started afresh because vprintf may have consumed the list; reusing it would be undefined.
    va_start(args, format);
    std::vfprintf(summary, format, args);
    va_end(args);
  }
}

void console_notice(notice_target to, const char* format, ...) {
  if (!console_allowed(to)) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}
