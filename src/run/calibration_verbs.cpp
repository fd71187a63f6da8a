/*
 * Plugs a calibration trial into a simulation run and gives the searches their objective function.
 * Each wrapper builds a new view of the model state and hands it to one calibration step.
 */
#include "run/calibration_verbs.h"

#include "calibration/calibration_drivers.h"
#include "calibration/calibration_steps.h"
#include "run/calibration_view_of.h"
#include "run/run_simulation.h"

namespace {

void alloc_calib_output_row(model_state& ms) { alloc_calib_output(view_of_calibration(ms)); }
void start_event_row(model_state& ms) { calibration_start_event(view_of_calibration(ms)); }
void end_event_row(model_state& ms) { calibration_end_event(view_of_calibration(ms)); }

// The trial's record, sized by the events and the output locations.
const setup_step calibration_setup[] = {{setup_phase::exchange, alloc_calib_output_row}};

}  // namespace

// Entries are positional: the nulls are the two clock verbs and the two budget verbs, which
// calibration does not supply.
const process_verbs calibration_verbs = {"calibration", calibration_setup, nullptr, nullptr,
                                         start_event_row, end_event_row, nullptr, nullptr};

double calib_run_objective(const std::string& list_file, const std::string& project_file, const double* p,
                           obs_data* obs, int n) {
  return calib_trial(run_simulation, list_file, project_file, p, obs, n);
}
