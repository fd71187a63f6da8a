/*
 * Gathers the files a run writes from its cards, its writers and its file handles, and prints them
 * one per line. A collector takes the candidates in turn and keeps those that were written and
 * have a name, so the order of the calls is the order of the list. Nothing is stored between
 * calls: the list is built anew from the view, and what it holds depends on which writers are open
 * and which hot starts are in place at that moment.
 */
#include "output/summary_file_list.h"

#include <algorithm>

#include "output/linknode_files.h"
#include "output/map_datasets.h"
#include "output/map_writer.h"
#include "output/summary_view.h"

namespace {

using P = project_cards;

// Holds the view by reference, so the view must outlive it. Duplicates are not looked for: a file
// added twice is listed twice.
class output_list {
 public:
  explicit output_list(const summary_view& v) : v_(v) {}

  // A file by the name its card gives (a batch or calibration run puts its
  // number in front, as the README says).
  void add(bool written, const std::string& name, const std::string& holds, output_times when) {
    if (written && !name.empty()) files.push_back({name, holds, when});
  }

  // The map quantities: a data set per quantity, or a grid file per map time.
  void add_maps() {
    const int map_type = v_.general.map_type;
    const bool grids = map_type == 0;
    const char* form = map_type == 2 ? " (binary data set)" : grids ? " (a grid per map time)" : " (data set)";
    for (int k = 0; k < map_quantity_count; ++k) {
      const map_quantity q = static_cast<map_quantity>(k);
      // The flood grid is left out here because it is added with the end-of-run files; without
      // this test it could appear twice, once with a map interval.
      if (q == map_q_flood_grid || !map_requested(v_, q)) continue;
      const std::string& card = map_card_value(v_, q);
      const std::string name = grids ? grid_map_files(card, q) : card;
      add(true, name, std::string(map_row(q).holds) + form, output_times::map);
    }
  }

  // A contaminant or nutrient map writer: its data set, or its grid files.
  void add(const map_writer& w) {
    if (w.dataset_name.empty()) return;
    std::string name = w.folder + w.file_part;
    if (w.format == map_format_grids) {
      name = map_grid_file_name(w.folder, w.dataset_name + w.file_part, 0, w.extension);
      // The name is made for number 0, and the four characters before the extension become the
      // placeholder: in a 20-character name with a 4-character extension, characters 12 to 15,
      // counted from 0. The name must be at least as long as the extension plus four, or the
      // position wraps around and replace throws.
      name.replace(name.size() - w.extension.size() - 4, 4, "NNNN");
    } else if (!w.dataset.is_open()) {
      // A data set counts only while its handle is open, so the list has to be taken before the
      // writers are closed; for grid files the name alone decides.
      return;
    }
    add(true, name, w.dataset_name + " map", output_times::map);
  }
  // A contaminant or nutrient link/node writer.
  void add(const linknode_writer& w, output_times when) {
    add(w.file.is_open(), w.name, std::string(linknode_kind_name(w.kind)) + " of every channel node (link/node)",
        when);
  }

  std::vector<listed_output> files;

 private:
  const summary_view& v_;
};

std::string interval_text(int steps, double time_step) {
  char text[96];
  // The time step is in seconds: 360 steps of 10 s give "every 60 minutes (360 time steps)".
  std::snprintf(text, sizeof text, "every %g minutes (%d time steps)", steps * time_step / 60.0, steps);
  return text;
}

}  // namespace

