// Exchange of water between the aquifer and the streams and channel lakes:
// the seepage through the river bed of every stream node and through the lake
// bed of every channel-lake cell.
//
// Signs: qriv, the piece rates and the lake seepage are positive from the
// aquifer into the stream or lake. Without a water table (card water_table)
// streams and lakes only lose water downward.
#pragma once

struct channel_network;
struct channel_record;
struct channel_state;
struct groundwater_record;
struct overland_record;
struct project_cards;
struct soil_record;

// Per-cell arrays the exchange reads, cells 1..num_cells; null when absent.
struct seepage_cells {
  int num_cells = 0;
  const double* ground = nullptr;       // surface elevation, m
  const double* elevgw = nullptr;       // water-table elevation, m
  const double* bottom_elev = nullptr;  // aquifer bottom, m (none: the aquifer is thick enough)
  const int* gwbound = nullptr;         // groundwater cell type (4 stream cells, 7 lake cells)
  const double* ksat = nullptr;         // saturated conductivity, m/s (lake beds)
};

struct seepage_switches {
  bool stream_loss = false;    // river-bed seepage (forced on with the groundwater model)
  bool lake_loss = false;      // an MLAKE card was given
  bool chan_lakes = false;     // the network has channel lakes
  bool water_table = false;    // card water_table: the exchange follows the head
  bool gw_simulation = false;  // the groundwater model runs
  double grid_size = 0.0;      // m
};

// Results of calc_qriv.
inline constexpr int seepage_none = 0;     // no exchange possible, or none found
inline constexpr int seepage_gaining = 1;  // a node gained water from the aquifer
inline constexpr int seepage_losing = 2;   // a node with water lost some, none gained

// Fills net.gst.gst_qriv (per piece, m2/s per metre of channel), st.qriv
// (per node, the share-weighted sum of its pieces) and st.gw_lake_seep (per
// cell, rate x cell width, m2/s). A break-point table number outside the
// tables is reported (`own_message_code`) and gives seepage_none with the remaining
// pieces not computed.
int calc_qriv(channel_network& net, channel_state& st, const seepage_cells& cells, const seepage_switches& sw);
// The run's records the exchange reads besides the channel's.
struct seepage_sources {
  const overland_record& overland;        // the ground elevation
  const groundwater_record& groundwater;  // the water table, aquifer bottom, cell types and switches
  const soil_record& soil;                // the saturated conductivity (lake beds)
  int num_cells = 0;
  double grid_size = 0.0;  // m
  // The project's cards, so a river-bed value a link takes from the project
  // file is refused naming its card line; none in a bare test.
  const project_cards* project = nullptr;
};
// The same with the run's arrays and switches.
int calc_qriv(channel_record& channel, const seepage_sources& run);

// Wetted width of the river bed of node `node` of `link` at depth d (m): the
// section's perimeter rule by its type bit. Sets table_ok false (and gives 0)
// when the node's break-point table lies outside the tables.
double seepage_width(const channel_network& net, int link, int node, double d, bool& table_ok);

// Set-up of the exchange after the grid-stream tables: its arrays and the
// checks of its inputs (a river-bed or lake-bed thickness that is not above
// 0, a negative bed conductivity, lake-bed seepage without the cells'
// conductivity). A refusal names the channel input file and the value
// (`own_message_code`, reported); false then. The aquifer's record gets the
// lake cells' exchange array (lake_source) when the groundwater set-up has
// not sized it; channel_constituents: the constituents travel in the streams.
bool init_stream_aquifer(channel_record& channel, groundwater_record& groundwater, const seepage_sources& run,
                         bool channel_constituents);
