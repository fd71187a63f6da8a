// Segment fluxes for the downstream water-quality model (card q5_fluxes):
// at every hydrograph time, the mean flow since the previous report that
// crossed the edge of each segment of the segment map (overland faces
// between a segment cell and a cell outside every segment) or passed the
// channel link/node pairs assigned to it.
//
// Inputs: the segment map (q5_segment_map, an index map, 0 = no segment)
// and the pair file (q5_nodes_to_segs): a first line with the pair count,
// then one line "link node segment" per pair. Output (q5_segment_fluxes): a
// header "   jday   " and "%-8d  " per segment present in the map, then per
// report "%-8.3lf  " with the day counted from the first report (1.000) and
// "%-8.2lf  " per segment with its mean flow in m3/s.
#pragma once

#include <span>

#include "output/q5_record.h"

struct output_view;

// The face and channel discharges of one pass, all in m3/s.
struct q5_flows {
  std::span<const double> qx, qy;          // [0..N] toward the next-column and next-row cell
  std::span<const int> rightcon, belowcon;  // [0..N] those cells, 0 for none
  const array2d<double>* qp = nullptr;     // [node][link] channel discharge; null without channel routing
};

// Adds one pass to the sums (only while the output is open and the map has segments).
void accumulate_q5_segment_fluxes(q5_data& q, int num_cells, const q5_flows& flows);
// Writes one report line at `day` (day of year + hour / 24 + minute / 1440)
// and starts the sums again; nothing when no pass was added.
void write_q5_segment_fluxes(q5_data& q, double day);

// The hydrograph step's parts: every pass adds to the sums; every
// hydrograph time writes the line with the day value of the current date.
void q5_accumulate_step(const output_view& v);
void q5_report_step(const output_view& v);
