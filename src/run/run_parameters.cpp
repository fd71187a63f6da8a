/*
 * Turns the project file's cards into the switches and converted values the run works with, then
 * looks for combinations that must not run. read_project_cards fills the card records in
 * model_state, copy_run_parameters checks the dates and durations and passes the same model_state
 * through the set_ helpers, and check_project_options tests the result. That order is fixed,
 * because the option checks read derived switches and follow the ms.infil pointer set while
 * copying. Failures are not thrown: they are left in the shared error_record, so a caller must
 * look there after each step.
 */
#include "run/run_parameters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "channel/chan_hotstart.h"
#include "input/card_catalogue.h"
#include "input/card_dates.h"
#include "input/mapping_table_file.h"
#include "run/project_file.h"
#include "input/stream_tables.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/not_built.h"
#include "base/run_record.h"

int pause_on_error = 0;

namespace {

constexpr int map_type_zern = 4;

// Any non-zero entry counts as present. The answer means something only after copy_run_parameters
// has run check_mapping_tables, which is handed this checklist.
bool table(const model_state& ms, mapping_presence_entry entry) { return ms.mapping_table_presence[entry] != 0; }

bool prints_notices(const model_state& /*ms*/) { return run_record.msg_process == 0; }

// Starts the file with its title, a blank line and the column heading. If the file does not open,
// nothing is written and set-up goes on from here without a result to test.
void open_q5_inflow(const model_state& ms) {
  if (!open_file_handle(q5_inflow_file, ms.project.q5_input, "w")) return;
  std::fprintf(q5_inflow_file.stream, "  output from %s\n", "TORVA");
  std::fprintf(q5_inflow_file.stream, "\n");
  std::fprintf(q5_inflow_file.stream, "    JDAY     QIN\n");
}

void set_overland(model_state& ms) {
  const project_cards& p = ms.project;
  ms.interception = p.interception_coeff_on;
  // A uniform Manning n leaves only an explicit roughness map in force.
  ms.roughness_map = p.manning_n_on ? p.roughness_on : (p.roughness_on || table(ms, presence_roughness));
  ms.ov_con_trans = p.ov_con_trans;
  // Only the value 1 turns on the contaminant and nutrient switches; with any other value they
  // keep what they had.
  if (p.ov_con_trans == 1) {
    ms.contaminants = 1;
    ms.nutrient_switch = 1;
  }
  ms.all_contam_output = p.all_contam_output;
  ms.wetlands = table(ms, presence_wetlands);
  // Without the retention card the depth is 0.0, whatever value the card record holds.
  ms.uniform_retention = p.retention_on ? p.retention : 0.0;
}

void set_weather(model_state& ms) {
  const project_cards& p = ms.project;
  // One evapotranspiration table stands in for all five vegetation and soil maps below, so each
  // switch is on when either its own card or the table is given.
  const bool et_table = table(ms, presence_evapotranspiration);
  ms.long_term = p.long_term;
  ms.evapotranspiration = p.et_calc_penman || p.et_calc_deardorff;
  ms.albedo_map = p.albedo_on || et_table;
  ms.vheight_map = p.vheight_on || et_table;
  ms.tcoeff_map = p.tcoeff_on || et_table;
  ms.canopy_map = p.canopy_on || et_table;
  ms.wilting_point_map = p.wilting_point_on || et_table;
  // A threshold below 1e-5, zero and negative values included, is replaced by 0.05. A card value
  // of 0.000001 becomes 0.05, while 0.001 is kept.
  ms.event_min_q = p.event_min_q < 1e-5 ? 0.05 : p.event_min_q;
  // The three depths are held in centimetres from here on: a card value of 0.5 becomes 50.0. The
  // card records keep the unconverted values, so the two must not be mixed.
  ms.soil_moist_depth = p.soil_moist_depth * 100.0;
  ms.top_layer_depth = p.top_layer_depth * 100.0;
  ms.mixing_layer_depth = p.mixing_layer_depth * 100.0;
}

void set_channel(model_state& ms) {
  const project_cards& p = ms.project;
  // All four switches are cleared first, so that a method without a case, such as 0, leaves every
  // one off. Methods 2 and 5 both set chan_implicit, which the option checks later refuse; 2 also
  // sets the drain switch.
  ms.chan_explicit = ms.chan_implicit = ms.chan_implicit_drain = ms.chan_mesh = 0;
  switch (ms.general.chan_method) {
    case 2: ms.chan_implicit = ms.chan_implicit_drain = 1; break;
    case 3: ms.chan_explicit = 1; break;
    case 4: ms.chan_mesh = 1; break;
    case 5: ms.chan_implicit = 1; break;
    default: break;
  }
  // The channel cards below are taken over only for explicit routing (method 3). For other methods
  // these fields of model_state keep their earlier values, even when the cards are in the project
  // file.
  if (!ms.chan_explicit) return;
  ms.overbank_flow = p.overbank_flow;
  ms.overland_backwater = p.overland_backwater;
  ms.head_bound = p.head_bound;
  ms.bound_depth = p.bound_depth;
  ms.bound_ts = p.bound_ts_on;
  ms.k_river = p.k_river;
  ms.m_river = p.m_river;
  ms.m_lake = p.m_lake;
  ms.stream_loss = p.stream_loss;
  ms.first_order_chan_q = p.first_order_chan_q;
  ms.chan_decay_coef = p.chan_decay_coef;
  ms.chan_disp_coef = p.chan_disp_coef;
  ms.init_chan_conc = p.init_chan_conc;
  ms.out_con_location = p.out_con_location_on;
  ms.out_mass_location = p.out_mass_location_on;
  ms.chan_con_trans = p.chan_con_trans;
  // Adds to the switch and never clears it, since set_overland may already have turned it on for
  // overland transport.
  if (p.chan_con_trans == 1) ms.nutrient_switch = 1;
  ms.grid_stream = 1;
  // Two cards can ask for the same thing, for writing here and for reading on the next line;
  // either one is enough.
  ms.write_chan_hotstart = p.explic_backwater_on || p.write_chan_hotstart_on;
  ms.read_chan_hotstart = p.explic_hotstart_on || p.read_chan_hotstart_on;
}

void set_soil(model_state& ms) {
  const project_cards& p = ms.project;
  // Set first because the lines below and many option checks follow this pointer without testing
  // it for null.
  ms.infil = &infil_method_of(ms.general.infil_method);
  // The moisture map is on with any mapping table file, whichever tables it holds; the Green-Ampt
  // maps below also need their own table to be present.
  ms.moisture_map = p.moisture_on || p.mapping_table_on;

  ms.water_table = p.water_table_on;
  // Groundwater is taken over only inside the water table option: a gw_simulation card without a
  // water table card has no effect here.
  if (ms.water_table) {
    ms.gw_assign_theta = p.gw_assign_theta;
    ms.gw_simulation = p.gw_simulation;
    if (ms.gw_simulation) {
      // Groundwater forces stream loss on, whatever the card says. This is why set_soil must run
      // after set_channel, which would otherwise write the card's value back over it under
      // explicit routing.
      ms.stream_loss = 1;
      ms.gw_timestep = p.gw_timestep;
    }
  }
  ms.sacramento = p.sacramento_on;

  // Green-Ampt parameters may come from the mapping table.
  const bool ga_table =
      (ms.infil->green_ampt_maps || ms.long_term) && table(ms, presence_ga_infiltration);
  ms.conductivity_map = p.conductivity_on || ga_table;
  ms.capillary_map = p.capillary_on || ga_table;
  ms.porosity_map = p.porosity_on || ga_table;
  ms.pore_index_map = p.pore_index_on || ga_table;
  ms.residual_sat_map = p.residual_sat_on || ga_table;

  const bool any_method = ms.infil->type != infil_type::none;
  // Without an infiltration method there is no rate to write, so the card is set aside.
  ms.rate_of_infil = any_method && p.rate_of_infil_on;
}

// Tells whether a card stood in the file, which its value cannot show when it equals the default.
// The match is exact, and callers pass keywords in lower case.
bool card_given(const project_cards& p, const char* keyword) {
  return std::find(p.cards_given.begin(), p.cards_given.end(), keyword) != p.cards_given.end();
}

void set_precipitation(model_state& ms) {
  const general_cards& g = ms.general;
  const precip_cards& pc = ms.precip;
  ms.uniform_rain = ms.precip_from_file = ms.rain_inv_distance = ms.rain_nearest = ms.uniform_event = 0;
  // Source 0 is uniform rain, one event whose start is known now from the start cards. For rain
  // from a file the dates and start time are not set here.
  if (pc.precip_source == 0) {
    ms.uniform_rain = 1;
    ms.uniform_event = 1;
    ms.rain_intensity = pc.rain_intensity;
    ms.rain_duration = pc.rain_duration;
    const calendar_fields start{g.start_date[0], g.start_date[1], g.start_date[2], g.start_time[0], g.start_time[1],
                                0.0};
    ms.current_date = start;
    ms.event_date = start;
    const double t = julian_date(start.year, start.month, start.day, start.hour, start.minute, 0.0);
    // The clock, the run start and the first event start share one Julian time, so elapsed time
    // begins at zero for all three.
    ms.current_time = ms.run_start = ms.event_start_times[0] = t;
  } else {
    ms.precip_from_file = 1;
    // Values of the card other than 0 and 1 leave both interpolation switches off.
    if (pc.gauge_interpolation == 0) ms.rain_inv_distance = 1;
    if (pc.gauge_interpolation == 1) ms.rain_nearest = 1;
  }
}

void set_outputs(model_state& ms) {
  const project_cards& p = ms.project;
  ms.grid_maps = ms.dataset_maps = ms.binary_maps = 0;
  switch (ms.general.map_type) {
    case 0: ms.grid_maps = 1; break;
    case 1: ms.dataset_maps = 1; break;
    // Binary maps are a kind of dataset map: type 2 sets both switches, so a test of dataset_maps
    // alone also catches the binary case.
    case 2: ms.dataset_maps = ms.binary_maps = 1; break;
    default: break;
  }
  // One card value gives two file names, one for depth and one for discharge.
  const chan_hotstart_names in = chan_hotstart_pair(p.read_chan_hotstart);
  const chan_hotstart_names out = chan_hotstart_pair(p.write_chan_hotstart);
  ms.hotstart_in_depth = in.depth;
  ms.hotstart_in_q = in.discharge;
  ms.hotstart_out_depth = out.depth;
  ms.hotstart_out_q = out.discharge;
  ms.units = ms.general.units;
  ms.qout_cfs = ms.general.qout_cfs;
  ms.quiet = ms.general.quiet;
  ms.analyzers = p.analyzers_on;
  ms.analyzer_file = p.analyzers;
}

}  // namespace

