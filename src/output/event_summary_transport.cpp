// The event summary's constituent and sediment sections. Their event
// amounts (soil, overland, channel and lake masses, sediment volumes) are
// kept by the transport processes; the sections are written here once those
// processes keep them, and write nothing until then.
#include <cstdio>

#include "output/event_summary_parts.h"
#include "run/model_state.h"

void write_constituent_sections(std::FILE* f, model_state& ms) {}

void write_sediment_sections(std::FILE* f, const model_state& ms) {}
