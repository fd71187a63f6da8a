// Set-up and time-loop steps of sediment, contaminant and nutrient transport.
#pragma once

#include <string>
#include <vector>

struct constituents_view;
struct model_state;
struct project_cards;

void init_soil_constituents(const constituents_view& v);
// The carried state of the overland constituent steps: the depths of the
// last transport step and, with sediment-bound constituents, each cell's
// total mass.
void init_ov_contam_steps(const constituents_view& v);
// The notes, said once at set-up, on the contaminant cards a project gives
// that change nothing: the uniform overland values (no card gives a count of uniform
// contaminants, so the contaminant table alone sets them), the soil kinetics
// factor (stored only) and the overland point-source file (no reader: no
// point-source water or mass is added).
std::vector<std::string> inert_contaminant_card_notes(const project_cards& project);
void soil_contam_step(const constituents_view& v);
void sed_contam_step(const constituents_view& v);
void ov_contam_sources_step(const constituents_view& v);
void ov_contam_transport_step(const constituents_view& v);
void chan_sed_contam_step(const constituents_view& v);
void chan_contam_sources_step(const constituents_view& v);
void chan_contam_transport_step(const constituents_view& v);

// Services of transport for event control.

// Per-event constituent totals := 0 and the initial overland, land, soil,
// channel and lake masses of the event.
void start_constituent_event(const constituents_view& v);
// Settles the suspended overland sediment at an event's start and clears
// the event's sediment totals.
void settle_overland_sediment(model_state& ms);
// Final sediment volumes and constituent masses of the event.
void end_constituent_event(const constituents_view& v);
// The sediment-bound share of an event's end: the mass attached to the
// suspended fines, in the final totals and the event amounts.
void end_sed_contam_event(const constituents_view& v);

// Overland erosion, transport and deposition of one overland interval of dt
// seconds: adds each cell's eroded and deposited volume per size class to
// ov_sed_vol_eroded and ov_sed_vol_deposited (entry 0 the all-class total).
void erosion_sediment_step(model_state& ms, double dt);
