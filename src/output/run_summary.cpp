// write_summary: the run's water balance in the summary file, the transport
// summaries, then the end-of-run files.
#include "output/run_summary.h"

#include <cmath>
#include <utility>

#include "output/end_run_files.h"
#include "output/output_steps.h"
#include "output/run_summary_transport.h"
#include "output/summary_file_list.h"
#include "output/summary_view.h"
#include "base/balance_error.h"
#include "base/run_record.h"
#include "subsurface/richards_water_table.h"
#include "subsurface/subsurface_run_budget.h"

namespace {

// A balance whose error exceeds this (percent) is named under the warnings.
constexpr double warned_run_error_percent = 0.1;

// The soil zone's methods: a falling table leaves the drained column at
// its retained content, so below the zone the aquifer yields its porosity
// less that content; the column's water at the start and the end shows where
// the difference went.
void write_drained_column_lines(std::FILE* f, const summary_view& v, const run_balance& b) {
  // The yield is the plain mean over the cells of porosity less retained content: cells with 0.40
  // - 0.10 and 0.30 - 0.10 give 0.25.
  double yield = 0.0;
  for (int j = 1; j <= v.grid.num_cells; ++j) {
    const auto k = static_cast<std::size_t>(j);
    // Without the array of retained contents nothing is held back, and the cell yields its full
    // porosity.
    const double retained = v.soil.gw_inf_redist_theta ? v.soil.gw_inf_redist_theta[k] : 0.0;
    yield += v.groundwater.gw_porosity[k] - retained;
  }
  // With no cells the sum stays 0 and is printed so, instead of being divided by zero.
  if (v.grid.num_cells > 0) yield /= v.grid.num_cells;
  std::fprintf(f, "Specific yield below soil zone = %14.4lf \n", yield);
  std::fprintf(f, "Drained column water start =     %14.2lf \n",
               b.ledger.value(run_row::drained_start, run_drained_column));
  std::fprintf(f, "Drained column water end =       %14.2lf \n",
               b.ledger.value(run_row::drained_end, run_drained_column));
}

// The two storage lines come from the aquifer block of the ledger, the flux lines straight from
// the running totals of the records. The error printed below is the ledger's, so a flux line added
// here does not enter the balance; that needs a ledger row.
void write_groundwater_block(std::FILE* f, const summary_view& v, const run_balance& b) {
  std::fprintf(f, "\n \n");
  std::fprintf(f, "GROUNDWATER CALCULATIONS \n\n");
  const ledger_balance& aquifer = b.aquifer;
  std::fprintf(f, "GW volume start =                %14.2lf \n", b.ledger.value(run_row::groundwater_start, run_aquifer));
  std::fprintf(f, "GW volume end =                  %14.2lf \n", b.ledger.value(run_row::groundwater_end, run_aquifer));
  std::fprintf(f, "Sat/unsat. trickery (into gw) =  %14.2lf \n", v.groundwater.gw_trickery_total);
  std::fprintf(f, "Exfiltration back on overland =  %14.2lf \n", v.soil.exfil_total);
  std::fprintf(f, "Recharge to groundwater =        %14.2lf \n", v.soil.run_recharge_vol);
  std::fprintf(f, "Total inputs to groundwater=     %14.2lf \n", v.groundwater.gw_net_input_total);
  std::fprintf(f, "Flux across head boundaries=     %14.2lf \n", v.groundwater.gw_head_bound_total);
  std::fprintf(f, "Gain from head boundaries        %14.2lf \n", v.groundwater.gw_head_bound_in_total);
  std::fprintf(f, "Loss to head boundaries          %14.2lf \n", v.groundwater.gw_head_bound_out_total);
  std::fprintf(f, "Leakage to deep aquifer+         %14.2lf \n", v.groundwater.gw_leakage_total);
  std::fprintf(f, "Pumping                          %14.2lf \n", v.groundwater.gw_pumping_total);
  std::fprintf(f, "To tile drains                   %14.2lf \n", v.sewer.gw_to_tile_total);
  std::fprintf(f, "Gain from XY boundaries          %14.2lf \n", v.groundwater.gw_xy_gain_total);
  std::fprintf(f, "Loss to XY boundaries            %14.2lf \n", v.groundwater.gw_xy_loss_total);
  // The drained column exists for the soil-zone methods alone; the Richards method gets its own
  // yield lines below.
  if (v.soil.infil->soil_zone) write_drained_column_lines(f, v, b);
  if (v.soil.infil->type == infil_type::richards) {
    // The aquifer moves a table under the columns with the saturated content
    // it crosses; the columns hold back part of that water as they are
    // rebuilt and drain it later: the yield that drew the tables down.
    const richards_yield y =
        richards_yield_of(v.soil, v.groundwater, v.overland.elevation.data(), v.grid.num_cells);
    std::fprintf(f, "Storage coefficient under columns = %12.4lf \n", y.coefficient);
    std::fprintf(f, "Net yield where the tables fell =   %12.4lf \n", y.net_yield);
  }
  // This error has been through judge_run_balance, so it reads 0.00 when the residual is below the
  // floor set there, even if the residual is not exactly zero.
  std::fprintf(f, "Mass Balance error =             %14.2lf %%  \n", aquifer.error);
  std::fprintf(f, "Water moved by the aquifer =     %14.2lf \n", aquifer.moved);
  // The event processes exchange water with the aquifer at the model step;
  // each event start puts the aquifer on that step, so the table answers
  // them (exfiltration, seepage, recharge) at the step they move water.
  std::fprintf(f,
               "Groundwater step: the model time step (%g s) during events, so that the table answers the surface, "
               "soil and streams at the step they exchange water with it; GW_TIMESTEP (%g s) between the events "
               "of long-term runs.\n",
               v.clock.time_step, v.project.gw_timestep);
  std::fprintf(f, "\nIf you have any head boundaries \n");
  std::fprintf(f, "Mass balance errors are likely due to flux across boundary \n");
  std::fprintf(f, "Which is not exactly calculated \n");
}

// A zone holding 30 mm of a capacity of 120 mm gives 25.
double percent(double content, double capacity) { return content / capacity * 100.0; }

// The Sacramento section; then the balance terms take its zone contents
// (the soil's rows of the run's ledger took them so already).
void write_sacramento_block(std::FILE* f, const summary_view& v) {
  // The totals are depths in mm over the whole grid; the block prints them as depths first and
  // converts to volumes further down.
  const sac_totals& s = v.soil.sac_run;
  // Zone order of the lines: uztwc, uzfwc, lztwc, lzfpc, lzfsc.
  static constexpr const char* names[5] = {"uztwc", "uzfwc", "lztwc", "lzfpc", "lzfsc"};
  std::fprintf(f, "\n\nSimulation summary for the Sacramento Soil Moisture Accounting Model\n");
  std::fprintf(f, "as incorporated in the Kestrune\n");
  std::fprintf(f, "(TORVA) Model.  Internal SAC-SMA mass conservation check.\n\n");
  std::fprintf(f, "Initial state variable values:\n");
  for (int k = 0; k < 5; ++k)
    std::fprintf(f, "%s:  %10.3lf mm, %8.2lf%%\n", names[k], s.initial[k], percent(s.initial[k], s.capacity[k]));
  std::fprintf(f, "Final state variable values:\n");
  // The last zone's format carries an extra line end, which closes the list with a blank line.
  for (int k = 0; k < 5; ++k)
    std::fprintf(f, k == 4 ? "%s:  %10.3lf mm, %8.2lf%%\n\n" : "%s:  %10.3lf mm, %8.2lf%%\n", names[k], s.current[k],
                 percent(s.current[k], s.capacity[k]));
  // A ledger of its own, built from the zone totals alone. It is separate from the run's ledger in
  // b, and the two blocks read from it below are sac_zones for the depths and sac_zone_volumes for
  // the volumes.
  const water_ledger zones = sacramento_zone_ledger(s);
  const auto mm = [&zones](const char* name) { return zones.value(name, sac_zones); };
  std::fprintf(f, "\nMass Balance Information:\n\n");
  std::fprintf(f, "Initial subsurface storage(mm):        %10.3lf\n", mm(sac_row::start));
  std::fprintf(f, "Input rainfall (mm):                   %10.3lf\n", mm(sac_row::rain));
  std::fprintf(f, "PET calculated by TORVA (mm):          %10.3lf\n", s.pet);
  std::fprintf(f, "AET calculated by Sacramento (mm):     %10.3lf\n", mm(sac_row::et));
  std::fprintf(f, "Subsurface runoff (mm):                %10.3lf\n", mm(sac_row::outflow));
  std::fprintf(f, "Recharge to deep g.w. (mm):            %10.3lf\n", mm(sac_row::deep_recharge));
  std::fprintf(f, "Final volume of subsurface water (mm): %10.3lf\n", mm(sac_row::end));
  // The residual is the ledger's raw one, without the floor that judge_run_balance applies to the
  // run's balances, so small round-off shows here.
  std::fprintf(f, "Residual (neg. means mass created (mm):%10.3lf\n", zones.close(sac_zones).residual);
  std::fprintf(f, "\n");
  std::fprintf(f, "Sacramento simulation total residual water balance: %18.16f mm\n", s.balance_error);
  const double area = v.clock.gridsize * v.clock.gridsize * v.grid.num_cells;
  // One mm over one square metre is a thousandth of a cubic metre. With 100 m cells and 50 of them
  // the area is 500000 m2 and k is 500, so 2 mm become 1000 m3.
  const double k = area / 1000.0;
  // The rows of the volume block are still depths in the ledger; the factor is applied on reading,
  // and the residual below needs it as well.
  const auto m3 = [&zones, k](const char* name) { return zones.value(name, sac_zone_volumes) * k; };
  std::fprintf(f, "\nSacramento storages and fluxes expressed as volumes (m^3):\n");
  std::fprintf(f, "Initial volume=   %10.1lf\n", m3(sac_row::start));
  std::fprintf(f, "Volume of ET=     %10.1lf\n", m3(sac_row::et));
  std::fprintf(f, "Volume of precip= %10.1lf\n", m3(sac_row::rain));
  std::fprintf(f, "Volume of outflow=%10.1lf\n", m3(sac_row::outflow));
  std::fprintf(f, "Final volume=     %10.1lf\n", m3(sac_row::end));
  std::fprintf(f, "Residual=         %10.1lf\n", zones.close(sac_zone_volumes).residual * k);
  std::fprintf(f, "Outflow taken by the channels=    %10.1lf\n", s.routed_volume);
  // Both terms are volumes already, so k is not applied: 800 m3 of outflow with 750 m3 routed
  // leaves 50 m3 on its way.
  std::fprintf(f, "Outflow not yet in the channels=  %10.1lf\n", s.outflow_volume - s.routed_volume);

  // uztwc, uzfwc, lztwc, lzfpc, lzfsc at set-up: the zones are the soil and
  // the groundwater of the balance.
  const auto& i0 = s.initial;
  // The two tension zones, uztwc and lztwc, stand for the soil, and the three free-water zones for
  // the groundwater. Together the two lines must use each of the five zones once, or the start
  // volumes lose or double water.
  v.init_soil_volume = (i0[0] + i0[2]) * k;
  v.gw_init_volume = (i0[1] + i0[3] + i0[4]) * k;
  // These assignments change the view's terms after compute_run_balance has closed the ledger, so
  // they do not alter the balances held in b.
  v.run_evap_vol = s.aet * k;
  // Scaled in place from mm to m3, so this block may run just once per run: a second call would
  // multiply by k again.
  v.sac_deep_recharge *= k;
}

void write_global_block(std::FILE* f, const summary_view& v, const run_balance& b) {
  // True when a soil zone is kept without groundwater; it decides the label of the soil volumes
  // alone. The soil moisture balance at the end of the block depends on soil_zone by itself and is
  // printed with groundwater too.
  const bool simple_soil = v.soil.infil->soil_zone && !v.groundwater.gw_simulation;
  const bool lakes = v.channel.chan_lakes_on != 0;
  const bool sewer = v.project.storm_sewer_on != 0;
  const bool olakes = v.project.overland_lake_map_on != 0;
  // The parameter v is the number to print and hides the view inside the lambda. Each format
  // passed must hold exactly one floating-point conversion, since the compiler cannot check it
  // through the variable.
  const auto line = [f](const char* format, double v) { std::fprintf(f, format, v); };
  std::fprintf(f, "\n \n");
  std::fprintf(f, "SIMULATION TOTALS");
  std::fprintf(f, "\n");
  std::fprintf(f, "GLOBAL MASS BALANCE CALCULATIONS \n");
  std::fprintf(f, "All volumes are in cubic meters \n \n");
  line("Initial volume on surface=                      %14.2lf \n", b.row(run_row::surface_start));
  line("Initial volume in channels=                     %14.2lf \n", b.row(run_row::channels_start));
  line(simple_soil ? "Initial volume in soil over simple soil depth   %14.2lf \n"
                   : "Initial volume in soils=                        %14.2lf \n",
       b.row(run_row::soil_start));
  line("Initial volume in groundwater=                  %14.2lf \n", b.row(run_row::groundwater_start));
  // 0.005 is about the smallest amount that shows in two decimals: 0.004 would print as 0.00, so
  // the line is left out. The magnitude is tested, so a negative amount is printed as well.
  if (std::fabs(b.row(run_row::in_transit_start)) >= 0.005)
    line("Initial volume in transit to groundwater=       %14.2lf \n", b.row(run_row::in_transit_start));
  if (lakes) line("Initial volume in perennial lakes               %14.2lf \n", b.row(run_row::lakes_start));
  if (olakes) line("Initial volume in overland lakes=               %14.2lf \n", b.row(run_row::olakes_start));
  if (sewer) line("Initial volume in drains=                       %14.2lf \n", b.row(run_row::drains_start));
  // Shown only when there was snow at the start, whereas the final snow volume further down is
  // printed in every run.
  if (b.row(run_row::snow_start) != 0.0)
    line("Initial volume of snow=                         %14.2lf \n", b.row(run_row::snow_start));
  std::fprintf(f, "\n");
  line("Final volume on surface=                        %14.2lf\n", b.row(run_row::surface_end));
  if (olakes) line("Final volume in overland lakes=                 %14.2lf\n", b.row(run_row::olakes_end));
  line("Final volume in channels=                       %14.2lf\n", b.row(run_row::channels_end));
  if (sewer) line("Final volume in drains=                         %14.2lf\n", b.row(run_row::drains_end));
  line(simple_soil ? "Final volume in soil over simple soil depth     %14.2lf\n"
                   : "Final volume in soils=                          %14.2lf\n",
       b.row(run_row::soil_end));
  line("Final volume in groundwater=                    %14.2lf\n", b.row(run_row::groundwater_end));
  // Unlike the starting amount, this line has no threshold and shows 0.00 when nothing is in
  // transit, provided groundwater is simulated and the Sacramento method is not used.
  if (v.groundwater.gw_simulation && !v.soil.sacramento)
    line("Final volume in transit to groundwater=         %14.2lf\n", b.row(run_row::in_transit));
  line("Final volume of snow=                           %14.2lf\n", b.row(run_row::snow_end));
  if (lakes) line("Final volume in perennial lakes                 %14.2lf\n", b.row(run_row::lakes_end));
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
  // The Sacramento method has its own deep recharge in place of the unsaturated-zone and
  // head-boundary fluxes, so a run prints one set or the other.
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
  // The return flow from groundwater to the river needs a water table in addition to stream loss;
  // the loss from the river is reported without one.
  if (v.channel.stream_loss && v.groundwater.water_table)
    line("Total flux from gw to river=                    %14.2lf\n", v.groundwater.gw_to_river_total);
  if (lakes) {
    std::fprintf(f, "\n");
    line("Volume precip to lakes=                         %14.2lf\n", v.rainfall.chan_lake_rain_run);
    line("Volume of flow into lakes=                      %14.2lf\n", v.channel.ov_to_lakes_total);
    line("Volume of flow from lakes=                      %14.2lf\n", v.channel.lakes_to_ov_total);
    line("Volume of lake evap=                            %14.2lf\n", v.channel.lake_evap_total);
    // The exchange between lakes and groundwater is printed only when lake loss is on, inside the
    // block for runs with lakes.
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
    // Exact comparison with zero: the pair is left out when neither direction ever carried water,
    // and one non-zero total is enough to print both lines.
    if (v.sewer.bound_to_drains_total != 0.0 || v.sewer.drains_to_bound_total != 0.0) {
      line("Volume of outfall fixed heads to drains         %14.2lf\n", v.sewer.bound_to_drains_total);
      line("Volume of drains to outfall fixed heads         %14.2lf\n", v.sewer.drains_to_bound_total);
    }
  }
  // The count of groundwater XY inputs decides, not the totals, so a run that has them but gained
  // and lost nothing still prints two zero lines.
  if (v.project.xy_input.gw_count > 0) {
    std::fprintf(f, "\n");
    line("Volume gained from XY boundaries                %14.2lf\n", v.groundwater.gw_xy_gain_total);
    line("Volume lost to XY boundaries                    %14.2lf\n", v.groundwater.gw_xy_loss_total);
  }
  std::fprintf(f, "\n");
  // Both errors are percentages from judge_run_balance, already set to 0 where the residual lies
  // below its floor; the water moved is printed with the overall one to give the percentage a
  // scale.
  line("Mass balance error of surface components =              %10.6lf percent\n\n", b.surface.error);
  line("Overall mass balance error =                        %14.6lf percent\n", b.overall.error);
  line("Water moved by the run =                         %14.2lf\n \n", b.overall.moved);
  std::fprintf(f, "%s%s\n", balance_basis_note, negligible_residual_note);
  if (v.soil.infil->soil_zone)
    line("Simple soil moisture mass balance =             %19.6lf percent \n\n", b.simple_soil.error);
}

// These balances are given as residuals in m3, not as percentages, and are taken directly from the
// ledger's close without the floor of judge_run_balance. Each part is printed only when its lake
// or sewer option is on.
void write_lake_and_drain_balances(std::FILE* f, const summary_view& v, const run_balance& b) {
  if (v.project.overland_lake_map_on) {
    std::fprintf(f, "Volume of flow into overland lakes:             %14.2lf\n",
                 b.ledger.value(run_row::olakes_in, run_olakes));
    std::fprintf(f, "Volume of flow from overland lakes:             %14.2lf\n",
                 b.ledger.value(run_row::olakes_out, run_olakes));
    std::fprintf(f, "Volume of evaporation from lakes:               %14.2lf\n", v.channel.lake_evap_total);
    std::fprintf(f, "Overland lake mass bal error m^3:               %14.2lf\n\n",
                 b.ledger.close(run_olakes).residual);
  }
  if (v.channel.chan_lakes_on)
    std::fprintf(f, "Perennial lake mass bal error m^3=              %14.2lf\n\n",
                 b.ledger.close(run_chan_lakes).residual);
  if (v.project.storm_sewer_on)
    std::fprintf(f, "Subsurface drain mass bal error m^3=            %14.2lf\n\n",
                 b.ledger.close(run_drains).residual);
  // The network's own account: in, out and the change of the water it holds.
  if (v.project.storm_sewer_on) {
    // The share is a fraction and is multiplied by 100 for printing: 0.002 shows as 0.2000
    // percent. It comes from the network's own account, so it can differ from the drain residual
    // above, which is closed on the ledger rows.
    std::fprintf(f, "Subsurface drain continuity error m^3=          %14.3lf (%.4lf percent of its inflow)\n",
                 v.sewer.sl_account_run.made, 100.0 * account_share(v.sewer.sl_account_run));
    std::fprintf(f, "Superlink updates, hydraulic sub-steps, solves= %14ld %ld %ld\n\n", v.sewer.sl_updates,
                 v.sewer.sl_substeps, v.sewer.sl_solves);
  }
}

// Every balance of the run whose error exceeds 0.1 percent, named with the
// volume it leaves unaccounted for, what the set-up said of the cards, and
// the hot starts not written (the earlier ones kept); nothing when all close,
// the set-up said nothing and the hot starts are written.
void write_run_warnings(std::FILE* f, const summary_view& v, const run_balance& b) {
  // One entry per balance that may be warned about: whether this run prints it, its name in the
  // text, and the ledger block to close. A balance added to the table is judged and worded by the
  // loop below without further code.
  struct block {
    bool printed;
    const char* name;
    unsigned rows;  // the ledger block
  };
  const bool simple = v.soil.infil->soil_zone;
  const block blocks[] = {
      {v.groundwater.gw_simulation != 0, "Groundwater balance", run_aquifer},
      {true, "Surface water balance", run_surface},
      {true, "Overall water balance", run_overall},
      {simple, "Soil moisture balance", run_simple_soil},
  };
  bool header = false;
  // The heading is written by the first warning, whichever source it comes from, so each source
  // must call warn before its own line; a run without warnings gets no heading.
  const auto warn = [f, &header] {
    if (!header) std::fprintf(f, "THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN:\n");
    header = true;
  };
  for (const block& k : blocks) {
    // Closed again from the ledger with the same function as the printed errors, so the warnings
    // agree with the balances above. Its floor is the larger of 0.01 m3 and a millionth of the
    // stored water: with 2000000 m3 in store, a residual under 2 m3 has error 0 and is never
    // named.
    const ledger_balance r = judge_run_balance(b.ledger, k.rows);
    // An error of exactly 0.1 percent is not named, and the magnitude is tested so that created
    // water is caught as well as lost water.
    if (!k.printed || std::fabs(r.error) <= warned_run_error_percent) continue;
    warn();
    // Turns the percentage back into a volume: 0.5 percent of 20000 m3 moved is 100 m3 lost, while
    // -0.5 percent is 100 m3 created. The sign goes into the word, and the number is printed
    // without it.
    const double volume = r.error / 100.0 * r.moved;
    std::fprintf(f, "-%s: error %.4lf percent of the %.2lf m3 it moved, %.2lf m3 %s.\n", k.name, r.error, r.moved,
                 std::fabs(volume), volume > 0.0 ? "lost" : "created");
  }
  // Messages kept from the set-up are repeated here as they were stored, one line each, under the
  // same heading.
  for (const std::string& said : v.output.setup_warnings) {
    warn();
    std::fprintf(f, "-%s\n", said.c_str());
  }
  // The hot starts the run's end could not put in place.
  if (!v.output.hot_starts_kept.empty()) {
    warn();
    std::fprintf(f, "-%s\n", v.output.hot_starts_kept.c_str());
  }
  // The blank line closes the list, so it is written only if the list was begun.
  if (header) std::fprintf(f, "\n");
}

// The closing line of the summary file and of the console: the overland
// routing's work over the run, which the whole-run benchmark reads.
void write_routing_work(const summary_view& v) {
  // The text is built once so that the file and the console get the same line; snprintf cuts it at
  // the size of the buffer instead of writing past it.
  char line[160];
  std::snprintf(line, sizeof line, "overland sub-steps of the run: %lld (%lld cell updates)\n",
                v.overland.ov_routing.substeps, v.overland.ov_routing.cell_updates);
  if (v.files.summary_file.stream) std::fputs(line, v.files.summary_file.stream);
  // Only process 0 writes to the console, which keeps a run with several processes from repeating
  // the line.
  if (!v.control.super_quiet && run_record.msg_process == 0) std::fputs(line, stdout);
}

}  // namespace