bool read_project_cards(const std::string& project_file, model_state& ms) {
  // ms.optimize still holds what the caller set, because the card is copied later; a calibration
  // trial therefore prints no line for each run.
  if (!ms.optimize && prints_notices(ms) && !global_quiet)
    std::printf("reading run parameters from project file: %s\n", project_file.c_str());

  read_project_file(project_file, ms.project, ms.general, ms.precip);
  // Only a file that could not be opened gives false. Other codes stored while reading come back
  // with true, so the caller must test error_record before it uses the cards.
  if (ms.general.project_not_opened) {
    error_record.set(err_project_not_found);
    error_record.stop = 1;
    return false;
  }
  return true;
}

void read_run_parameters(const std::string& project_file, model_state& ms) {
  if (read_project_cards(project_file, ms)) copy_run_parameters(ms);
}

void copy_run_parameters(model_state& ms) {
  const project_cards& p = ms.project;
  const general_cards& g = ms.general;
  const bool timestep_given = card_given(p, "timestep");
  // Dates and durations are checked before anything else, since the Julian times below are
  // computed from them. The duration check runs only when the dates passed, so one fault is
  // reported at a time.
  std::string fault = card_date_fault(g);
  if (fault.empty()) fault = card_duration_fault(g, ms.precip, timestep_given, card_given(p, "rain_duration"));
  if (!fault.empty()) {
    // The fault begins "card KEYWORD gives": the line that gives it follows.
    std::string keyword = fault.substr(5, fault.find(' ', 5) - 5);
    // The fault names the card in capitals, while cards are looked up in lower case. For "card
    // TIMESTEP gives" the space is found at 13, so 8 characters from position 5 give TIMESTEP,
    // then timestep. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::printf("\nError: %s.\nCorrect the card in the project file.  TORVA terminating.\n%s", fault.c_str(),
                card_given_at(p, keyword).c_str());
    error_record.set(own_message_code);
    error_record.stop = 1;
    return;
  }

  if (p.pause) pause_on_error = 1;
  // A year of 0 means that no end time was given; end_time_set then stays as it was.
  if (g.end_time[0] != 0) {
    ms.end_time_set = 1;
    ms.end_time = julian_date(g.end_time[0], g.end_time[1], g.end_time[2], g.end_time[3], g.end_time[4], 0.0);
  }
  ms.nutrients = p.nutrients;
  // A borrowed pointer: the container stays owned by the card record, so vok is valid only as long
  // as ms.project keeps it.
  if (ms.nutrients) ms.vok = p.nutrient_container.get();

  if (p.q5_input_on || p.q5_fluxes) ms.q5_output = 1;
  // Not opened for map type 4, which is refused just below, so that a refused run does not create
  // the file.
  if (p.q5_input_on && g.map_type != map_type_zern) open_q5_inflow(ms);
  if (g.map_type == map_type_zern) {
    // The ZERN map format is not in this build.
    refuse_not_built({"MAP_TYPE 4"});
    error_record.set(own_message_code);
    error_record.stop = 1;
    return;
  }

  // Both checklists must be filled before the set_ helpers, which ask table() whether a mapping
  // table replaces a card.
  if (p.mapping_table_on) check_mapping_tables(p.mapping_table, ms.mapping_table_presence);
  if (p.st_mapping_table_on) check_stream_mapping_tables(p.st_mapping_table, ms.stream_table_presence);

  set_overland(ms);
  set_weather(ms);
  // This overwrites the flag a calibration caller set before reading; check_options in the driver
  // sets it to 1 again when the run has a calibration record.
  ms.optimize = p.optimize_on;
  ms.optimize_sed = p.optimize_sed;
  ms.sed_options.erosion_on = p.soil_erosion;
  ms.sed_options.adjust_channel_bed = p.adjust_channel_bed;
  set_channel(ms);
  set_soil(ms);
  set_precipitation(ms);
  set_outputs(ms);

  ms.super_quiet = p.super_quiet;
  if (!ms.super_quiet && prints_notices(ms)) std::printf("\nfinished reading project file\n");
}

