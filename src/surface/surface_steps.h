// Set-up and time-loop steps of precipitation, overland flow and lakes.
#pragma once

struct model_state;

void init_precip_events(model_state& ms);
void init_ov_volume(model_state& ms);
// True when read_precip_event starts an event in this pass: no event is
// running, one is left, and its start has come (a RUX event run: its one
// event is not read yet).
bool precip_event_due(const model_state& ms);
void read_precip_event(model_state& ms);
void update_precip(model_state& ms);
void apply_precip(model_state& ms);
void ov_point_source_step(model_state& ms);
