// write_summary: the run's water balance in the summary file, the transport
// summaries, then the end-of-run files.
#include "output/run_summary.h"

#include <cmath>

#include "output/end_run_files.h"
#include "output/output_steps.h"
#include "output/run_summary_transport.h"
#include "output/summary_view.h"
#include "base/balance_error.h"
#include "base/run_record.h"

namespace {

// A balance whose error exceeds this (percent) is named under the warnings.
constexpr double warned_run_error_percent = 0.1;

// Long-term runs of methods 2 and 3 keep the direct evaporation per cell.
void add_long_term_direct_evap(const summary_view& v) {
  if (!v.control.long_term || !(v.soil.infil_redist || v.soil.infil_layered)) return;
  const double a = v.clock.gridsize * v.clock.gridsize;
  for (int j = 1; j <= v.grid.num_cells && static_cast<std::size_t>(j) < v.soil.direct_evap_depth.size(); ++j)
    v.soil.run_direct_evap_vol += v.soil.direct_evap_depth[j] / 100.0 * a;
}

// The soil zone's methods: a falling table leaves the drained column at
// its retained content, so below the zone the aquifer yields its porosity
// less that content; the column's water at the start and the end shows where
// the difference went.
void write_drained_column_lines(std::FILE* f, const summary_view& v, const run_balance& b) {
  double yield = 0.0;
  for (int j = 1; j <= v.grid.num_cells; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const double retained = v.soil.gw_inf_redist_theta ? v.soil.gw_inf_redist_theta[k] : 0.0;
    yield += v.groundwater.gw_porosity[k] - retained;
  }
  if (v.grid.num_cells > 0) yield /= v.grid.num_cells;
  std::fprintf(f, "Specific yield below soil zone = %14.4lf \n", yield);
  std::fprintf(f, "Drained column water start =     %14.2lf \n", v.groundwater.gw_drained_init_volume);
  std::fprintf(f, "Drained column water end =       %14.2lf \n", b.final_drained);
}

void write_groundwater_block(std::FILE* f, const summary_view& v, const run_balance& b) {
  std::fprintf(f, "\n \n");
  std::fprintf(f, "GROUNDWATER CALCULATIONS \n\n");
  std::fprintf(f, "GW volume start =                %14.2lf \n", v.groundwater.gw_init_volume);
  std::fprintf(f, "GW volume end =                  %14.2lf \n", b.gw_end);
  std::fprintf(f, "Sat/unsat. trickery (into gw) =  %14.2lf \n", v.groundwater.gw_trickery_total);
  std::fprintf(f, "Exfiltration back on overland =  %14.2lf \n", v.soil.exfil_total);
  std::fprintf(f, "Recharge to groundwater =        %14.2lf \n", v.soil.run_recharge_vol);
  std::fprintf(f, "Total inputs to groundwater=     %14.2lf \n", v.groundwater.gw_net_input_total);
  std::fprintf(f, "Flux across head boundaries=     %14.2lf \n", v.groundwater.gw_head_bound_total);
  std::fprintf(f, "Leakage to deep aquifer+         %14.2lf \n", v.groundwater.gw_leakage_total);
  std::fprintf(f, "Pumping                          %14.2lf \n", v.groundwater.gw_pumping_total);
  std::fprintf(f, "To tile drains                   %14.2lf \n", v.sewer.gw_to_tile_total);
  std::fprintf(f, "Gain from XY boundaries          %14.2lf \n", v.groundwater.gw_xy_gain_total);
  std::fprintf(f, "Loss to XY boundaries            %14.2lf \n", v.groundwater.gw_xy_loss_total);
  if (v.soil.infil_redist || v.soil.infil_layered) write_drained_column_lines(f, v, b);
  std::fprintf(f, "Mass Balance error =             %14.2lf %%  \n", b.gw_error);
  std::fprintf(f, "Water moved by the aquifer =     %14.2lf \n", b.gw_moved);
  std::fprintf(f, "\nIf you have any head boundaries \n");
  std::fprintf(f, "Mass balance errors are likely due to flux across boundary \n");
  std::fprintf(f, "Which is not exactly calculated \n");
}

double percent(double content, double capacity) { return content / capacity * 100.0; }

// The Sacramento section; then the balance terms take its zone contents.
void write_sacramento_block(std::FILE* f, const summary_view& v, run_balance& b) {
  sac_totals& s = v.soil.sac_run;
  double final_content = 0.0;
  for (double c : s.current) final_content += c;
  // Zone order of the lines: uztwc, uzfwc, lztwc, lzfpc, lzfsc.
  static constexpr const char* names[5] = {"uztwc", "uzfwc", "lztwc", "lzfpc", "lzfsc"};
  std::fprintf(f, "\n\nSimulation summary for the Sacramento Soil Moisture Accounting Model\n");
  std::fprintf(f, "as incorporated in the Kestrune\n");
  std::fprintf(f, "(TORVA) Model.  Internal SAC-SMA mass conservation check.\n\n");
  std::fprintf(f, "Initial state variable values:\n");
  for (int k = 0; k < 5; ++k)
    std::fprintf(f, "%s:  %10.3lf mm, %8.2lf%%\n", names[k], s.initial[k], percent(s.initial[k], s.capacity[k]));
  std::fprintf(f, "Final state variable values:\n");
  for (int k = 0; k < 5; ++k)
    std::fprintf(f, k == 4 ? "%s:  %10.3lf mm, %8.2lf%%\n\n" : "%s:  %10.3lf mm, %8.2lf%%\n", names[k], s.current[k],
                 percent(s.current[k], s.capacity[k]));
  std::fprintf(f, "\nMass Balance Information:\n\n");
  std::fprintf(f, "Initial subsurface storage(mm):        %10.3lf\n", s.init_storage);
  std::fprintf(f, "Input rainfall (mm):                   %10.3lf\n", s.rainfall);
  std::fprintf(f, "PET calculated by TORVA (mm):          %10.3lf\n", s.pet);
  std::fprintf(f, "AET calculated by Sacramento (mm):     %10.3lf\n", s.aet);
  std::fprintf(f, "Subsurface runoff (mm):                %10.3lf\n", s.runoff);
  std::fprintf(f, "Recharge to deep g.w. (mm):            %10.3lf\n", s.deep_recharge);
  std::fprintf(f, "Final volume of subsurface water (mm): %10.3lf\n", final_content);
  std::fprintf(f, "Residual (neg. means mass created (mm):%10.3lf\n",
               s.init_storage + s.rainfall - s.aet - s.runoff - s.deep_recharge - final_content);
  std::fprintf(f, "\n");
  std::fprintf(f, "Sacramento simulation total residual water balance: %18.16f mm\n", s.balance_error);
  const double area = v.clock.gridsize * v.clock.gridsize * v.grid.num_cells;
  const double k = area / 1000.0;
  std::fprintf(f, "\nSacramento storages and fluxes expressed as volumes (m^3):\n");
  std::fprintf(f, "Initial volume=   %10.1lf\n", s.vol_init_storage * k);
  std::fprintf(f, "Volume of ET=     %10.1lf\n", s.vol_et * k);
  std::fprintf(f, "Volume of precip= %10.1lf\n", s.vol_precip * k);
  std::fprintf(f, "Volume of outflow=%10.1lf\n", s.vol_outflow * k);
  std::fprintf(f, "Final volume=     %10.1lf\n", final_content * k);
  std::fprintf(f, "Residual=         %10.1lf\n",
               (s.vol_init_storage - s.vol_et + s.vol_precip - s.vol_outflow - final_content) * k);
  std::fprintf(f, "Outflow taken by the channels=    %10.1lf\n", s.routed_volume);
  std::fprintf(f, "Outflow not yet in the channels=  %10.1lf\n", s.outflow_volume - s.routed_volume);

  // uztwc, uzfwc, lztwc, lzfpc, lzfsc at set-up and now. The zones are the
  // soil and the groundwater of the balance; the outflow booked but not yet
  // taken by the channels is still the groundwater's.
  const auto& i0 = s.initial;
  const auto& c = s.current;
  v.soil.init_soil_volume = (i0[0] + i0[2]) * k;
  v.groundwater.gw_init_volume = (i0[1] + i0[3] + i0[4]) * k;
  b.final_soil = (c[0] + c[2]) * k;
  b.gw_end = (c[1] + c[4] + c[3]) * k + (s.outflow_volume - s.routed_volume);
  v.soil.run_evap_vol = s.aet * k;
  s.deep_recharge *= k;
  b.final_storage = b.final_channels + b.final_surface + b.final_olakes + b.final_soil + b.gw_end + b.final_snow +
                    b.final_lakes + v.sewer.vol_final_drains;
  b.initial_total = v.overland.initial_surface_volume + v.olake.olake_init_volume + v.channel.init_chan_volume +
                    v.soil.init_soil_volume + v.groundwater.gw_init_volume + v.channel.init_lake_volume +
                    v.soil.init_snow_volume;
  const double p = v.rainfall.run_rain_volume;
  b.inputs = p + v.overland.point_source_total + v.channel.chan_point_total + v.overland.vol_flow_bound_in +
             v.sewer.bound_to_drains_total;
  b.outputs = v.overland.tot_outlet_vol + v.soil.run_evap_vol + v.soil.run_direct_evap_vol + s.deep_recharge +
              b.net_boundary_loss + v.channel.lake_evap_total + v.sewer.drains_to_bound_total;
  b.overall_moved = b.inputs + b.outputs;
  b.overall_error = balance_percent(b.initial_total + b.inputs - b.outputs - b.final_storage, b.overall_moved);
  // The surface takes the rain and the Sacramento outflow that reached the
  // channels, and gives the infiltration to the zones.
  const double s0 = v.overland.initial_surface_volume + v.olake.olake_init_volume + v.channel.init_chan_volume +
                    v.channel.init_lake_volume + v.soil.init_snow_volume;
  const double sin =
      p + s.routed_volume + v.overland.point_source_total + v.channel.chan_point_total + v.overland.vol_flow_bound_in;
  const double sout = v.overland.tot_outlet_vol + v.soil.run_direct_evap_vol + v.soil.run_infil_vol +
                      b.net_boundary_loss + v.channel.lake_evap_total;
  const double sf = b.final_channels + b.final_snow + b.final_surface + b.final_olakes + b.final_lakes;
  b.surface_moved = sin + sout;
  b.surface_error = balance_percent(s0 + sin - sout - sf, b.surface_moved);
}

void write_global_block(std::FILE* f, const summary_view& v, const run_balance& b) {
  const bool simple_soil = (v.soil.infil_redist || v.soil.infil_layered) && !v.groundwater.gw_simulation;
  const bool lakes = v.channel.chan_lakes_on != 0;
  const bool sewer = v.project.storm_sewer_on != 0;
  const bool olakes = v.project.overland_lake_map_on != 0;
  const auto line = [f](const char* format, double v) { std::fprintf(f, format, v); };
  std::fprintf(f, "\n \n");
  std::fprintf(f, "SIMULATION TOTALS");
  std::fprintf(f, "\n");
  std::fprintf(f, "GLOBAL MASS BALANCE CALCULATIONS \n");
  std::fprintf(f, "All volumes are in cubic meters \n \n");
  line("Initial volume on surface=                      %14.2lf \n", v.overland.initial_surface_volume);
  line("Initial volume in channels=                     %14.2lf \n", v.channel.init_chan_volume);
  line(simple_soil ? "Initial volume in soil over simple soil depth   %14.2lf \n"
                   : "Initial volume in soils=                        %14.2lf \n",
       v.soil.init_soil_volume);
  line("Initial volume in groundwater=                  %14.2lf \n", v.groundwater.gw_init_volume);
  if (lakes) line("Initial volume in perennial lakes               %14.2lf \n", v.channel.init_lake_volume);
  if (olakes) line("Initial volume in overland lakes=               %14.2lf \n", v.olake.olake_init_volume);
  if (v.soil.init_snow_volume != 0.0)
    line("Initial volume of snow=                         %14.2lf \n", v.soil.init_snow_volume);
  std::fprintf(f, "\n");
  line("Final volume on surface=                        %14.2lf\n", b.final_surface);
  if (olakes) line("Final volume in overland lakes=                 %14.2lf\n", b.final_olakes);
  line("Final volume in channels=                       %14.2lf\n", b.final_channels);
  if (sewer) line("Final volume in drains=                         %14.2lf\n", v.sewer.vol_final_drains);
  line(simple_soil ? "Final volume in soil over simple soil depth     %14.2lf\n"
                   : "Final volume in soils=                          %14.2lf\n",
       b.final_soil);
  line("Final volume in groundwater=                    %14.2lf\n", b.gw_end);
  if (v.groundwater.gw_simulation && !v.soil.sacramento)
    line("Final volume in transit to groundwater=         %14.2lf\n", b.gw_in_transit);
  line("Final volume of snow=                           %14.2lf\n", b.final_snow);
  if (lakes) line("Final volume in perennial lakes                 %14.2lf\n", b.final_lakes);
  std::fprintf(f, "\n");
  line("Total amount of precip=                         %14.2lf\n", v.rainfall.run_rain_volume);
  line("Total amount of interception=                   %14.2lf\n", v.rainfall.intercept_volume);
  line("Total amount of infiltration=                   %14.2lf\n", v.soil.run_infil_vol);
  line("Total amount of evaporation=                    %14.2lf\n", v.soil.run_evap_vol);
  line("Total direct evaporation=                       %14.2lf\n", v.soil.run_direct_evap_vol);
  if (!v.soil.sacramento) line("Total amount of exfiltration=                   %14.2lf\n", v.soil.exfil_total);
  std::fprintf(f, "\n");
  if (!v.soil.sacramento && v.groundwater.gw_simulation) {
    line("Total recharge inputs to groundwater=           %14.2lf\n", v.soil.run_recharge_vol);
    line("Total pumping from groundwater=                 %14.2lf\n", v.groundwater.gw_pumping_total);
  }
  if (!v.soil.sacramento) {
    line("Total downward flux from unsaturated zone=      %14.2lf\n", v.soil.downward_flux_total);
    line("Total flux of gw across bounds=                 %14.2lf\n", v.groundwater.gw_head_bound_total);
  } else {
    line("Total recharge to deep g.w.=                    %14.2lf\n", v.soil.sac_run.deep_recharge);
  }
  line("Total overland point sources=                   %14.2lf\n", v.overland.point_source_total);
  line("Total channel point sources=                    %14.2lf\n\n", v.channel.chan_point_total);
  line("Volume lost to specified slope boundary:        %14.2lf\n", v.overland.vol_slope_bound_out);
  line("Volume lost to specified head boundary:         %14.2lf\n", v.overland.vol_head_bound_out);
  line("Volume gained from specified head boundary:     %14.2lf\n", v.overland.vol_head_bound_in);
  line("Volume gained from specified discharge boundary:     %14.2lf\n", v.overland.vol_flow_bound_in);
  std::fprintf(f, "\n");
  line("Total lateral inflow into channels=             %14.2lf\n", v.channel.lateral_inflow_total);
  line("Total amount of discharge=                      %14.2lf\n", v.overland.tot_outlet_vol);
  if (v.channel.stream_loss)
    line("Total flux from river to gw=                    %14.2lf\n", v.groundwater.river_to_gw_total);
  if (v.channel.stream_loss && v.groundwater.water_table)
    line("Total flux from gw to river=                    %14.2lf\n", v.groundwater.gw_to_river_total);
  if (lakes) {
    std::fprintf(f, "\n");
    line("Volume precip to lakes=                         %14.2lf\n", v.rainfall.chan_lake_rain_run);
    line("Volume of flow into lakes=                      %14.2lf\n", v.channel.ov_to_lakes_total);
    line("Volume of flow from lakes=                      %14.2lf\n", v.channel.lakes_to_ov_total);
    line("Volume of lake evap=                            %14.2lf\n", v.channel.lake_evap_total);
    if (v.channel.lake_loss_on) {
      line("Total flux from lakes to gw=                    %14.2lf\n", v.groundwater.lakes_to_gw_total);
      line("Total flux from gw to lakes=                    %14.2lf\n", v.groundwater.gw_to_lakes_total);
    }
  }
  if (sewer) {
    std::fprintf(f, "\n");
    line("Volume of overland to subsurface drains         %14.2lf\n", v.sewer.ov_to_drains_total);
    line("Volume of subsurface drains to overland         %14.2lf\n", v.sewer.drains_to_ov_total);
    line("Volume of subsurface drains to channels         %14.2lf\n", v.sewer.drains_to_chan_total);
    line("Volume of groundwater to tile drains            %14.2lf\n", v.sewer.gw_to_tile_total);
    if (v.sewer.bound_to_drains_total != 0.0 || v.sewer.drains_to_bound_total != 0.0) {
      line("Volume of outfall fixed heads to drains         %14.2lf\n", v.sewer.bound_to_drains_total);
      line("Volume of drains to outfall fixed heads         %14.2lf\n", v.sewer.drains_to_bound_total);
    }
  }
  if (v.project.xy_input.gw_count > 0) {
    std::fprintf(f, "\n");
    line("Volume gained from XY boundaries                %14.2lf\n", v.groundwater.gw_xy_gain_total);
    line("Volume lost to XY boundaries                    %14.2lf\n", v.groundwater.gw_xy_loss_total);
  }
  std::fprintf(f, "\n");
  line("Mass balance error of surface components =              %10.6lf percent\n\n", b.surface_error);
  line("Overall mass balance error =                        %14.6lf percent\n \n", b.overall_error);
  std::fprintf(f, "%s\n", balance_basis_note);
  if (v.soil.infil_redist || v.soil.infil_layered)
    line("Simple soil moisture mass balance =             %19.6lf percent \n\n", b.simple_soil_error);
}

void write_lake_and_drain_balances(std::FILE* f, const summary_view& v, const run_balance& b) {
  if (v.project.overland_lake_map_on) {
    std::fprintf(f, "Volume of flow into overland lakes:             %14.2lf\n", v.olake.olake_inflow_total);
    std::fprintf(f, "Volume of flow from overland lakes:             %14.2lf\n", v.olake.olake_outflow_total);
    std::fprintf(f, "Volume of evaporation from lakes:               %14.2lf\n", v.channel.lake_evap_total);
    std::fprintf(f, "Overland lake mass bal error m^3:               %14.2lf\n\n",
                 v.olake.olake_init_volume + v.olake.olake_inflow_total - v.olake.olake_final_volume -
                     v.olake.olake_outflow_total);
  }
  // The rain that fell on the lakes is one of their inflows.
  if (v.channel.chan_lakes_on)
    std::fprintf(f, "Perennial lake mass bal error m^3=              %14.2lf\n\n",
                 v.channel.ov_to_lakes_total + v.rainfall.chan_lake_rain_run - v.channel.lakes_to_ov_total -
                     b.final_lakes + v.channel.init_lake_volume - v.channel.lake_evap_total);
  if (v.project.storm_sewer_on)
    std::fprintf(f, "Subsurface drain mass bal error m^3=            %14.2lf\n\n",
                 v.sewer.ov_to_drains_total + v.sewer.gw_to_tile_total + v.sewer.bound_to_drains_total -
                     v.sewer.drains_to_ov_total - v.sewer.drains_to_chan_total - v.sewer.drains_to_bound_total -
                     v.sewer.vol_final_drains);
  // The network's own account: in, out and the change of the water it holds.
  if (v.project.storm_sewer_on) {
    std::fprintf(f, "Subsurface drain continuity error m^3=          %14.3lf (%.4lf percent of its inflow)\n",
                 v.sewer.sl_account_run.made, 100.0 * account_share(v.sewer.sl_account_run));
    std::fprintf(f, "Superlink updates, hydraulic sub-steps, solves= %14ld %ld %ld\n\n", v.sewer.sl_updates,
                 v.sewer.sl_substeps, v.sewer.sl_solves);
  }
}

// Every balance of the run whose error exceeds 0.1 percent, named with the
// volume it leaves unaccounted for; nothing when all close.
void write_run_warnings(std::FILE* f, const summary_view& v, const run_balance& b) {
  struct block {
    bool printed;
    const char* name;
    double error;  // percent
    double moved;  // the water the balance moved, which the error is taken against, m3
  };
  const bool simple = v.soil.infil_redist || v.soil.infil_layered;
  const block blocks[] = {
      {v.groundwater.gw_simulation != 0, "Groundwater balance", b.gw_error, b.gw_moved},
      {true, "Surface water balance", b.surface_error, b.surface_moved},
      {true, "Overall water balance", b.overall_error, b.overall_moved},
      {simple, "Soil moisture balance", b.simple_soil_error, b.simple_soil_moved},
  };
  bool header = false;
  for (const block& k : blocks) {
    if (!k.printed || std::fabs(k.error) <= warned_run_error_percent) continue;
    if (!header) std::fprintf(f, "THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN:\n");
    header = true;
    const double volume = k.error / 100.0 * k.moved;
    std::fprintf(f, "-%s: error %.4lf percent of the %.2lf m3 it moved, %.2lf m3 %s.\n", k.name, k.error, k.moved,
                 std::fabs(volume), volume > 0.0 ? "lost" : "created");
  }
  if (header) std::fprintf(f, "\n");
}

// The closing line of the summary file and of the console: the overland
// routing's work over the run, which the whole-run benchmark reads.
void write_routing_work(const summary_view& v) {
  char line[160];
  std::snprintf(line, sizeof line, "overland sub-steps of the run: %lld (%lld cell updates)\n",
                v.overland.ov_routing.substeps, v.overland.ov_routing.cell_updates);
  if (v.files.summary_file.stream) std::fputs(line, v.files.summary_file.stream);
  if (!v.control.super_quiet && run_record.msg_process == 0) std::fputs(line, stdout);
}

}  // namespace

void write_water_balance(std::FILE* f, const summary_view& v, run_balance& b) {
  if (f == nullptr) return;
  if (v.groundwater.gw_simulation) write_groundwater_block(f, v, b);
  if (v.soil.sacramento) write_sacramento_block(f, v, b);
  write_global_block(f, v, b);
  write_lake_and_drain_balances(f, v, b);
  write_run_warnings(f, v, b);
}

void write_summary(const summary_view& v, const output_view& w, const transport_stores& stores) {
  add_long_term_direct_evap(v);
  run_balance b = compute_run_balance(v);
  v.olake.olake_final_volume = b.final_olakes;
  write_water_balance(v.files.summary_file.stream, v, b);
  write_run_sediment_summary(v.files.summary_file.stream, v, stores);
  write_run_constituent_summary(v.files.summary_file.stream, v, stores);
  write_end_run_files(v, w);
  write_routing_work(v);
}
