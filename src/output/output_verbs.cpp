// Event end of the outputs: the event's block of the summary file, once the
// event balance is known.
#include "output/output_verbs.h"

#include <cstdio>

#include "output/event_summary.h"
#include "run/model_state.h"
#include "run/run_record.h"

namespace {

void output_end_event(model_state& ms) {
  write_event_summary(ms);
  if (!global_quiet && !ms.super_quiet) std::printf("finished event \n");
  if (ms.summary_file.stream) std::fflush(ms.summary_file.stream);
}

}  // namespace

const process_verbs output_verbs = {"outputs", nullptr, nullptr, nullptr, output_end_event, nullptr};