// The sections follow one order: groundwater, Sacramento, global totals, then lakes and drains.
// With no summary file it returns at once, so the terms that the Sacramento section assigns to the
// view also stay as they were.
void write_water_balance(std::FILE* f, const summary_view& v, const run_balance& b) {
  if (f == nullptr) return;
  if (v.groundwater.gw_simulation) write_groundwater_block(f, v, b);
  // Comes before the global block and does more than print: it replaces the view's soil and
  // groundwater start volumes and its evaporation, and scales its deep recharge.
  if (v.soil.sacramento) write_sacramento_block(f, v);
  write_global_block(f, v, b);
  write_lake_and_drain_balances(f, v, b);
}

// Takes the ledger by value and moves it into the balance, so the caller may hand over its rows.
// The balance b then serves the sections and the warnings, and both read the same closed ledger.
void write_summary(const summary_view& v, const output_view& w, const transport_stores& stores, water_ledger rows) {
  // Must come first, as the Sacramento section later changes terms of the view; rows is moved from
  // here and must not be read afterwards.
  const run_balance b = compute_run_balance(std::move(rows));
  // Passes the final content of the overland lakes on through the view before any section or
  // end-of-run file is written.
  v.olake_final_volume = b.row(run_row::olakes_end);
  write_water_balance(v.files.summary_file.stream, v, b);
  write_run_sediment_summary(v.files.summary_file.stream, v, stores);
  write_run_constituent_summary(v.files.summary_file.stream, v, stores);
  write_end_run_files(v, w);
  // After the end-of-run files: the hot starts they put in place, and the
  // warnings with those they could not.
  std::FILE* f = v.files.summary_file.stream;
  write_hot_start_list(f, v);
  if (f != nullptr) write_run_warnings(f, v, b);
  // Called outside the test for the summary file, because the line also goes to the console and
  // the function checks the file itself.
  write_routing_work(v);
}
