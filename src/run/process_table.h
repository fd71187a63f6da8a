// The driver's process table and its walk of the set-up phases
// (run/process_table.cpp, run/process_setup.cpp); the verbs' types are the
// ground floor's (base/process_verbs.h).
#pragma once

#include <span>

#include "base/process_verbs.h"

struct model_state;

// The processes in the order their verbs run. A process that must see what
// another left stands after it: the overland surface after the channel
// (channel lakes take cells at the event end), after the precipitation (the
// first rain) and after the overland lakes (their levels count in the surface
// water), the constituent clocks after the overland, soil and channel clocks,
// the event balance after every store, the summary after the balance and the
// calibration output after the summary. The driver defines the table and
// hands it to every model_state as `processes`, so the steps below the
// process folders walk it without naming them.
std::span<const process_verbs* const> process_table();

// Runs every process's set-up steps of one phase, in table order. After each
// step a pending code is reported; false when the run must stop (the steps
// after it do not run).
bool setup_processes(model_state& ms, setup_phase phase);
