/*
 * Fixes the order in which the processes' verbs run, as one constant array of pointers handed out
 * as a span.
 */
#include "base/process_verbs.h"

#include "run/calibration_verbs.h"
#include "run/channel_verbs.h"
#include "run/constituents_verbs.h"
#include "run/event_verbs.h"
#include "run/output_verbs.h"
#include "run/sediment_verbs.h"
#include "run/rainfall_verbs.h"
#include "run/overland_verbs.h"
#include "run/sewer_verbs.h"
#include "run/subsurface_verbs.h"
#include "run/process_table.h"

namespace {

// Row order decides within a phase: in the surface phase read_olake_map runs before
// read_retention, because olake_verbs stands before overland_verbs.
const process_verbs* const process_rows[] = {
    &channel_verbs,     &precip_verbs, &olake_verbs,    &overland_verbs,     &soil_verbs,
    &groundwater_verbs, &sewer_verbs,  &event_verbs,    &sediment_verbs, &constituents_verbs,
    &output_verbs,      &calibration_verbs,
};

}  // namespace

// The span owns nothing; it stays valid because process_rows has static storage.
std::span<const process_verbs* const> process_table() { return process_rows; }
