// Constituents in the channel network and the channel lakes: per-constituent
// rows over the flat node index e = link x node_extent + node, per-lake rows,
// the sediment-bound rows, the pending source masses that the channel
// constituent steps hand to the transport step, the run, event and step
// totals, the clocks of the source steps and the work rows of the routing.
// Masses in the rows are grams, totals kilograms, concentrations g/m3.
#pragma once

#include <array>
#include <vector>

#include "base/alloc.h"
#include "base/safe_array.h"

// A face of the routing between two routed nodes (flat indices), or a
// routed node and the outside (-1): the face's slot in the flux rows.
struct wq_face {
  std::size_t f;
  long up, down;
};

// The work rows of the channel routing of one constituent (flat node index;
// lakes 1..count), reused for every constituent.
struct wq_rows {
  std::vector<double> conc, mass, disp, source_rate;  // wq_conc, wq_mass, wq_disp, wq_source_rate
  std::vector<double> adv_flux, disp_flux;            // first pass, then the running average
  std::vector<double> adv_flux2, disp_flux2;          // newest pass
  std::vector<double> conc_iter, mass_iter;           // iterate of the sub-step
  std::vector<double> conc_start, mass_start;         // start of the sub-step
  std::vector<double> adv_flux_sum;                   // averaged advective mass summed over the sub-steps, g
  std::vector<double> area_adt;                       // flow area interpolated through the interval, m2
  std::vector<double> lake_conc, lake_mass, lake_source_rate;  // wq_lake_conc, wq_lake_mass, wq_lake_source_rate
  std::vector<double> lake_volume;                    // interpolated lake volume, m3
  // Mass carried from the channels into each lake and back in the call, g.
  std::vector<double> lake_in, lake_out;
  // First-order decay: the rate of every node and lake (1/s, 0 for none)
  // and the mass it took in the call (g); the sub-step's take of the newest
  // corrector pass in decay_step.
  std::vector<double> decay_rate, decay_taken, decay_step;
  std::vector<double> lake_decay_rate, lake_decay_taken;
  // The part of each node's and lake's net sink (g) that the call could not
  // take because the store held less when it came due (what the node or lake
  // sent away first); the sub-step's part of the newest pass in
  // sink_short_step. The caller books the sinks down by it.
  std::vector<double> sink_short, sink_short_step, lake_sink_short;
  // The weight of the newest pass in each face's averaged advective mass:
  // 1/2, or less for a node whose sub-step passes more than its water.
  std::vector<double> newest_weight;
  std::vector<double> adv_flux_raw;  // the newest pass before it is limited to what nodes hold
  // The routing's faces and, per node, the faces it sends or takes by:
  // the network's, gathered at the first call of the run.
  std::vector<wq_face> faces;
  std::vector<std::vector<int>> node_faces;
  int substeps = 0;    // sub-steps of the last call
  int iterations = 0;  // corrector passes of the last call
  // The last call stopped on concentrations that are not numbers.
  bool failed = false;
};

// Run and event totals of one constituent (kg), one slot per booked amount.
enum chan_total : int {
  ct_init, ct_final, ct_ov, ct_point, ct_gw, ct_out, ct_decay, ct_vok_gain, ct_vok_loss, ct_sed_exchange,
  ct_sed_lateral, ct_sed_out,
  lt_init, lt_final, lt_ov, lt_chan_in, lt_out, lt_exchange, lt_point, lt_gw, lt_precip, lt_decay,
  lt_chan_in_term, lt_chan_out_term, lt_sed_ov, lt_sed_chan, lt_sed_source, lt_sed_settled,
  chan_total_count
};

// The pending amounts of one constituent that the transport step takes
// (g) and books; cleared after every constituent's step.
enum chan_step_amount : int {
  sa_point, sa_out, sa_ov, sa_gw, sa_decay, sa_vok, sa_vok_gain, sa_vok_loss, sa_sed_exchange,
  sa_lake_precip, sa_lake_gw, sa_lake_decay, sa_lake_vok, sa_lake_ov, sa_lake_exchange, sa_lake_point,
  sa_lake_chan_in, sa_lake_out, sa_lake_sed,
  chan_step_amount_count
};

