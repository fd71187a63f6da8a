#include "calibration/calibration_drivers.h"

#include "run/run_record.h"

// Not built yet.
int run_monte_carlo(run_record_t& record, int runs, const std::string& input_file) { return 0; }

montecarlo::montecarlo(int runs, const std::string& input_file, run_record_t& record)
    : runs_(runs), input_file_(input_file), record_(record) {}

// Not built yet.
bool montecarlo::run_mc_trials() { return false; }

// Not built yet.
void montecarlo::report_mc_best() {}
