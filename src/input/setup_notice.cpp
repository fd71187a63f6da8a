#include "input/setup_notice.h"

#include <cstdarg>
#include <cstdio>

#include "run/model_state.h"
#include "run/run_record.h"

namespace {

bool console_allowed(const model_state& ms) { return !ms.super_quiet && run_record.msg_process == 0; }

}  // namespace

void setup_notice(const model_state& ms, const char* format, ...) {
  va_list args;
  if (console_allowed(ms)) {
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
  }
  if (std::FILE* summary = ms.summary_file.stream) {
    va_start(args, format);
    std::vfprintf(summary, format, args);
    va_end(args);
  }
}

void console_notice(const model_state& ms, const char* format, ...) {
  if (!console_allowed(ms)) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}
