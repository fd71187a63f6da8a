// The constituent clocks as the process verbs set them (base/process_verbs.h).
#pragma once

#include "base/process_verbs.h"

struct constituents_view;

// At the end of set-up every constituent clock starts never due; those that
// run start as copies of the overland, soil and channel clocks, so they
// follow those processes' clock set-up.
void constituents_clock_setup(const constituents_view& v, const clock_setup_context& c);
// At an event's start the running constituent clocks fall back in step with
// the overland, infiltration and channel clocks.
void constituents_event_clocks(const constituents_view& v, const event_clock_context& c);
