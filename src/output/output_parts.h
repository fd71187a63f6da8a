// The data the output record holds: the location lists, the state of the
// map and link/node writers, and the nutrient writers. Data only: the
// readers and writers that work on them are declared in location_lists.h,
// grid_writers.h, map_writer.h, linknode_files.h and nutrient_outputs.h.
#pragma once

#include <array>
#include <span>
#include <string>

#include "base/alloc.h"
#include "base/file_handle.h"
#include "base/safe_array.h"

// The output locations: channel nodes, superlink junctions and nodes, and
// grid cells whose values the location outputs write.
struct output_locations {
  int nhyd = 0;  // hydrograph locations
  array1d<int> hlink, hnode;
  int ngwflux = 0;  // groundwater flux locations
  array1d<int> glink, gnode;
  int nsedloc = 0;  // sediment locations
  array1d<int> slink, snode;
  int nsjunc = 0;  // superlink junctions
  array1d<int> sjunc;
  int nslnode = 0;  // superlink nodes
  array1d<int> sl_link, sl_node;
  int ntheta = 0;  // soil-moisture cells
  array1d<int> cell_loc, cell_num;
  array2d<int> theta_nodes;  // Richards runs: [location][1..cell_num] column node indexes
};

// The grid a writer lays the values on: the cell-number mask over
// [0..rows+1][0..cols+1] (non-zero inside the watershed) and the header.
struct grid_geometry {
  const array2d<int>* mask = nullptr;
  double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
  int rows = 0, cols = 0;
};

// One further gridded output (a contaminant or nutrient map) carried
// through set-up, the map times and release.
enum map_format : int { map_format_grids = 1, map_format_ascii = 2, map_format_binary = 3 };

struct map_writer {
  file_handle dataset;       // the data set, open from open_map_writer to close_map_writer
  std::string folder;        // folder of the grid files; with file_part, the data-set file
  int format = map_format_ascii;
  std::string file_part;     // e.g. ".conc"
  std::string extension;     // ".asc"
  std::string dataset_name;
  int counter = 1;           // number of the next grid file
  const array1d<double>* values = nullptr;  // cells 1..N; not owned
  std::span<const double> row_values;       // or entries 0..N of a constituent row; not owned
  grid_geometry grid;        // not owned
  double cell_size = 0.0;
  double scale = 1.0;        // kept for the owner; the values are written as they stand

  map_writer() = default;
  ~map_writer();
  map_writer(map_writer&&) noexcept = default;
  map_writer& operator=(map_writer&&) noexcept = default;
};

// One further link/node output.
struct linknode_writer {
  int block = 0;
  int source_kind = -1;                   // -1 none, 1 flat array, 2 [node][link] array
  // element link x node_stride + node; holds (links + 1) x node_stride elements
  const double* flat_source = nullptr;
  const array2d<double>* rows_source = nullptr;
  file_handle file;
  std::string name;                       // the file's name as its set-up gave it
  int kind = 0;
  int links = 0, node_stride = 0;
  int time_step = 0;                      // the interval its header states, minutes
  const int* nx1 = nullptr;
  const int* og_nx1 = nullptr;
  const int* ltype = nullptr;
  const int* lake2link = nullptr;
  const double* lake_source = nullptr;
  int lake_count = 0;
  double factor = 1.0;
  array2d<double> node_table;              // [0..node_stride - 1][0..links]
  safe_array<double> lake_values{"lake values"};
};

// The writers, built at set-up and released with the run. Column 1 of a
// species row is its mass, column 2 its concentration; column 0 is unused.
struct vok_output_writers {
  std::array<std::array<map_writer, 3>, 9> maps;
  map_writer total_n_map, total_p_map;
  std::array<std::array<linknode_writer, 3>, 9> chan;
  linknode_writer total_n, total_kn, total_p;
  // The channel totals [node][link] as the link/node writers read them.
  array2d<double> total_n_table, total_kn_table, total_p_table;
  bool ov_on[9] = {}, st_on[9] = {};
};
