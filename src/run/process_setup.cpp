// The set-up walk: every process's steps of one phase, in table order.
#include "base/error_record.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "run/process_table.h"

bool setup_processes(model_state& ms, setup_phase phase) {
  for (const process_verbs* p : ms.processes)
    for (const setup_step& step : p->setup) {
      if (step.phase != phase) continue;
      step.run(ms);
      if (report_pending(error_record)) return false;
    }
  return true;
}