std::vector<listed_output> listed_outputs(const summary_view& v) {
  const project_cards& p = v.project;
  const auto hyd = output_times::hydrograph;
  const auto end = output_times::run_end;
  // These switches are tested along with the cards, so that a file of a process that is switched
  // off is left out even when its card is given.
  const bool chan = v.channel.chan_explicit != 0;
  const bool sewer = p.storm_sewer_on != 0;
  const bool erosion = v.sediment.sed_options.erosion_on != 0;
  output_list l(v);

  l.add(true, p.outlet_hydro, "discharge at the catchment outlet", hyd);
  l.add(p.sig_outlet_hydro_on, p.sig_outlet_hydro, "discharge at the catchment outlet, six decimals", hyd);
  l.add(p.in_hyd_location_on, p.out_hyd_location, "channel discharge at the listed nodes", hyd);
  l.add(p.out_dep_location_on, p.out_dep_location, "channel depth at the listed nodes", hyd);
  l.add(p.out_con_location_on, p.out_con_location, "constituent concentrations at the listed nodes", hyd);
  l.add(p.out_mass_location_on, p.out_mass_location, "constituent mass rates at the listed nodes", hyd);
  l.add(p.in_gwflux_location_on, p.out_gwflux_location, "stream-aquifer exchange at the listed nodes", hyd);
  l.add(p.in_theta_location_on, p.out_theta_location, "soil water content at the listed cells", hyd);
  // The cards alone decide for these two, not the sewer switch: without a network the location
  // files still carry the time.
  l.add(p.superlink_junc_flow_on, p.superlink_junc_flow, "storm-sewer flow at the listed superjunctions", hyd);
  l.add(p.superlink_node_flow_on, p.superlink_node_flow, "storm-sewer flow at the listed superlink nodes", hyd);
  // Judged by the open handle, not by a card switch, so it drops out of the list once the handle
  // is closed.
  l.add(v.files.gw_well_level_file.is_open(), p.gw_well_level, "water-table elevation at the well cells", hyd);
  l.add(p.lake_output_on && v.channel.lakes.num_lakes > 0, p.lake_output, "channel-lake levels and volumes", hyd);
  l.add(chan && p.chan_depth_on, p.chan_depth, "channel depth of every node (link/node)", hyd);
  l.add(chan && p.chan_discharge_on, p.chan_discharge, "channel discharge of every node (link/node)", hyd);
  l.add(chan && p.chan_stage_on, p.chan_stage, "channel water-surface elevation of every node (link/node)", hyd);
  l.add(chan && p.chan_velocity_on, p.chan_velocity, "channel velocity of every node (link/node)", hyd);
  l.add(chan && p.chan_sed_flux_on, p.chan_sed_flux, "channel sediment discharge of every node (link/node)", hyd);
  l.add(sewer && p.pipe_flow_on, p.pipe_flow, "pipe discharge of every superlink (link/node)", hyd);
  l.add(sewer && p.pipe_head_on, p.pipe_head, "node head of every superlink (link/node)", hyd);
  l.add(sewer && p.pipe_tile_on, p.pipe_tile, "tile inflow of every superlink (link/node)", hyd);
  l.add(erosion, p.outlet_sed_flux, "sediment discharge at the catchment outlet", hyd);
  l.add(erosion && p.outlet_sed_tss_on, p.outlet_sed_tss,
        "suspended-sediment concentration at the catchment outlet", hyd);
  l.add(p.in_sed_loc_on && v.sediment.chan_sediment, p.out_sed_loc, "sediment discharge at the listed nodes", hyd);
  l.add(erosion && p.out_tss_loc_on, p.out_tss_loc, "suspended-sediment concentration at the listed nodes", hyd);
  l.add(p.q5_input_on && v.general.map_type != 4, p.q5_input, "day and outlet discharge for Q5", hyd);

  l.add_maps();
  const output_record& o = v.output;
  // Contaminants count from 1, so an outer size of 0 or 1 lists nothing; of each contaminant,
  // elements 1 and 2 are taken.
  for (std::size_t c = 1; c < o.contam_map_writers.size(); ++c)
    for (int k = 1; k <= 2; ++k) l.add(o.contam_map_writers[c][static_cast<std::size_t>(k)]);
  for (std::size_t c = 1; c < o.contam_chan_writers.size(); ++c)
    for (int k = 1; k <= 2; ++k) l.add(o.contam_chan_writers[c][static_cast<std::size_t>(k)], hyd);
  if (o.vok_writers) {
    const vok_output_writers& n = *o.vok_writers;
    for (std::size_t s = 0; s < n.maps.size(); ++s)
      for (int k = 1; k <= 2; ++k) l.add(n.maps[s][static_cast<std::size_t>(k)]);
    l.add(n.total_n_map);
    l.add(n.total_p_map);
    // These node files are listed with the map interval, unlike the contaminants' node files
    // above, which take the hydrograph interval.
    for (std::size_t s = 0; s < n.chan.size(); ++s)
      for (int k = 1; k <= 2; ++k) l.add(n.chan[s][static_cast<std::size_t>(k)], output_times::map);
    // Pointers, because a braced list of the writers themselves would have to copy them.
    for (const linknode_writer* w : {&n.total_n, &n.total_kn, &n.total_p}) l.add(*w, output_times::map);
  }

  l.add(p.flood_grid_on, map_card_value(v, map_q_flood_grid), map_row(map_q_flood_grid).holds, end);
  l.add(p.flood_stream_on, p.flood_stream, "highest water-surface elevation of every channel node (link/node)", end);
  // The hot starts: those the run's end put in place (none before it).
  for (const auto& [name, holds] : v.output.hot_starts_in_place) l.add(true, name, holds, end);
  l.add(p.kep_hydro_on, p.kep_hydro, "outlet and location hydrographs for KEP", end);
  return l.files;
}

namespace {

void write_listed(std::FILE* f, const summary_view& v, const listed_output& o) {
  std::string when = "at the end of the run";
  if (o.written == output_times::hydrograph) when = interval_text(v.clock.hyd_steps, v.clock.time_step);
  if (o.written == output_times::map) when = interval_text(v.clock.map_steps, v.clock.time_step);
  std::fprintf(f, "     %s: %s, %s.\n", o.file.c_str(), o.holds.c_str(), when.c_str());
}

}  // namespace

void write_output_file_list(std::FILE* f, const summary_view& v) {
  std::fprintf(f, "\n THE FOLLOWING OUTPUT FILES WERE WRITTEN:\n");
  for (const listed_output& o : listed_outputs(v)) write_listed(f, v, o);
}

void write_hot_start_list(std::FILE* f, const summary_view& v) {
  // A null file or an empty list prints nothing, not even the heading; the full list above has no
  // such test and needs an open file.
  if (f == nullptr || v.output.hot_starts_in_place.empty()) return;
  std::fprintf(f, "\n THE FOLLOWING HOT STARTS WERE WRITTEN:\n");
  for (const auto& [name, holds] : v.output.hot_starts_in_place)
    write_listed(f, v, {name, holds, output_times::run_end});
}
