// The event summary's sub-balances of the Richards columns and the aquifer,
// its warnings and its lists of inputs, processes and outputs.
#include <cmath>
#include <cstdio>

#include "output/event_summary_parts.h"
#include "output/summary_file_list.h"
#include "output/summary_view.h"

// Prints the soil column and aquifer balances of an event, followed by its warnings and its lists
// of inputs, processes and outputs. The two balance writers return at once when their process was
// not simulated, while the warnings and lists are written for every event. The warnings compute no
// balances: they judge errors already held in the view, so the sections that settle those errors
// must come first. write_event_warnings owns the count of warnings and lends it by reference to
// constituent_warnings, and a count still at zero at the end prints "No Warnings."
void write_richards_section(std::FILE* f, const summary_view& v) {
  if (v.soil.infil->type != infil_type::richards) return;
  std::fprintf(f, "\n \n Richard's EQ. Computations \n \n");
  std::fprintf(f, "volume lost due to dir. evap (cu. m):  %9.1lf\n", v.soil.vol_direct_evap);
  std::fprintf(f, "net vol infiltrated to soil (cu. m.):  %9.1lf\n", v.soil.rich_net_infil);
  std::fprintf(f, "vol groundwater recharge (cu. m):      %9.1lf\n", v.soil.event_recharge_vol);
  std::fprintf(f, "Initial volume in soils (cu. m.):      %9.1lf\n", v.soil.rich_init_soil_vol);
  std::fprintf(f, "Final volume in soils (cu. m.):        %9.1lf\n", v.soil.rich_final_soil_vol);
  // This error is already in percent and is printed unchanged, unlike the event's mass_con_error,
  // which is a fraction and is multiplied by 100.
  std::fprintf(f, "Richard equation mass balance error         %5.4lf percent\n", v.soil.rich_mb_error);
  std::fprintf(f, "Number of cells at start of event   %12d\n", v.soil.rich_cells_start);
  std::fprintf(f, "Number of cells at end of event     %12d\n", v.soil.rich_cells_end);
  // Tells the reader that evaporation is already taken off the net infiltration above, so the
  // evaporation line must not be subtracted from it again.
  std::fprintf(f, "net volume of infiltration is infiltration minus evaporation\n");
}

// Prints the aquifer's exchanges with the surface, the soil, the channels, the lakes, the drains
// and the grid boundaries. Lines for a part that is switched off are left out, so a missing line
// means not simulated, whereas 0.0 means simulated with no flow.
void write_groundwater_section(std::FILE* f, const summary_view& v) {
  if (!v.groundwater.gw_simulation) return;
  // The label is an argument here and not a format, so it must not carry a conversion of its own;
  // the width and the line break are added for it. The parameter v hides the view.
  const auto line = [f](const char* label, double v) { std::fprintf(f, "%s%9.1lf\n", label, v); };
  std::fprintf(f, "\n \n GROUNDWATER CALCULATION SUMMARIES FOR EVENT \n \n");
  line("volume of water directly to surface from groundwater (cu. m): ", v.soil.vol_exfiltrated);
  line("beginning vol of water exfiltrated this event (cu. m):        ", v.soil.exfil_at_event_start);
  line("total vol of water exfiltrated this run (cu. m):              ", v.soil.exfil_total);
  line("vol from gw to unsat this event, w/o recharge (cu. m):        ", v.groundwater.vol_gw_to_unsat);
  line("vol groundwater recharge (cu. m):                             ", v.soil.event_recharge_vol);
  if (v.soil.infil->type == infil_type::green_ampt)
    line("vol held above the wetting fronts (cu. m):                    ", v.soil.ga_held_vol);
  // Needs only explicit channels, whereas write_volumes also asks for stream loss and no
  // Sacramento accounting. These exchanges can therefore appear here and be absent from the main
  // section.
  if (v.channel.chan_explicit) {
    line("vol from gw to chan  this event (cu. m):                      ", v.groundwater.vol_gw_to_chan);
    line("vol from chan to gw  this event (cu. m):                      ", v.groundwater.vol_chan_to_gw);
    if (v.channel.chan_lakes_on) {
      line("vol from gw to lakes this event (cu. m):                      ", v.groundwater.vol_gw_to_lakes);
      line("vol from lakes to gw this event (cu. m):                      ", v.groundwater.vol_lakes_to_gw);
    }
  }
  if (v.project.storm_sewer_on)
    line("vol gw to tile dtrains (cu. m):                               ", v.sewer.vol_gw_to_tile);
  if (v.project.xy_input.gw_count > 0) {
    line("vol gain for gw from XY boundaries:                           ", v.groundwater.gw_xy_gain);
    line("vol loss for gw from XY boundaries:                           ", v.groundwater.gw_xy_loss);
  }
  std::fprintf(f, "\n");
}

