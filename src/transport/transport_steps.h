// Set-up and time-loop steps of sediment, contaminant and nutrient transport.
#pragma once

#include <string>
#include <vector>

struct constituents_view;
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
// Final sediment volumes and constituent masses of the event.
void end_constituent_event(const constituents_view& v);
// The sediment-bound share of an event's end: the mass attached to the
// suspended fines, in the final totals and the event amounts.
void end_sed_contam_event(const constituents_view& v);
// A run continued from hot starts: the sediment-bound step starts from the
// overland suspension carried in, and from the contaminant sorbed to it,
// booked among the initial masses.
void take_carried_sorbed(const constituents_view& v);
