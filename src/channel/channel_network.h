// The records of the link/node channel network: what the channel input file,
// its break-point sections and the grid-stream file describe
// (channel_network), and the water the network holds (channel_state).
//
// Indexing follows the rest of the system: every array is used from index 1
// and index 0 carries no value. Per-link arrays hold links 0..link_extent;
// per-node arrays are [node][link] with nodes 0..node_extent and links
// 0..link_extent; section tables are [level][table]. The readers check every
// link, node, lake, cell and element number of a file against these extents
// before they store it, so no index taken from a file reaches an array
// unchecked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/alloc.h"

struct time_series;
struct elev_series;
struct pump;

// Bits of ltype.
inline constexpr int ltype_subsurface = 1;
inline constexpr int ltype_erodible = 2;
inline constexpr int ltype_trapezoid = 4;
inline constexpr int ltype_breakpoint = 8;
inline constexpr int ltype_compound = 16;  // trapezoid with a flood-plain slope above bankfull
inline constexpr int ltype_lake = 32;
inline constexpr int ltype_structure = 64;
inline constexpr int ltype_overtaken = 128;  // a trapezoid or break-point link taken over by a channel lake

// True for a link that the channel routing moves water along: a trapezoid or
// break-point link that no channel lake has taken over (lake and structure
// links carry neither section bit).
constexpr bool is_routed_link(int ltype) {
  if ((ltype & (ltype_trapezoid | ltype_breakpoint)) == 0) return false;
  return (ltype & (ltype_lake | ltype_structure | ltype_overtaken)) == 0;
}

// True for a link a channel lake can take over (a trapezoid, break-point or
// compound link); ltype_overtaken marks one it has.
constexpr bool lake_can_take_over(int ltype) {
  return (ltype & (ltype_trapezoid | ltype_breakpoint | ltype_compound)) != 0;
}

// Structure element kinds (struct_elem::type).
enum struct_kind {
  struct_none = 0,
  struct_weir = 1,
  struct_sag_weir = 2,
  struct_round_culvert = 3,
  struct_oval_culvert = 4,
  struct_rect_culvert = 5,
  struct_rating_curve = 6,
  struct_scheduled_release = 7,
  struct_rule_curve = 8,
};

// The elements of one structure link: first_elem..last_elem of struct_elem.
struct link_struct {
  int num_structs = 0;   // NUMSTRUCTS of the link
  int first_elem = 10000;
  int last_elem = 0;
};

// One structure element; lengths and elevations in m.
struct struct_elem_t {
  int type = struct_none;
  double length = 0.0;         // CREST_LENGTH or LENGTH
  double invert_up = 0.0;      // CREST_LOW_ELEV or UPINVERT
  double invert_down = 0.0;    // DOWNINVERT
  double slope = 0.0;          // SLOPE
  double coef_forward = 0.0;   // DISCHARGE_COEFF_FORWARD or INLET_DISCH_COEFF
  double coef_reverse = 0.0;   // DISCHARGE_COEFF_REVERSE or REV_FLOW_DISCH_COEFF
  double culvert_coef = 0.0;   // working value of the link flows
  double size_a = 0.0;         // STEEP_SLOPE, WIDTH, DIAMETER or A_VALUE
  double size_b = 0.0;         // SHALLOW_SLOPE, HEIGHT or B_VALUE
  double crest_low_loc = 0.0;  // CREST_LOW_LOC
  double rough_coeff = 0.0;    // ROUGH_COEFF
  const elev_series* rating_series = nullptr;  // RATING_CURVE and RULE_CURVE
  const time_series* release_series = nullptr; // SCHEDULED_RELEASE
};

// Depth tables of the break-point sections, [level][table]: level i holds the
// values at the water level i x ht_spc above the section's lowest point;
// level 0 is depth 0 and stays zero.
struct section_tables {
  int num_tables = 0;          // tables built, 1..num_tables
  int bp_table_capacity = 0;   // table extent
  int max_num_interp = 0;      // level extent (largest NUM_INTERP)
  int max_npairs = 0;          // largest NPAIRS
  array1d<int> numpairs;       // points of each table's section
  array1d<int> numhts;         // levels of each table
  array1d<double> ht_spc;      // level spacing, m
  array2d<double> xarea, xtw, xp, xk;  // area m2, top width m, wetted perimeter m, conveyance m3/s
  array2d<double> xi1, xdkda;          // mesh tables (mesh routing option only)
};

// Channel lakes 1..num_lakes, as the file gives them.
struct chan_lake_params {
  int num_lakes = 0;
  int max_numpts = 0;          // largest NUMPTS
  array1d<double> minwse, initwse, maxwse;  // m
  array1d<double> Mlake;       // lake-bed thickness, m (lake losses only)
  array1d<int> calc_loss;      // 1 for a lake with an MLAKE card
  array1d<int> numpts;         // cells in the search list
  array3d<int> lake_search;    // [lake][1 row, 2 column][k], k = 1..numpts, in flooding order
  array1d<int> lake2link;      // per link: the lake of a lake link
};