namespace {

// A balance whose error exceeds this (percent) is named under the warnings.
constexpr double warned_error_percent = 0.1;

// Errors of either sign count by their size: -0.25 is off, while exactly 0.1 is not. The test is
// written as a negated "within the limit" so that an error that is not a number is reported too; a
// plain "greater than" would let it pass.
bool off_balance(double percent) { return !(std::fabs(percent) <= warned_error_percent); }

// The constituent balances the event summary printed, each named with its
// error when it is off.
void constituent_warnings(std::FILE* f, const summary_view& v, int& warnings) {
  // Comes before the size checks below, so it is written even when there are no constituent errors
  // to judge. It counts as one warning however many names the text lists.
  if (!v.constituents.stores_started_afresh.empty()) {
    ++warnings;
    std::fprintf(f, "-Continued from hot starts without all its constituents; these started afresh from the tables: %s.\n",
                 v.constituents.stores_started_afresh.c_str());
  }
  const constituent_events& e = v.constituents.con_events;
  const int n = e.count();
  // Constituents are numbered from 1, so slot n itself must exist: with n = 2 both lists need at
  // least 3 entries. If either is shorter, no constituent is judged, which keeps the loop from
  // reading past the end.
  if (n <= 0 || static_cast<int>(e.errors.size()) <= n || static_cast<int>(e.name.size()) <= n) return;
  // Takes the errors in percent. The first argument says whether the balance applies to this run,
  // so an error left in a slot that was not in use raises no warning.
  const auto warn = [&](bool printed, const char* block, int c, double percent) {
    if (!printed || !off_balance(percent)) return;
    ++warnings;
    std::fprintf(f, "-%s balance of %s: mass balance error %.4lf percent.\n", block, e.name[c].c_str(), percent);
  };
  for (int c = 1; c <= n; ++c) {
    // Constituents of type 3 are judged on their soil balance only; the overland, channel and lake
    // warnings are skipped for them.
    const bool aquatic = e.type[c] != 3;
    warn(v.project.soil_con_trans != 0, "Soil", c, e.errors[c].soil);
    warn(v.constituents.ov_con_trans && aquatic, "Overland", c, e.errors[c].overland);
    warn(v.constituents.chan_con_trans && aquatic, "Channel", c, e.errors[c].channel);
    warn(v.constituents.chan_con_trans && aquatic && v.channel.chan_lakes_on, "Lake", c, e.errors[c].lake);
  }
}

}  // namespace