struct chan_contam_record {
  int chan_contam_ready = 0;  // the arrays below exist for this run's network
  int chan_flat_size = 0;     // flat node entries: node_extent x link_extent
  int chan_lake_count = 0;    // lakes the lake rows hold
  int chan_fine_count = 0;    // fine sediment classes of the sediment-bound rows

  // Per constituent (rows 1..count) and flat node.
  safe_array_2d<double> chan_conc{"chan_conc"};
  safe_array_2d<double> chan_node_mass{"chan_node_mass"};
  safe_array_2d<double> chan_node_disp{"chan_node_disp"};
  array2d<double> chan_vok_source;       // VOK kinetics, g pending
  array2d<double> chan_point_mass_flux;  // point sources, g pending
  array2d<double> chan_qlat_mass;        // overland gain (+) or loss (-), g pending
  array2d<double> chan_mass;             // decay, g pending
  array2d<double> chan_gw_mass;          // groundwater exchange, g pending (+ into the channel)
  array2d<double> node_decay_coef;       // first-order decay, 1/s (card chan_decay_coef per day)
  array2d<double> dissolved_chan_flux;   // dissolved mass rate past the node's downstream face, g/s
  array2d<double> qriv_mass;             // stream-aquifer mass (stream losses or lake losses)
  std::vector<double> chan_outlet_pending_mass;  // per constituent, g pending at the outlet node

  // Per constituent and lake.
  array2d<double> lake_conc, lake_mass, lake_vok_source, lake_decay_coef;
  array2d<double> lake_chan_inflow_mass, lake_ov_inflow_mass, lake_point_mass, lake_decay_mass;
  array2d<double> lake_precip_mass, lake_gw_mass, lake_chan_outflow_mass, lake_chan_exchange_mass;

  // Sediment-bound (card sediment_contam): per constituent and flat node,
  // then per class as well; per lake.
  std::vector<double> chan_soil_water_partition;  // per constituent, L/kg
  array2d<double> chan_tot_node_mass, chan_node_fraction_dissolved, chan_node_sed_source_mass, attached_chan_flux;
  array3d<double> chan_qlat_sed_mass, chan_sed_contam_node_conc, chan_sed_fract_attached;  // [c][e][class]
  array2d<double> ov_lake_sed_source, chan_lake_sed_source, lake_tot_mass, lake_settled_sed_mass;
  array2d<double> lake_sed_contam_source, lake_fraction_dissolved;
  array3d<double> lake_sed_contam_conc, lake_sed_fract_attached;  // [c][lake][class], [c][lake][slot]
  std::vector<double> sed_contam_flux, sed_contam_lat;            // per flat node, g in the step

  // Totals: [constituent][chan_total] for the run and for the event, and the
  // step's pending amounts [constituent][chan_step_amount].
  std::vector<std::vector<double>> chan_totals, event_chan_totals, chan_step;

  // Intervals the channel source steps kept (s); their clocks are the
  // chan_contam_clocks of the constituents record.
  double chan_decay_interval = 0.0, chan_vok_interval = 0.0, chan_outlet_interval = 0.0, chan_gw_interval = 0.0;
  double chan_outlet_volume = 0.0;       // water out of the outlet node since the last outlet booking, m3
  std::vector<double> lake_rain_volume;  // per lake: rain on the lake since the last booking, m3
  // Per cell 1..N (lake losses only): lake-bed seepage since the last
  // booking, m3, + from the aquifer into the lake; the channel routing adds
  // to it, the groundwater source step books and clears it.
  std::vector<double> lake_cell_gw_volume;

  wq_rows wq;
  // What each node's and lake's terms took in a transport step (g, by
  // chan_step_amount), reused from step to step.
  std::vector<std::array<double, chan_step_amount_count>> node_taken, lake_taken;
};