// The grid-stream tables: cell blocks 1..num_stream_cells in file order,
// pieces 1..gst_ncellsingrid of each.
struct grid_stream_tables {
  int num_stream_cells = 0;
  int max_cell_nodes = 0;
  array1d<int> gst_ncellsingrid;
  array2d<int> gst_link, gst_node, gst_gnum;
  array2d<double> gst_pct;         // share of the node's length inside the cell
  array2d<double> gst_sac_weight;  // zero here
  array2d<double> gst_Vlat;        // zero here
  // Built by the channel set-up: grid row and column of every piece's cell.
  array2d<int> gst_row, gst_col;
  // Stream-aquifer exchange (stream losses, groundwater or channel
  // constituents): the seepage rate of each piece, m2/s per metre of channel
  // (+ into the stream), and its volume booked by the routing, m3.
  array2d<double> gst_qriv, gst_qriv_vol;
  // Water passed from each piece's cell into its node since the last
  // constituent exchange, m3 (negative from the node to the cell); the
  // lateral exchange adds, the overland constituent sources clear it.
  array2d<double> gst_exchange_volume;
};

struct channel_network {
  std::string file_name;  // the channel input file, for messages

  // Dimensions and parameter cards.
  int num_links = 0;       // LINKS
  int max_link_nodes = 0;  // MAXNODES
  int link_extent = 0;     // num_links + 1
  int node_extent = 0;     // max_link_nodes + 1
  int link_node_size = 0;  // link_extent x node_extent
  double chan_alpha = 0.0, chan_beta = 0.0, chan_theta = 0.0;
  int max_upstream = 0;    // largest upstream count of any CONNECT card

  // Per link.
  array1d<int> ltype, ldex, ndep, dslink, nx1, nx, og_nx1, bplink;
  array2d<int> uslinks;    // [link][k], k = 1..ndep
  array1d<double> chan_dx, inv_mannings_n;

  // Per node [node][link]. bel holds the point elevations while reading and
  // the computational nodes' beds (midway between two points) afterwards.
  array2d<double> bel, bottom, bankfull_dep, sslope, sslope2, lnx, lny, max_eros;
  array2d<double> Krb, Mrb;  // river-bed conductivity and thickness (groundwater links or stream losses)
  array2d<int> table_num;    // break-point table of every node

  // Structures: link_structs per link, struct_elem 1..num_struct_elems.
  int num_struct_elems = 0;
  std::vector<link_struct> link_structs;
  std::vector<struct_elem_t> struct_elem;

  section_tables tables;
  int num_erode_bp_links = 0;
  // Points of every node of the erodible break-point links, [bplink][node][k].
  array3d<double> xbp_lnn, ybp_lnn;
  // Highest water surface of every node of those links during the event,
  // [bplink][node], m (kept after each channel step, read by the bed update).
  array2d<double> max_yp;

  chan_lake_params lakes;
  int chan_lakes_on = 0;
  int lake_loss_on = 0;  // an MLAKE card was seen

  // Point sources and pumps by node: [node][link]. Point sources hold nodes
  // 0..node_extent + 1.
  array2d<const time_series*> stream_pointsource;
  array2d<pump*> stream_pumps;
  std::vector<std::unique_ptr<pump>> pumps;  // owner of every pump of the network

  grid_stream_tables gst;

  // Saved network for the lake capture and release of the routing.
  array1d<int> og_ndep, og_dslink, og_lytpe;
  array2d<int> og_uslinks;
  int og_num_links = 0;

  channel_network();
  ~channel_network();
  channel_network(const channel_network&) = delete;
  channel_network& operator=(const channel_network&) = delete;

  // True when link lies in 1..num_links and node in 1..max_link_nodes.
  bool holds_link(int link) const { return link >= 1 && link <= num_links; }
  bool holds_node(int node) const { return node >= 1 && node <= max_link_nodes; }
};

// The water of the network.
struct channel_state {
  // Per node [node][link].
  array2d<double> yp;          // water-surface elevation, m
  array2d<double> qp;          // discharge from node k toward k + 1, m3/s
  array2d<double> area;        // flow area, m2
  array2d<double> chan_depth;  // m
  array2d<double> conv;        // conveyance, m3/s
  array2d<double> Fr, qp_vol, qp_vol_sed, pct_flooded;
  array2d<double> area_old;      // flow area at the start of the channel step, m2
  array2d<double> qlat;          // lateral inflow per unit length, m2/s (cleared by every channel step)
  array2d<double> qriv;          // stream-aquifer seepage per unit length, m2/s, + into the channel
  array2d<double> yp_max_flood;  // highest water surface of the run, m (card FLOOD_STREAM)
  array2d<int> con_vect;         // allocated, never filled
  array2d<int> status_node;      // 1 while a channel lake has captured the node
  // Set when a break-point depth leaves its table; cleared at every event start.
  int xsec_table_exceeded = 0;

  // Channel lakes 1..num_lakes.
  array1d<int> lake_cells;     // cells flooded
  array1d<double> lake_volume, prevlake_volume, lake_volume_last_chan;  // m3
  array1d<double> lake_elev;   // m
  array1d<double> lake_area;   // m2
  array1d<double> cumulative_lake_evap, lake_in_dv, lake_out_dv;
  array1d<int> lake_mask;         // per cell 1..N: the lake flooding it, 0 none
  array1d<int> new_flooded_grid;  // per cell, work array of the lakes
  // Lake-bed seepage (MLAKE), per cell 1..N: the rate x cell width, m2/s
  // (+ from the aquifer into the lake). Its volume since the last booking is
  // the aquifer's lake_source (groundwater_record).
  array1d<double> gw_lake_seep;
  // The lake beds' saturated conductivity per cell 1..N, m/s, when the soil
  // method keeps it in its layer table (the top layer's) rather than in a
  // conductivity map; empty otherwise (the soil's map is taken).
  array1d<double> lake_bed_ksat;
};