// Works out the conditions on the water first and then prints the warnings in a fixed order,
// counting them as it goes. Errors held as fractions are turned into percent before they meet the
// limits.
void write_event_warnings(std::FILE* f, const summary_view& v) {
  const double e = v.event.mass_con_error;
  // An event with no water to balance has no mass error.
  const bool water_off = v.event.mass_balanced && off_balance(e * 100.0);
  // Anything above 2 percent is also above the 0.1 percent limit, so this case always comes with
  // water_off. That is why its advice text adds nothing to the count: an error of 3 percent prints
  // both texts and counts once.
  const bool large_error = v.event.mass_balanced && std::fabs(e * 100.0) > 2.0;
  // Measured against the event's rain: without rain there is nothing to
  // compare, and a volume the line would print as 0.0 m3 is no warning.
  const bool left_on_surface = v.rainfall.rain_volume > 0.0 && v.overland.vol_remaining_surface >= 0.05 &&
                               v.overland.vol_remaining_surface > 0.05 * v.rainfall.rain_volume;
  int warnings = 0;
  std::fprintf(f, "THE FOLLOWING WARNINGS ARE GIVEN:\n");
  if (water_off) {
    ++warnings;
    std::fprintf(f,
                 "-Event water balance: mass conservation error %.4lf percent, %.1lf m3 of the %.1lf m3 the event "
                 "moved not accounted for.\n",
                 e * 100.0, v.event.mass_in_total - v.event.mass_out_total, v.event.mass_moved_total);
  }
  if (large_error) {
    std::fprintf(f, "-Mass conservation error (absolute) is larger than typical values (<2 percent).\n");
    std::fprintf(f, " This indicates a problem with your data set, or that you are using the model\n");
    std::fprintf(f, " to simulate an extreme event which violates one or more assumptions made\n");
    std::fprintf(f, " in the development of TORVA.  You should first check for errors in the\n");
    std::fprintf(f, " channel inputs, including cross-sectional data.  A decrease in the model\n");
    std::fprintf(f, " time step may also help alleviate this problem.\n\n");
  }
  // The type is checked first because the column error has a meaning only in Richards runs.
  if (v.soil.infil->type == infil_type::richards && off_balance(v.soil.rich_mb_error)) {
    ++warnings;
    std::fprintf(f, "-Richards soil columns: mass balance error %.4lf percent.\n", v.soil.rich_mb_error);
  }
  constituent_warnings(f, v, warnings);
  // With 1000 m3 of rain the limit is 50 m3, so 60 m3 left is reported. With 0.5 m3 of rain, 0.04
  // m3 left is 8 percent but below the 0.05 m3 floor, so it is not.
  if (left_on_surface) {
    ++warnings;
    std::fprintf(
        f, "-Water left on the surface at the event end: %.1lf m3, more than 5 percent of the event's rain (%.1lf m3).\n",
        v.overland.vol_remaining_surface, v.rainfall.rain_volume);
  }
  if (v.channel.xsec_table_exceeded) {
    ++warnings;
    std::fprintf(f, "-Depths exceeded the range of look-up table X-section data.\n");
    std::fprintf(f, " This is usually a source of error, particularly near hydrograph peaks.\n");
  }
  if (warnings == 0) std::fprintf(f, "No Warnings.\n");
}

namespace {

void write_inputs_and_processes(std::FILE* f, const summary_view& v) {
  const project_cards& p = v.project;
  // Writes the text as it stands and adds no line break, so each text must bring its own. Nothing
  // in it is read as a conversion.
  const auto put = [f](bool when, const char* text) {
    if (when) std::fputs(text, f);
  };
  put(true, "\n THE FOLLOWING INPUTS WERE READ:\n");
  put(true, "Raster maps of the watershed grid (the mask and the maps the cards name) were read.\n");
  put(p.in_hyd_location_on, "Locations where discharge hydrographs are to be written.\n");
  put(p.in_gwflux_location_on, "Point stream/groundwater fluxes were written.\n");
  put(true, "\n THE FOLLOWING PROCESSES WERE SIMULATED:\n");
  put(v.channel.chan_explicit, "Explicit diffusive-wave channel routing.\n");
  put(v.general.chan_method == 2, "This was a channel initialation run using the DRAIN method.\n");
  put(v.rainfall.interception, "Interception losses.\n");
  put(v.overland.roughness_map, "Distributed overland roughness.\n");
  put(p.manning_n_on, "Uniform overland roughness.\n");
  // The moisture map starts the Green-Ampt soils; without them it is not read.
  put(v.soil.moisture_map && v.soil.infil->green_ampt_maps, "Distributed initial soil moisture.\n");
  put(v.channel.chan_lakes_on, "Lakes were simulated.\n");
  put(p.reten_depth_on, "Spatially varied retention.\n");
  put(p.retention_on, "Uniform retention depth.\n");
  // The infiltration scheme supplies its own sentence, so a new scheme needs no change here. The
  // text has to be a valid string ending in a line break, or the next process would run on in the
  // same line.
  put(true, v.soil.infil->summary_line);
  put(v.sediment.sed_options.erosion_on, "Overland soil erosion.\n");
  put(v.sediment.chan_sediment, "Sediment transport in channels using Yang's eqn. for sand.\n");
  put(v.soil.sacramento, "Base flow using the Sacramento Soil Moisture Accounting Model.\n");
  put(v.groundwater.gw_simulation, "Groundwater flow in the aquifer.\n");
  put(v.channel.stream_loss, "Seepage between the streams and the ground (stream loss).\n");
  // The list counts as holding ponds only from its second entry on; a size of 1 prints nothing.
  put(v.olake.olakes.size() > 1, "Overland lakes (ponds) on the grid.\n");
  put(v.project.storm_sewer_on, "Storm sewer network.\n");
}

void write_outputs(std::FILE* f, const summary_view& v) { write_output_file_list(f, v); }

}  // namespace

void write_event_lists(std::FILE* f, const summary_view& v) {
  write_inputs_and_processes(f, v);
  write_outputs(f, v);
}
