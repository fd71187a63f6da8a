// Set-up and time-loop steps of sediment, contaminant and nutrient transport.
#pragma once

struct model_state;

void init_soil_constituents(model_state& ms);
// The carried state of the overland constituent steps: the depths of the
// last transport step and, with sediment-bound constituents, each cell's
// total mass.
void init_ov_contam_steps(model_state& ms);
// Says once at set-up which contaminant cards a project gives that change
// nothing: the uniform overland values (no card gives a count of uniform
// contaminants, so the contaminant table alone sets them), the soil kinetics
// factor (stored only) and the overland point-source file (no reader: no
// point-source water or mass is added).
void note_inert_contaminant_cards(model_state& ms);
void soil_contam_step(model_state& ms);
void sed_contam_step(model_state& ms);
void ov_contam_sources_step(model_state& ms);
void ov_contam_transport_step(model_state& ms);
void chan_sed_contam_step(model_state& ms);
// With sediment-bound constituents: the share of a stream cell's suspended
// fines that enters node `node` of `link` takes its attached mass from the
// cell's sediment-bound mass into the node's lateral attached mass. The
// channel sediment step calls it through its record's lateral_sed_contam.
void chan_lateral_sed_contam(model_state& ms, int cell, int link, int node, double share);
void chan_contam_sources_step(model_state& ms);
void chan_contam_transport_step(model_state& ms);

// Services of transport for event control.

// Per-event constituent totals := 0 and the initial overland, land, soil,
// channel and lake masses of the event.
void start_constituent_event(model_state& ms);
// Final sediment volumes and constituent masses of the event.
void end_constituent_event(model_state& ms);
// The sediment-bound share of an event's end: the mass attached to the
// suspended fines, in the final totals and the event amounts.
void end_sed_contam_event(model_state& ms);
