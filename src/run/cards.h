// The card records: the values of the project file's cards, and the two
// records of the overland sediment process.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "run/file_handle.h"

struct general_cards {
  int units = 0;
  int rows = 0;
  int cols = 0;
  double gridsize = 0.0;
  int tot_time = 0;            // minutes
  double timestep = 0.0;       // seconds
  std::array<int, 3> start_date{};  // year, month, day
  std::array<int, 2> start_time{};  // hour, minute
  int outrow = 0;
  int outcol = 0;
  double latitude = 0.0;
  double longitude = 0.0;
  double gmt = 0.0;
  int gmt_given = 0;
  int qout_cfs = 0;
  int quiet = 0;
  double outslope = 0.0;
  double hyd_freq = 0.0;       // minutes
  int map_freq = 0;
  int map_type = 0;
  int project_not_opened = 0;  // the project file could not be opened
  int infil_method = 0;        // 1 to 4
  int chan_method = 0;         // 1 to 5
  std::array<int, 5> end_time{};  // year, month, day, hour, minute
  double st_time_step = 0.0;
  int gw_flux_table_given = 0;
};

struct precip_cards {
  int precip_source = 0;        // 0 uniform rain, 1 the precipitation event file
  int gauge_interpolation = 0;  // 0 inverse distance squared, 1 nearest gauge
  double rain_intensity = 0.0;  // mm/h
  int rain_duration = 0;        // minutes
  std::string precip_file;
};

// One member per value a card stores.
struct project_cards {
  file_handle spare_file;  // never opened; closed by the destructor
};

void init_general_cards(general_cards& g);
void init_project_cards(project_cards& p);
void free_project_cards(project_cards& p);

struct sediment_options {
  int erosion_on = 0;
  int erosion_method = 0;
  int adjust_channel_bed = 0;
  double water_temp = 0.0;
  double viscosity_term = 0.0;
  int num_sed_classes = 0;
  int net_sed_volume_on = 0;
  int vol_sed_susp_on = 0;
  int max_sed_flux_on = 0;
  // vol_sed_susp, max_sed_flux, net_sed_volume, outlet_sed_flux, outlet_sed_tss, out_tss_loc
  std::array<std::string, 6> output_names;
  std::array<file_handle, 6> output_files;
};

void init_sediment_options(sediment_options& s);
void close_sediment_files(sediment_options& s);

// The overland sediment record; exists only when soil erosion is on.
struct ov_sed {
  std::array<double, 7> step_totals{};
};

void init_ov_sed(ov_sed& s);
