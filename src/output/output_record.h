// output_record: the map and location outputs: map kinds, output locations
// and the per-cell buffers of the map and exchange writers.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "output/output_parts.h"
#include "output/q5_record.h"
#include "base/alloc.h"

// The output location lists (hydrograph nhyd/hlink/hnode, groundwater flux,
// sediment, superlink junctions and nodes, soil-moisture cells) are the base.
struct output_record : output_locations {
  int grid_maps = 0, dataset_maps = 0, binary_maps = 0;  // map type 0, 1, 2
  int q5_output = 0;  // card q5_input or q5_fluxes
  std::unique_ptr<q5_data> q5_segments;  // with cards q5_input and q5_fluxes, from set-up
  // Per-cell buffers [0..N] of the map and exchange writers.
  array1d<double> exchange_map_buffer, map_depth;
  array1d<double> map_discharge;  // cards discharge, chan_discharge
  // The deepest water of each pond (overland lake) cell so far, m, for the
  // flood grid: the ponds hold their water as a level, not as cell depths.
  array1d<double> pond_max_depth;
  // Fills the cells' water depths [0..N] with the channel lakes' levels over
  // the cells they flood, for the depth maps: a slot the driver fills
  // (install_exchange_slots).
  std::function<void(array1d<double>& depths)> lake_depths;
  // The level channel lake `lake` stands at with the volume it holds now,
  // for the lake output (the level of the lake's last extent update lags
  // the routing's volume): a slot the driver fills (install_exchange_slots).
  std::function<double(int lake)> lake_level_now;
  int map_step_counter = 0;       // map times of the separate-grid mode so far; numbers their files
  // Contaminant map writers [contaminant][1 concentration, 2 mass]; entry 0
  // of a row is not used. Built by the contaminant map set-up.
  std::vector<std::array<map_writer, 3>> contam_map_writers;
  // The contaminants among the constituents (constituent type 1), counted by
  // the contaminant map set-up; 0 when it does not run.
  int contaminant_count = 0;
  // Contaminant channel writers [contaminant][1 concentration, 2 mass], built
  // by the contaminant channel set-up and stepped by the hydrograph step.
  std::vector<std::array<linknode_writer, 3>> contam_chan_writers;
  // The nutrient module's writers (card nutrients), built by their set-up.
  std::unique_ptr<vok_output_writers> vok_writers;
  // Hydrograph step: outlet lines written so far; the block numbers of the
  // link/node files (the sediment-flux file shares the depth file's) and of
  // the storm-sewer files. All start at 0 and only grow during the run.
  int hyd_line_count = 0;
  // Lines written to the constituent mass-rate file (card out_mass_location).
  int mass_rate_lines = 0;
  int linknode_depth_block = 0, linknode_discharge_block = 0, linknode_velocity_block = 0,
      linknode_stage_block = 0;
  int linknode_sed_flux_blocks = 0;  // the flux file's blocks, numbered in the depth file's sequence
  int pipe_flow_block = 0, pipe_head_block = 0, pipe_tile_block = 0;
  // The run's end: the hot starts it put in place (the name each was written
  // under, what it holds), for the summary's list, and, when the set was not
  // written whole, the sentence that says which earlier files are kept, for
  // the summary's warnings.
  std::vector<std::pair<std::string, std::string>> hot_starts_in_place;
  std::string hot_starts_kept;
  // What the set-up said of the run's cards that the summary's warnings
  // repeat (a card whose output no run writes), one sentence each.
  std::vector<std::string> setup_warnings;
};