// ---- Option checks ----

namespace {

struct option_check {
  int code;
  // True when the conflict is present, not when the options are in order.
  bool (*holds)(const model_state&);
  bool warning;  // reported at once; the checks go on
};

int hmet_formats(const project_cards& p) {
  // Each card counts as 0 or 1 whatever its stored value, so the sum is the number of formats
  // given: 0 is refused for a long-term run, 2 or more for any run.
  return (p.hmet_surfaways_on != 0) + (p.hmet_samson_on != 0) + (p.hmet_zub_on != 0);
}

// Long-term Penman-Monteith without the Richards method and without an
// evapotranspiration table: every vegetation map must be given.
bool penman_needs_maps(const model_state& ms) {
  return ms.long_term && ms.project.et_calc_penman && ms.infil->type != infil_type::richards &&
         !table(ms, presence_evapotranspiration);
}

// The order matters: the first refusal ends the walk, so when several conflicts exist only the
// earliest in the table is stored.
const option_check checks_before_rux[] = {
    {err_manning_and_roughness,
     [](const model_state& m) { return m.project.manning_n_on && m.project.roughness_on; }, false},
    {err_penman_and_deardorff,
     [](const model_state& m) { return m.long_term && m.project.et_calc_penman && m.project.et_calc_deardorff; },
     false},
    {err_two_hydromet_formats, [](const model_state& m) { return hmet_formats(m.project) >= 2; }, false},
    {err_no_et_method,
     [](const model_state& m) { return m.long_term && !m.project.et_calc_penman && !m.project.et_calc_deardorff; },
     false},
    {err_no_precipitation,
     [](const model_state& m) { return m.uniform_rain && (!(m.rain_intensity > 0.0) || !(m.rain_duration > 0.0)); },
     false},
    {err_long_term_no_redistribution,
     [](const model_state& m) { return m.long_term && !m.infil->keeps_soil_water; },
     false},
    {err_no_albedo,
     [](const model_state& m) {
       return m.long_term && !m.albedo_map && m.infil->type != infil_type::richards &&
              !table(m, presence_evapotranspiration);
     },
     false},
    {err_no_vegetation_height, [](const model_state& m) { return penman_needs_maps(m) && !m.vheight_map; }, false},
    {err_no_transmission_coeff, [](const model_state& m) { return penman_needs_maps(m) && !m.tcoeff_map; }, false},
    {err_no_canopy_resistance, [](const model_state& m) { return penman_needs_maps(m) && !m.canopy_map; }, false},
    {err_no_wilting_point, [](const model_state& m) { return penman_needs_maps(m) && !m.wilting_point_map; }, false},
    // A long-term run reads its weather hour by hour: without a file it has none.
    {err_long_term_no_weather, [](const model_state& m) { return m.long_term && hmet_formats(m.project) == 0; },
     false},
    // Left out (its default -999.9): a value given out of range is refused
    // with the Richards columns, naming its line.
    {err_no_aquifer_delta_z,
     [](const model_state& m) {
       return m.infil->type == infil_type::richards && m.gw_simulation && m.project.aquifer_delta_z < 0.0 &&
              !card_given(m.project, "aquifer_delta_z");
     },
     false},
    {err_implicit_channel, [](const model_state& m) { return m.chan_implicit != 0; }, false},
    {warn_channel_without_routing,
     [](const model_state& m) {
       // Channel input was given but method 0 routes nothing. This is only a warning, and the run
       // goes on without a channel.
       return m.general.chan_method == 0 && (!m.project.channel_input.empty() || !m.project.stream_cell.empty());
     },
     true},
    {err_gw_porosity_twice,
     [](const model_state& m) {
       return m.gw_simulation && m.project.gw_porosity_map_on && m.project.gw_unif_porosity_on;
     },
     false},
    {warn_gw_porosity_none,
     [](const model_state& m) {
       // Warns only when all three sources of the porosity are absent: the map, the uniform value
       // and the groundwater table.
       return m.gw_simulation && !m.project.gw_porosity_map_on && !m.project.gw_unif_porosity_on &&
              !table(m, presence_groundwater);
     },
     true},
    {err_gw_hycond_twice,
     [](const model_state& m) { return m.gw_simulation && m.project.gw_hycond_map_on && m.project.gw_unif_hycond_on; },
     false},
    {warn_gw_hycond_none,
     [](const model_state& m) {
       return m.gw_simulation && !m.project.gw_hycond_map_on && !m.project.gw_unif_hycond_on &&
              !table(m, presence_groundwater);
     },
     true},
    {err_gw_and_sacramento, [](const model_state& m) { return m.gw_simulation && m.sacramento; }, false},
    {warn_q5_fluxes_without_input, [](const model_state& m) { return m.project.q5_fluxes && !m.project.q5_input_on; },
     true},
};

// Kept apart from the first table so that the lines about the RUX environment are printed before
// any of these refusals.
const option_check rux_checks[] = {
    {err_rux_no_model, [](const model_state& m) { return m.project.rux && !m.project.virn_on; }, false},
    {err_rux_event_num_missing,
     [](const model_state& m) {
       // The card was given but its number is negative; 0 is accepted.
       return m.project.rux && m.project.rux_event_num_on && m.project.rux_event_num < 0;
     },
     false},
    {err_rux_groundwater, [](const model_state& m) { return m.project.rux && m.gw_simulation; }, false},
    {err_virn_without_rux, [](const model_state& m) { return m.project.virn_on && !m.project.rux; }, false},
};

// Walks the checks in order; true when one stored a stopping code.
template <std::size_t N>
bool run_checks(model_state& ms, const option_check (&checks)[N]) {
  for (const option_check& c : checks) {
    if (!c.holds(ms)) continue;
    error_record.set(c.code);
    if (!c.warning) return true;
    // A warning is reported here, before the next check can store its own code over it. A refusal
    // is left in error_record for the caller to report.
    report_error(error_record);
  }
  return false;
}

// The rain comes from one source: the later of PRECIP_FILE and PRECIP_UNIF
// would silently set the other aside.
bool refuse_two_rain_sources(const model_state& ms) {
  // Looks at which cards were given, not at precip_source, because that holds a single choice and
  // cannot show that both were present.
  if (!card_given(ms.project, "precip_file") || !card_given(ms.project, "precip_unif")) return false;
  print_message(summary_log, "\nError: project file " + ms.project_file_path +
                                 " gives two rain sources, card PRECIP_FILE (the rain gage file " +
                                 ms.precip.precip_file +
                                 ") and card PRECIP_UNIF (uniform rain of RAIN_INTENSITY for RAIN_DURATION); "
                                 "remove one of the two cards.\n");
  error_record.set(err_two_rain_sources);
  error_record.stop = 1;
  return true;
}

void print_rux_lines(const model_state& ms) {
  const project_cards& p = ms.project;
  if (!p.rux) return;
  std::printf("Running TORVA in RUX environment\n");
  if (p.virn_on) std::printf("TORVA will share data with VIRN through file: %s\n", p.virn.c_str());
  if (p.rux_event_num_on) std::printf("This is an event call of TORVA by RUX, rux_event_num=%d\n", p.rux_event_num);
}

}  // namespace

// Needs the switches from copy_run_parameters. Each refusal returns at once, so the adjustments at
// the end are made only for a set of options that passed every check.
void check_project_options(model_state& ms) {
  if (refuse_two_rain_sources(ms)) return;
  if (run_checks(ms, checks_before_rux)) return;
  print_rux_lines(ms);
  if (run_checks(ms, rux_checks)) return;

  // Layered soil and Richards take these properties from their soil tables.
  if (ms.infil->soil_types)
    ms.moisture_map = ms.conductivity_map = ms.capillary_map = ms.porosity_map = ms.pore_index_map =
        ms.residual_sat_map = 0;
  // Channel sediment needs both explicit routing and soil erosion; otherwise the switch is left as
  // it was.
  if (ms.chan_explicit && ms.sed_options.erosion_on) ms.chan_sediment = 1;
  // Cleared in the card record itself, so code that reads the card later also finds the output
  // off.
  if (!ms.chan_explicit) ms.project.chan_discharge_on = 0;
}
