#include "subsurface/soil_hot_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>

#include "base/event_record.h"
#include "base/file_handle.h"
#include "base/hot_start_moment.h"
#include "base/text_format.h"
#include "input/grid_record.h"
#include "input/value_limits.h"
#include "input/text_reader.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/infil_event_hooks.h"
#include "subsurface/richards_curves.h"
#include "subsurface/soil_checks.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_hot_bounds.h"
#include "subsurface/soil_record.h"
#include "subsurface/soil_view.h"
#include "subsurface/soil_zone_layout.h"
#include "subsurface/subsurface_setup_view.h"

namespace {

constexpr const char* first_line = "TORVA soil hot start";

// A carried value per cell: a per-cell array, or (layer 1..3) a content of
// THETA_ML. `contents`: placed when read, before the starting state is built
// on it, and again over what the set-up made of them (a table at the ground
// saturates them where the run that wrote them held them as they were);
// otherwise a store placed by restore_soil_hot_stores. `depth`: the
// zone's depth, compared with the one this run's water table gives.
// `marks`: a step of the event's step counter (a whole number, 0 for none)
// up to `most`. `run_wide`: one value of the run, the same on every row (a
// whole number up to `most`). `range`: what a value read may be.
//
// The ranges of the values that are not whole numbers: a water content lies
// within 0 to 1; an infiltration (the event's, the pulse's, the zone's not
// yet taken), a zone's depth or store, a wetting front's depth is 0 or more;
// a store of the zone's upper or lower part holds at most the part's pore
// space at the zone depth its row gives; what passed to the aquifer is part
// of the event's infiltration its row gives; the infiltration the zone has
// not yet taken is water the zone takes, at most its whole pore space at the
// depth its row gives.
enum class value_range {
  any,
  content,
  not_negative,
  upper_store,
  lower_store,
  within_infiltration,
  zone_pores,
  evaporation_rate  // cm/s, 0 to most_pet_rate_cm_h
};

struct field {
  const char* name;
  array1d<double> soil_record::*cells = nullptr;
  int layer = 0;
  bool contents = false;
  bool depth = false;
  array1d<int> soil_record::*marks = nullptr;
  int soil_record::*run_wide = nullptr;
  int most = 0;
  value_range range = value_range::any;
};

constexpr field theta_init{
    .name = "theta_init", .cells = &soil_record::theta_init, .contents = true, .range = value_range::content};
constexpr field cum_inf{
    .name = "event_infiltration_m", .cells = &soil_record::cum_inf, .range = value_range::not_negative};
constexpr field ga_passed{
    .name = "passed_to_aquifer_m", .cells = &soil_record::ga_passed, .range = value_range::within_infiltration};
constexpr field zone_depth{
    .name = "zone_depth_cm", .cells = &soil_record::sm_depth, .depth = true, .range = value_range::not_negative};
constexpr field top_store{
    .name = "zone_upper_store_cm", .cells = &soil_record::sm_top_store, .range = value_range::upper_store};
constexpr field low_store{
    .name = "zone_lower_store_cm", .cells = &soil_record::sm_low_store, .range = value_range::lower_store};
constexpr field not_taken{
    .name = "infiltration_not_in_zone_m", .cells = &soil_record::inf_since_et, .range = value_range::zone_pores};
constexpr field layer1{.name = "theta_layer1", .layer = 1, .contents = true, .range = value_range::content};
constexpr field layer2{.name = "theta_layer2", .layer = 2, .contents = true, .range = value_range::content};
constexpr field layer3{.name = "theta_layer3", .layer = 3, .contents = true, .range = value_range::content};
// The redistribution's wetted profile and the pulse it is in: water contents
// placed with the stores.
constexpr field theta_wet{
    .name = "theta_wetted_profile", .cells = &soil_record::theta_wet, .range = value_range::content};
constexpr field theta_top{.name = "theta_profile_top", .cells = &soil_record::theta_top, .range = value_range::content};
constexpr field pulse_inf{
    .name = "pulse_infiltration_m", .cells = &soil_record::pulse_inf, .range = value_range::not_negative};
constexpr int most_steps = 2147483647;
constexpr field ponding_step{.name = "ponding_step", .marks = &soil_record::iter_pond_1, .most = most_steps};
constexpr field redistributed_step{.name = "redistributed_step", .marks = &soil_record::iter_n, .most = most_steps};
constexpr field below_capacity_step{
    .name = "below_capacity_step", .marks = &soil_record::iter_i_less_k, .most = most_steps};
// 0 one profile; 1 a new pulse saturates the redistributed one; 2 a new front above it.
constexpr field profiles{.name = "profiles_state", .marks = &soil_record::no_wat_prof, .most = 2};
constexpr field event_step{.name = "event_step", .run_wide = &soil_record::event_infil_steps, .most = most_steps};
// The profile restarted from the zone once the table reached the ground.
constexpr field zone_restarted{.name = "zone_restarted", .run_wide = &soil_record::redist_restart, .most = 1};
// The layered wetting front's depth.
constexpr field wetting_front{
    .name = "wetting_front_cm", .cells = &soil_record::wetdep, .range = value_range::not_negative};
// Whether the water table's return to the surface is switched on.
constexpr field exfiltrating{.name = "exfiltrating", .run_wide = &soil_record::exfil_on, .most = 1};

// The Richards column's sub-step (h), the flux at its top (cm/h) and the
// kind of that boundary (1 flux, 2 ponded, 3 saturated), which an event's
// start sets afresh: placed again after the start of the event they go on in.
constexpr field column_step{.name = "substep_h", .cells = &soil_record::dtr};
constexpr field top_flux{.name = "top_flux_cm_h", .cells = &soil_record::inf_rate};
constexpr field top_boundary{.name = "top_boundary", .marks = &soil_record::bound_type, .most = 3};
// Whether the aquifer's last step rebuilt the column as one saturated node
// at the surface (the table at or above the ground): the cell exfiltrates
// in the next step.
constexpr field table_at_surface{.name = "table_at_surface", .marks = &soil_record::yes_exfil, .most = 1};

// A Richards row: these values, then the column.
std::vector<field> richards_lead() { return {exfiltrating, column_step, top_flux, top_boundary, table_at_surface}; }

// What each method carries; Richards these lead values and its columns.
std::vector<field> fields_of(infil_type type, bool aquifer) {
  switch (type) {
    case infil_type::green_ampt:
      // Over the aquifer the fronts' water past the table is the aquifer's.
      if (aquifer) return {theta_init, cum_inf, ga_passed};
      return {theta_init, cum_inf};
    case infil_type::redist:
      return {theta_init,   zone_depth,         top_store,          low_store,           not_taken,
              theta_wet,    theta_top,          cum_inf,            pulse_inf,           ponding_step,
              redistributed_step, below_capacity_step, profiles, event_step, zone_restarted, exfiltrating};
    case infil_type::layered:
      return {layer1, layer2, layer3, zone_depth, top_store, low_store, not_taken, cum_inf, wetting_front,
              exfiltrating};
    case infil_type::richards:
      return richards_lead();
    default:
      return {};
  }
}

constexpr const char* richards_column_fields =
    "nodes_in_column nodes_written then per node: thickness_cm theta head_cm";

const double* value_at(const soil_record& s, const field& f, std::size_t k) {
  if (f.layer > 0)
    return s.THETA_ML && k < s.THETA_ML.rows() ? &s.THETA_ML[k][static_cast<std::size_t>(f.layer)] : nullptr;
  if (!f.cells) return nullptr;
  const array1d<double>& a = s.*(f.cells);
  return a && k < a.size() ? &a[k] : nullptr;
}

double* value_at(soil_record& s, const field& f, std::size_t k) {
  return const_cast<double*>(value_at(static_cast<const soil_record&>(s), f, k));
}

// A whole-number field's place: a cell's marker or the run's value.
const int* whole_at(const soil_record& s, const field& f, std::size_t k) {
  if (f.run_wide) return &(s.*(f.run_wide));
  if (!f.marks) return nullptr;
  const array1d<int>& a = s.*(f.marks);
  return a && k < a.size() ? &a[k] : nullptr;
}

int* whole_at(soil_record& s, const field& f, std::size_t k) {
  return const_cast<int*>(whole_at(static_cast<const soil_record&>(s), f, k));
}

bool whole_field(const field& f) { return f.marks || f.run_wide; }

// Places a value read into the field of cell k.
void place_value(soil_record& s, const field& f, std::size_t k, double x) {
  if (int* n = whole_field(f) ? whole_at(s, f, k) : nullptr) *n = static_cast<int>(x);
  if (double* at = whole_field(f) ? nullptr : value_at(s, f, k)) *at = x;
}

// The value a cell's row gives the field.
void write_value(std::FILE* out, const soil_record& s, const field& f, std::size_t k) {
  if (whole_field(f)) {
    const int* n = whole_at(s, f, k);
    std::fprintf(out, " %d", n ? *n : 0);
    return;
  }
  const double* value = value_at(s, f, k);
  std::fprintf(out, " %.17g", value ? *value : 0.0);
}

std::string field_line(const soil_record& soil, bool aquifer) {
  std::string line = "fields";
  for (const field& f : fields_of(soil.infil->type, aquifer)) line += std::string(" ") + f.name;
  return soil.infil->type == infil_type::richards ? line + " " + richards_column_fields : line;
}

// The columns' nodes a cell's arrays hold (node 0 is the ghost above the ground).
int column_nodes(const soil_record& s) { return s.THETA ? static_cast<int>(s.THETA.cols()) - 1 : 0; }

void write_richards_row(std::FILE* f, const soil_record& s, std::size_t k) {
  for (const field& x : richards_lead()) write_value(f, s, x, k);
  const int nodes = column_nodes(s);
  std::fprintf(f, " %d %d", s.numcells[k], nodes);
  for (int j = 1; j <= nodes; ++j)
    std::fprintf(f, " %.17g %.17g %.17g", s.DZ[k][j], s.THETA[k][j], s.PHEAD[k][j]);
}

// ---- Reading ----

bool first_word_is(const std::string& line, const char* key) {
  std::vector<std::string> words;
  append_words(line, words);
  return !words.empty() && words[0] == key;
}

struct state_reader {
  const subsurface_setup_view& v;
  file_handle& file;
  std::string name;
  int line_number = 0;
  std::string line;
  std::vector<field> fields = {};       // the fields of a row, in order
  std::vector<double> first_row = {};  // cell 1's values, which the run's values repeat

  bool next() {
    if (read_line(line, file) != 1) return false;
    ++line_number;
    return true;
  }

  bool refuse(const std::string& what) const {
    stop_soil_setup(format_text("\nError in the soil-moisture hot start's state file %s, line %d: ", name.c_str(),
                                line_number) +
                    what + "\nTORVA terminating.\n");
    return false;
  }

  // The header line `key ...`: the words after the key.
  bool header(const char* key, std::vector<std::string>& words) {
    if (!next()) return refuse(format_text("the file ends before its \"%s\" line.", key));
    words.clear();
    append_words(line, words);
    if (words.empty() || words[0] != key)
      return refuse(format_text("\"%s\" is not the \"%s\" line the file must hold here.", line.c_str(), key));
    words.erase(words.begin());
    return true;
  }
};

// ---- How the writing run ended ----

// After the cells' rows (and the water in transit): "run_ended
// between_events", or "run_ended in_event <n>" when the run ended in event n
// of its precipitation file (an END_TIME or the end of its weather data
// found it in progress). A file written before the line was ends without
// it; it is taken as ended between events, as such files were read.
constexpr const char* run_end_key = "run_ended";
constexpr const char* between_events = "between_events";
constexpr const char* in_event = "in_event";

// After it, the time the run ended ("ended_at <Julian days>") and one line
// per process clock ("process_clock <name> <interval s> <last run> <next
// run>", Julian days).
constexpr const char* ended_at_key = "ended_at";
constexpr const char* clock_key = "process_clock";

void write_run_end(std::FILE* f, const hot_run_end& end) {
  if (end.open_event > 0)
    std::fprintf(f, "%s %s %d\n", run_end_key, in_event, end.open_event);
  else
    std::fprintf(f, "%s %s\n", run_end_key, between_events);
  std::fprintf(f, "%s %.17g\n", ended_at_key, end.ended_at);
  for (std::size_t k = 0; k < carried_clock_count; ++k) {
    const process_clock& c = end.clocks[k];
    std::fprintf(f, "%s %s %.17g %.17g %.17g\n", clock_key, carried_clock_name(static_cast<carried_clock>(k)),
                 c.interval_s, c.last, c.next);
  }
}

// The trailer's line r.line after the run_ended line: the end's time or a
// clock, each once. False after a refusal.
bool read_end_clock(state_reader& r, soil_hot_state& state, std::vector<bool>& seen) {
  std::vector<std::string> w;
  append_words(r.line, w);
  if (w.size() == 2 && w[0] == ended_at_key) {
    double t = 0.0;
    if (!real_of(w[1], t) || !std::isfinite(t) || t <= 0.0 || seen[carried_clock_count])
      return r.refuse(format_text("\"%s\" is not the line of the time the run ended: \"%s\" and a Julian date "
                                  "above 0, once.",
                                  r.line.c_str(), ended_at_key));
    seen[carried_clock_count] = true;
    state.ended_at = t;
    return true;
  }
  std::size_t k = carried_clock_count;
  for (std::size_t j = 0; w.size() == 5 && j < carried_clock_count; ++j)
    if (w[1] == carried_clock_name(static_cast<carried_clock>(j))) k = j;
  double interval = 0.0, last = 0.0, next = 0.0;
  if (w.empty() || w[0] != clock_key || k == carried_clock_count || seen[k] || !real_of(w[2], interval) ||
      !real_of(w[3], last) || !real_of(w[4], next) || !(interval >= 0.0) || !std::isfinite(interval) ||
      !std::isfinite(last) || !std::isfinite(next))
    return r.refuse(format_text("\"%s\" is not a line this program writes after the \"%s\" line: \"%s\", or "
                                "\"%s\" with a clock's name (each once), its interval (s, 0 or more) and its last and "
                                "next run (Julian days).",
                                r.line.c_str(), run_end_key, ended_at_key, clock_key));
  seen[k] = true;
  process_clock& c = state.clocks[k];
  clock_set_interval(c, interval);
  clock_set_times(c, last, next);
  return true;
}

// The line r.line, a run_ended line. False after a refusal.
bool read_run_end(state_reader& r, int& open_event) {
  std::vector<std::string> w;
  append_words(r.line, w);
  int event = 0;
  const bool between = w.size() == 2 && w[1] == between_events;
  const bool in = w.size() == 3 && w[1] == in_event && whole_of(w[2], event) && event >= 1 && event <= max_events;
  if (!between && !in)
    return r.refuse(format_text("\"%s\" is not a line this program writes: \"%s %s\", or \"%s %s\" and the "
                                "number of the event the run ended in (1 to %d).",
                                r.line.c_str(), run_end_key, between_events, run_end_key, in_event, max_events));
  open_event = in ? event : 0;
  return true;
}

const char* method_name_of_card(const std::string& card) {
  for (const infil_method& m : infil_methods())
    if (card == m.card) return m.name;
  return nullptr;
}

bool read_header(state_reader& r, bool aquifer) {
  const subsurface_setup_view& v = r.v;
  if (!r.next() || r.line != first_line)
    return r.refuse(format_text("the file does not begin with \"%s\": it is not the state file a run writes "
                                "beside its WRITE_SM_HOTSTART map.",
                                first_line));
  std::vector<std::string> w;
  if (!r.header("method", w)) return false;
  if (w.size() != 1) return r.refuse("the method line names one card.");
  if (w[0] != v.soil.infil->card) {
    const char* written = method_name_of_card(w[0]);
    return r.refuse(format_text("the hot start was written by %s (card %s); this run infiltrates by %s (card "
                                "%s), whose state it does not describe. Start this run with the method that wrote "
                                "it, or without READ_SM_HOTSTART.",
                                written ? written : "an unknown method", w[0].c_str(), v.soil.infil->name,
                                v.soil.infil->card));
  }
  if (!r.header("aquifer", w)) return false;
  int written_aquifer = -1;
  if (w.size() != 1 || !whole_of(w[0], written_aquifer) || (written_aquifer != 0 && written_aquifer != 1))
    return r.refuse("the aquifer line holds 1 (GW_SIMULATION) or 0.");
  if ((written_aquifer == 1) != aquifer)
    return r.refuse(format_text("the hot start was written by a run %s GW_SIMULATION; this run %s it, and the "
                                "soil's water is counted %s. Start both runs alike.",
                                written_aquifer ? "with" : "without", aquifer ? "has" : "does not have",
                                "differently over a simulated aquifer"));
  if (!r.header("grid", w)) return false;
  int rows = 0, cols = 0, cells = 0;
  double size = 0.0;
  if (w.size() != 4 || !whole_of(w[0], rows) || !whole_of(w[1], cols) || !whole_of(w[2], cells) ||
      !real_of(w[3], size))
    return r.refuse("the grid line holds the rows, the columns, the cells and the grid size.");
  if (rows != v.grid.rows || cols != v.grid.cols || cells != v.grid.num_cells ||
      std::fabs(size - v.clock.gridsize) > 1e-9 * std::max(1.0, std::fabs(size)))
    return r.refuse(format_text("the hot start was written on a grid of %d rows, %d columns, %d cells of %g m; this "
                                "run's grid has %d rows, %d columns, %d cells of %g m.",
                                rows, cols, cells, size, v.grid.rows, v.grid.cols, v.grid.num_cells,
                                v.clock.gridsize));
  if (!r.next()) return r.refuse("the file ends before its \"fields\" line.");
  const std::string expected = field_line(v.soil, aquifer);
  if (r.line != expected)
    return r.refuse(format_text("\"%s\" is not the fields line this program writes for the method: \"%s\".",
                                r.line.c_str(), expected.c_str()));
  return true;
}

// The row's value of the field named `name`, or NaN when the row has none.
double row_value(const state_reader& r, const std::vector<double>& values, const char* name) {
  for (std::size_t j = 0; j < r.fields.size() && j < values.size(); ++j)
    if (std::string(r.fields[j].name) == name) return values[j];
  return std::nan("");
}

// Why the value `j` of a cell's row lies outside its field's range, or empty.
std::string range_fault(const state_reader& r, int cell, const std::vector<double>& values, std::size_t j) {
  const double x = values[j];
  const field& f = r.fields[j];
  if (whole_field(f)) {
    if (x == std::floor(x) && x >= 0.0 && x <= f.most) return {};
    const std::string allowed = f.most == 1            ? std::string("the whole numbers 0 and 1")
                                : f.most == most_steps ? std::string("the whole numbers from 0")
                                                       : format_text("the whole numbers 0 to %d", f.most);
    return format_text("the %s %g of cell %d lies outside %s.", f.name, x, cell, allowed.c_str());
  }
  const value_range range = f.range;
  if (range == value_range::content && (x < 0.0 || x > 1.0))
    return format_text("the %s %g of cell %d lies outside 0 to 1.", f.contents ? "water content" : f.name, x, cell);
  if (range != value_range::any && range != value_range::content && x < 0.0)
    return format_text("the %s %g of cell %d lies below 0.", f.name, x, cell);
  if (range == value_range::evaporation_rate && x * 3600.0 > most_pet_rate_cm_h)
    return format_text("the %s %g of cell %d is above %g cm/s (%g cm/h), more than any surface evaporates.", f.name,
                       x, cell, most_pet_rate_cm_h / 3600.0, most_pet_rate_cm_h);
  if (range == value_range::within_infiltration) {
    const double event = row_value(r, values, cum_inf.name);
    if (x > event + 1e-9 * std::max(1.0, event))
      return format_text("the %s %g of cell %d is more than the event's infiltration %s %g it is part of.", f.name, x,
                         cell, cum_inf.name, event);
  }
  if (range != value_range::upper_store && range != value_range::lower_store && range != value_range::zone_pores)
    return {};
  // The zone's parts at the depth the row gives, and the pore space of each.
  const soil_zone_layers z = soil_zone_layers_of(r.v.soil, static_cast<std::size_t>(cell));
  const double depth = row_value(r, values, zone_depth.name);
  if (!(z.phi1 > 0.0) || std::isnan(depth)) return {};
  // Without TOP_LAYER_DEPTH the upper part takes the whole zone (the run's
  // set-up gives it the zone's depth after this file is read).
  const double top = z.C > 1e-16 ? z.C : depth;
  if (range == value_range::zone_pores) {
    const double pores_m = (std::min(depth, top) * z.phi1 + std::max(depth - top, 0.0) * z.phi2) / 100.0;
    if (!(pores_m > 0.0) || x <= pores_m * (1.0 + 1e-9) + 1e-12) return {};
    return format_text("the %s %g of cell %d is more than its zone can take: %.4g m, the pore space of the zone %s "
                       "%g cm at porosities %g and %g.",
                       f.name, x, cell, pores_m, zone_depth.name, depth, z.phi1, z.phi2);
  }
  const bool upper = range == value_range::upper_store;
  const double part = upper ? std::min(depth, top) : std::max(depth - top, 0.0);
  const double pores = part * (upper ? z.phi1 : z.phi2);
  if (x <= pores * (1.0 + 1e-9) + 1e-9) return {};
  return format_text("the %s %g of cell %d is more than its part of the zone holds: %.4g cm of %s part %.4g cm "
                     "deep (the zone %s %g cm) at a porosity of %g.",
                     f.name, x, cell, pores, upper ? "an upper" : "a lower", part, zone_depth.name, depth,
                     upper ? z.phi1 : z.phi2);
}

// One cell's row: its number, then `count` values (count < 0: a Richards
// row, the lead values, then the column: its node count and the number of
// nodes that follow). The values are the row's words, each read whole (a
// comma is part of a word, so "0.3,0.2" is no number).
bool read_row(state_reader& r, int cell, int count, std::vector<double>& values) {
  if (!r.next()) return r.refuse(format_text("the file ends before the row of cell %d.", cell));
  std::vector<std::string> words;
  append_words(r.line, words);
  int number = 0;
  if (words.empty() || !whole_of(words[0], number) || number != cell)
    return r.refuse(format_text("the row must begin with the cell number %d.", cell));
  values.clear();
  for (std::size_t w = 1; w < words.size(); ++w) {
    double x = 0.0;
    if (!real_of(words[w], x))
      return r.refuse(format_text("the value %s of cell %d %s.", quoted_value(words[w]).c_str(), cell,
                                  number_fault(words[w], false).c_str()));
    values.push_back(x);
  }
  const bool columns = count < 0;
  const std::size_t lead = columns ? r.fields.size() : values.size();
  std::size_t want = static_cast<std::size_t>(count);
  if (columns) {
    const int nodes = column_nodes(r.v.soil);
    if (values.size() < lead + 2 || values[lead + 1] != nodes || values[lead] < 1 || values[lead] > nodes)
      return r.refuse(format_text("the Richards row of cell %d must give its node count (1 to %d) and the %d nodes "
                                  "this run's columns hold.",
                                  cell, nodes, nodes));
    want = lead + 2 + 3 * static_cast<std::size_t>(nodes);
  }
  if (values.size() != want)
    return r.refuse(format_text("the row of cell %d holds %zu values; the method's state needs %zu.", cell,
                                values.size(), want));
  if (columns && values[lead] != std::floor(values[lead]))
    return r.refuse(format_text("the node count %g of cell %d is not a whole number.", values[lead], cell));
  for (std::size_t j = 0; j < lead; ++j) {
    const field& f = r.fields[j];
    const std::string why = range_fault(r, cell, values, j);
    if (!why.empty()) return r.refuse(why);
    // A value of the run is the same on every row.
    if (f.run_wide && cell > 1 && values[j] != r.first_row[j])
      return r.refuse(format_text("the %s %g of cell %d differs from the %g of cell 1: it is one value of the run.",
                                  f.name, values[j], cell, r.first_row[j]));
  }
  if (cell == 1) r.first_row.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(lead));
  if (!columns) return true;
  // The nodes of a column above 0 cm, the nodes below it (of no use to this
  // column) at 0 cm or more; their water contents within 0 to 1. No node,
  // and not the nodes in use together, thicker than the column set-up laid
  // out (a thicker one would take the column below the aquifer's bottom).
  const double in_use = values[lead];
  const double column = richards_column_depth_cm(r.v.soil, static_cast<std::size_t>(cell));
  double used_depth = 0.0;
  for (std::size_t j = lead + 2; j < values.size(); ++j) {
    const std::size_t at = j - lead - 2;
    const bool content = at % 3 == 1;
    const bool thickness = at % 3 == 0;
    const bool in_column = thickness && static_cast<double>(at / 3 + 1) <= in_use;
    if ((content && (values[j] < 0.0 || values[j] > 1.0)) || (thickness && values[j] < 0.0) ||
        (in_column && !(values[j] > 0.0)))
      return r.refuse(format_text("the %s %g of cell %d lies outside %s.", content ? "water content" : "node thickness",
                                  values[j], cell, content ? "0 to 1" : "the values above 0 cm"));
    if (!thickness) continue;
    if (in_column) used_depth += values[j];
    if (values[j] > column || used_depth > column)
      return r.refuse(format_text("the node thickness %g cm of node %zu of cell %d takes the column%s %g cm deep; "
                                  "this run's column is %g cm deep (its nodes and one node more).",
                                  values[j], at / 3 + 1, cell, in_column ? "'s nodes in use" : "",
                                  in_column ? used_depth : values[j], column));
  }
  return true;
}

void place_contents(const subsurface_setup_view& v, const std::vector<field>& fields) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::vector<double>& row = v.soil.hot_state.cells[k];
    for (std::size_t f = 0; f < fields.size(); ++f)
      if (double* x = fields[f].contents ? value_at(v.soil, fields[f], k) : nullptr) *x = row[f];
  }
}

// A table at or above the ground gave the aquifer the top node's saturated
// content as its coefficient, which the cell's exfiltration takes in the
// next step.
void table_at_surface_coefficient(const soil_record& soil, groundwater_record& gw, std::size_t k) {
  if (soil.yes_exfil[k] == 1 && gw.gw_simulation && k < gw.gw_storage.size()) gw.gw_storage[k] = soil.THETAS[k][1];
}

void place_columns(const subsurface_setup_view& v) {
  const std::vector<field> lead_fields = richards_lead();
  const std::size_t lead = lead_fields.size();
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::vector<double>& row = v.soil.hot_state.cells[k];
    const int nodes = static_cast<int>(row[lead + 1]);
    v.soil.numcells[k] = static_cast<int>(row[lead]);
    for (int j = 1; j <= nodes; ++j) {
      const std::size_t at = lead + 2 + 3 * static_cast<std::size_t>(j - 1);
      v.soil.DZ[k][static_cast<std::size_t>(j)] = row[at];
      v.soil.THETA[k][static_cast<std::size_t>(j)] = row[at + 1];
      v.soil.PHEAD[k][static_cast<std::size_t>(j)] = row[at + 2];
    }
    v.soil.DZ[k][0] = v.soil.DZ[k][1];
    // The values the columns go on with between events (the next event's
    // start sets them afresh; one the run ended in takes them again then).
    for (std::size_t f = 0; f < lead; ++f)
      if (!lead_fields[f].run_wide) place_value(v.soil, lead_fields[f], k, row[f]);
    table_at_surface_coefficient(v.soil, v.groundwater, k);
    richards_column col = column_of(v.soil, i);
    node_props(col, v.soil.numcells[k], v.project.richards_c_option);
    v.soil.surf_theta[k] = v.soil.THETA[k][1];
  }
}

std::string what_the_method_keeps(infil_type type) {
  switch (type) {
    case infil_type::green_ampt:
      return "the water its wetted profiles hold above the fronts over the aquifer";
    case infil_type::redist:
    case infil_type::layered:
      return "a soil zone of two parts with their own water";
    case infil_type::richards:
      return "the water content of every node of its soil columns";
    default:
      return "a state of its own";
  }
}

// ---- The water in transit to the aquifer ----

// The block's header and fields: the recharge (cm), the water the table
// displaced to the surface (m), the soil zone's exchange with the table (cm),
// then what the streams, the channel lakes and the tile drains took from the
// aquifer (m3, below 0 what they gave it). A file written before the last
// three were holds the first three alone.
constexpr const char* transit_line =
    "in_transit_to_aquifer recharge_cm surface_out_m table_exchange_cm streams_m3 lakes_m3 tile_drains_m3";
constexpr const char* soil_transit_line = "in_transit_to_aquifer recharge_cm surface_out_m table_exchange_cm";
const std::vector<field> transit_fields = {{"recharge_cm"}, {"surface_out_m"}, {"table_exchange_cm"},
                                           {"streams_m3"},  {"lakes_m3"},      {"tile_drains_m3"}};
constexpr std::size_t soil_transit_count = 3;

double cell_value(const array1d<double>* a, std::size_t k) { return a && *a && k < a->size() ? (*a)[k] : 0.0; }

void write_transit(std::FILE* f, const soil_record& soil, const groundwater_record& gw, int cells,
                   const exchange_transit& x) {
  std::fprintf(f, "%s\n", transit_line);
  for (int i = 1; i <= cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::fprintf(f, "%d %.17g %.17g %.17g %.17g %.17g %.17g\n", i, cell_value(&soil.gw_recharge, k),
                 cell_value(&soil.gw_surface_out, k), cell_value(&gw.gw_trickery, k), cell_value(x.streams, k),
                 cell_value(x.lakes, k), cell_value(&gw.gw_tile_volume, k) + cell_value(x.tiles_waiting, k));
  }
}

// Reads the block after the cells' rows into the state.
bool read_transit(state_reader& r, soil_hot_state& state, int cells) {
  if (!r.next()) return r.refuse(format_text("the file ends before its \"%s\" line.", transit_line));
  const bool exchanges = r.line == transit_line;
  if (!exchanges && r.line != soil_transit_line)
    return r.refuse(format_text("\"%s\" is not the line of the water in transit to the aquifer: \"%s\".",
                                r.line.c_str(), transit_line));
  const std::size_t count = exchanges ? transit_fields.size() : soil_transit_count;
  r.fields.assign(transit_fields.begin(), transit_fields.begin() + static_cast<std::ptrdiff_t>(count));
  state.transit_line = r.line_number;
  const auto n = static_cast<std::size_t>(cells) + 1;
  std::vector<double>* columns[] = {&state.transit_recharge, &state.transit_surface_out, &state.transit_table,
                                    &state.transit_streams,  &state.transit_lakes,       &state.transit_tiles};
  for (std::vector<double>* c : columns) c->assign(n, 0.0);
  std::vector<double> values;
  const double area = r.v.clock.gridsize * r.v.clock.gridsize;
  for (int i = 1; i <= cells; ++i) {
    if (!read_row(r, i, static_cast<int>(count), values)) return false;
    const auto k = static_cast<std::size_t>(i);
    // What a step can move: the cell's depth from the ground to the
    // aquifer's bottom, all of it water, in the field's unit.
    const double ground = k < r.v.overland.elevation.size() ? r.v.overland.elevation[k] : 0.0;
    const double bottom = k < r.v.groundwater.bottom_elev.size() ? r.v.groundwater.bottom_elev[k] : ground;
    const double depth = most_transit_depth_m(ground, bottom);
    for (std::size_t j = 0; j < count; ++j) {
      const double most = j == 1 ? depth : j < soil_transit_count ? depth * 100.0 : depth * area;
      if (!(std::fabs(values[j]) <= most))
        return r.refuse(format_text("the %s %g of cell %d is more than a step can move: at most %g %s either way, "
                                    "the cell's %g m from the ground to the aquifer's bottom all water.",
                                    transit_fields[j].name, values[j], i, most,
                                    j == 1 ? "m" : j < soil_transit_count ? "cm" : "m3", depth));
      (*columns[j])[k] = values[j];
    }
  }
  return true;
}

// The water in transit goes back where the aquifer's first step takes it.
void place_transit(const soil_view& v) {
  soil_hot_state& state = v.soil.hot_state;
  state.transit_volume = state.transit_recharge_volume = 0.0;
  if (state.transit_recharge.empty() || !v.groundwater.gw_simulation) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  double volume = 0.0, recharge = 0.0;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (k >= state.transit_recharge.size()) break;
    if (v.soil.gw_recharge && k < v.soil.gw_recharge.size()) v.soil.gw_recharge[k] += state.transit_recharge[k];
    if (v.soil.gw_surface_out && k < v.soil.gw_surface_out.size())
      v.soil.gw_surface_out[k] += state.transit_surface_out[k];
    if (v.groundwater.gw_trickery && k < v.groundwater.gw_trickery.size())
      v.groundwater.gw_trickery[k] += state.transit_table[k];
    recharge += state.transit_recharge[k] / 100.0 * area;
    volume += (state.transit_recharge[k] / 100.0 - state.transit_surface_out[k] + state.transit_table[k] / 100.0) *
              area;
  }
  state.transit_recharge.clear();
  state.transit_volume += volume;
  state.transit_recharge_volume = recharge;
}

// ---- The values behind the maps, in full ----

// The block's header and fields: the surface depth (m) and, over a simulated
// aquifer, the head (m) of each cell, which the maps give to six decimals.
constexpr const char* in_full_key = "maps_in_full";
constexpr field surface_depth_field{.name = "surface_depth_m", .range = value_range::not_negative};
constexpr field head_field{.name = "head_m"};
// The soil-moisture map itself: the surface water content the map beside
// the file rounds, by which a map and a state file of one run are known.
constexpr field moisture_field{.name = "water_content", .range = value_range::content};
constexpr double map_rounding = 5e-7;  // the most a map's six decimals leave off

// `moisture`: with the map's water content (a file written before it was
// ends the rows with the head).
std::vector<field> in_full_fields(bool aquifer, bool moisture) {
  std::vector<field> fields = {surface_depth_field};
  if (aquifer) fields.push_back(head_field);
  if (moisture) fields.push_back(moisture_field);
  return fields;
}

std::string in_full_line(bool aquifer, bool moisture = true) {
  std::string line = in_full_key;
  for (const field& f : in_full_fields(aquifer, moisture)) line += std::string(" ") + f.name;
  return line;
}

void write_in_full(std::FILE* f, const soil_record& soil, const groundwater_record& gw,
                   const array1d<double>* surface_depth, int cells) {
  const bool aquifer = gw.gw_simulation != 0;
  std::fprintf(f, "%s\n", in_full_line(aquifer).c_str());
  for (int i = 1; i <= cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::fprintf(f, "%d %.17g", i, cell_value(surface_depth, k));
    if (aquifer) std::fprintf(f, " %.17g", cell_value(&gw.elevgw, k));
    std::fprintf(f, " %.17g\n", cell_value(&soil.surf_theta, k));
  }
}

// Reads the block whose header line was just read into the state.
bool read_in_full(state_reader& r, soil_hot_state& state, bool aquifer, int cells) {
  if (!state.surface_depth_in_full.empty())
    return r.refuse(format_text("the file holds a second \"%s\" block.", in_full_key));
  const bool moisture = r.line == in_full_line(aquifer, true);
  if (!moisture && r.line != in_full_line(aquifer, false))
    return r.refuse(format_text("\"%s\" is not the line of the values behind the maps: \"%s\".", r.line.c_str(),
                                in_full_line(aquifer).c_str()));
  r.fields = in_full_fields(aquifer, moisture);
  state.in_full_line = r.line_number;
  const auto n = static_cast<std::size_t>(cells) + 1;
  std::vector<double> depths(n, 0.0), heads(aquifer ? n : 0, 0.0), contents(moisture ? n : 0, 0.0), values;
  for (int i = 1; i <= cells; ++i) {
    if (!read_row(r, i, static_cast<int>(r.fields.size()), values)) return false;
    const auto k = static_cast<std::size_t>(i);
    depths[k] = values[0];
    if (aquifer) heads[k] = values[1];
    if (moisture) contents[k] = values.back();
  }
  state.surface_depth_in_full = std::move(depths);
  state.heads_in_full = std::move(heads);
  state.moisture_in_full = std::move(contents);
  return true;
}

// The soil-moisture map read and the state file beside it are of one run:
// each cell's water content on the map is the one the state file gives in
// full, to the map's six decimals. `map`: the map's values, per cell [0..N].
bool map_belongs_to_state(state_reader& r, const soil_hot_state& state, const std::vector<double>& map,
                          const std::string& map_name) {
  const std::vector<double>& full = state.moisture_in_full;
  for (std::size_t k = 1; k < full.size() && k < map.size(); ++k) {
    if (std::fabs(full[k] - map[k]) <= map_rounding * (1.0 + 1e-6)) continue;
    r.line_number = state.in_full_line + static_cast<int>(k);
    return r.refuse(format_text("the soil-moisture map %s (card READ_SM_HOTSTART) gives cell %zu a water content of "
                                "%.6f; this state file was written beside a map of %.6f there (its %s %.17g). The "
                                "map and the state file are not of one run: give the map and the state file one run "
                                "wrote together (WRITE_SM_HOTSTART).",
                                map_name.c_str(), k, map[k], full[k], moisture_field.name, full[k]));
  }
  return true;
}

// The full value where the map's value is its six decimals.
bool takes_full_value(double& value, const std::vector<double>& full, std::size_t k) {
  if (k >= full.size() || !(std::fabs(full[k] - value) <= map_rounding * (1.0 + 1e-6))) return false;
  value = full[k];
  return true;
}

// ---- Where the run's passes count from ----

// After how the run ended: "pass_origin", the Julian day the writing run's
// passes counted from, the passes it made to its end and the time step (s)
// they were counted in.
constexpr const char* pass_origin_key = "pass_origin";

void write_pass_origin(std::FILE* f, const pass_origin& passes) {
  std::fprintf(f, "%s %.17g %lld %.17g\n", pass_origin_key, passes.time, passes.passes, passes.time_step_s);
}

// The pass_origin line read into the state: the origin a Julian day above 0,
// the passes a whole number from 0, the time step above 0 s.
bool read_pass_origin(state_reader& r, soil_hot_state& state) {
  if (state.origin_read) return r.refuse(format_text("the file holds a second \"%s\" line.", pass_origin_key));
  std::vector<std::string> words;
  append_words(r.line, words);
  double origin = 0.0, passes = 0.0, step = 0.0;
  constexpr double most_passes = 9007199254740992.0;  // 2^53: every pass a whole number in a double
  if (words.size() != 4 || !real_of(words[1], origin) || !real_of(words[2], passes) || !real_of(words[3], step) ||
      !(origin > 0.0) || !(passes >= 0.0 && passes <= most_passes) || passes != std::floor(passes) ||
      !(step > 0.0))
    return r.refuse(format_text("\"%s\" is not the line of the passes: \"%s\" then the Julian day the writing "
                                "run's passes counted from (above 0), the passes it made (a whole number from 0) and "
                                "the time step in seconds (above 0).",
                                r.line.c_str(), pass_origin_key));
  state.origin_read = true;
  state.origin = {origin, static_cast<long long>(passes), step};
  return true;
}

// Under the Richards columns the aquifer's sweeps take its lines in turn
// first to last and last to first, one order each step:
// "aquifer_sweep_order", the order the writing run's next step would have
// taken (1 or 2).
constexpr const char* sweep_order_key = "aquifer_sweep_order";

bool sweep_order_written(const soil_record& soil, const groundwater_record& gw) {
  return gw.gw_simulation && soil.infil->type == infil_type::richards;
}

// A line "<key> <word>" the file holds once, its word one of two: `chosen`
// 0 for `first`, 1 for `second`; `what` names the line and `choices` the
// words with their meaning in a refusal.
bool read_two_way_line(state_reader& r, const char* key, bool read_before, const char* what, const char* first,
                       const char* second, const char* choices, int& chosen) {
  if (read_before) return r.refuse(format_text("the file holds a second \"%s\" line.", key));
  std::vector<std::string> words;
  append_words(r.line, words);
  if (words.size() != 2 || (words[1] != first && words[1] != second))
    return r.refuse(format_text("\"%s\" is not the line of %s: \"%s\" then %s.", r.line.c_str(), what, key, choices));
  chosen = words[1] == first ? 0 : 1;
  return true;
}

bool read_sweep_order(state_reader& r, soil_hot_state& state) {
  if (!r.v.groundwater.gw_simulation || r.v.soil.infil->type != infil_type::richards)
    return r.refuse(format_text("\"%s\" belongs to the Richards columns over a simulated aquifer; this run has none.",
                                r.line.c_str()));
  int chosen = 0;
  if (!read_two_way_line(r, sweep_order_key, state.sweep_order != 0, "the aquifer's sweep order", "1", "2",
                         "1 (first to last) or 2 (last to first)", chosen))
    return false;
  state.sweep_order = chosen + 1;
  return true;
}

// Plain Green-Ampt: each cell's event infiltration within what the time the
// writing runs took (from their passes' origin to their end) could give it,
// ponded from the first moment. A file without those lines is not held to it.
// ---- The weather hour's potential evapotranspiration ----

// A long-term run's: the block "weather_hour_rates", one row per cell with
// the potential evapotranspiration rate of the weather hour in force at the
// run's end and the demand on the soil (cm/s), as the hour's step computed
// them from the surface at the hour's start.
constexpr const char* hour_rates_key = "weather_hour_rates";
constexpr field pet_field{.name = "pet_rate_cm_s", .range = value_range::evaporation_rate};
constexpr field demand_field{.name = "et_demand_rate_cm_s", .range = value_range::evaporation_rate};

std::string hour_rates_line() {
  return std::string(hour_rates_key) + " " + pet_field.name + " " + demand_field.name;
}

bool hour_rates_written(const soil_record& soil, int cells) {
  const auto n = static_cast<std::size_t>(cells);
  return soil.pet_rate.size() > n && soil.et_demand_rate.size() > n;
}

void write_hour_rates(std::FILE* f, const soil_record& soil, int cells) {
  if (!hour_rates_written(soil, cells)) return;
  std::fprintf(f, "%s\n", hour_rates_line().c_str());
  for (int i = 1; i <= cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::fprintf(f, "%d %.17g %.17g\n", i, soil.pet_rate[k], soil.et_demand_rate[k]);
  }
}

// Reads the block whose header line was just read into the state.
bool read_hour_rates(state_reader& r, soil_hot_state& state, int cells) {
  if (!state.hour_pet_rate.empty())
    return r.refuse(format_text("the file holds a second \"%s\" block.", hour_rates_key));
  if (r.line != hour_rates_line())
    return r.refuse(format_text("\"%s\" is not the line of the weather hour's rates: \"%s\".", r.line.c_str(),
                                hour_rates_line().c_str()));
  r.fields = {pet_field, demand_field};
  const auto n = static_cast<std::size_t>(cells) + 1;
  std::vector<double> pet(n, 0.0), demand(n, 0.0), values;
  for (int i = 1; i <= cells; ++i) {
    if (!read_row(r, i, 2, values)) return false;
    pet[static_cast<std::size_t>(i)] = values[0];
    demand[static_cast<std::size_t>(i)] = values[1];
  }
  state.hour_pet_rate = std::move(pet);
  state.hour_et_demand_rate = std::move(demand);
  return true;
}

// Over a simulated aquifer: "table_reached_ground", 1 when the writing run's
// water table had reached the ground in some cell by its end, else 0. From
// then on a long-term run keeps its surface and soil running between events
// (it never skips a dry spell), so the run that goes on from it must too.
constexpr const char* reached_ground_key = "table_reached_ground";

bool read_reached_ground(state_reader& r, soil_hot_state& state) {
  if (!r.v.groundwater.gw_simulation)
    return r.refuse(format_text("\"%s\" belongs to a run over a simulated aquifer; this run has none.",
                                r.line.c_str()));
  return read_two_way_line(r, reached_ground_key, state.table_reached_ground >= 0,
                           "whether the water table reached the ground", "0", "1",
                           "0 (it had not) or 1 (it had, in some cell)", state.table_reached_ground);
}

bool infiltration_within_the_event(state_reader& r, const soil_hot_state& state) {
  if (!state.origin_read || !state.clocks_read) return true;
  const double seconds = (state.ended_at - state.origin.time) * 86400.0;
  const subsurface_setup_view& v = r.v;
  const std::size_t at = 1;  // event_infiltration_m, after theta_init
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::vector<double>& row = state.cells[k];
    if (row.size() <= at || k >= v.soil.ksat.size() || k >= v.soil.cap_head.size() ||
        k >= v.soil.soil_porosity.size())
      continue;
    const double factor = k < v.soil.area_red_factor.size() ? std::max(v.soil.area_red_factor[k], 1.0) : 1.0;
    const double most = most_green_ampt_infiltration_m(v.soil.ksat[k] * factor,
                                                       v.soil.soil_porosity[k] * v.soil.cap_head[k], seconds);
    if (row[at] <= most * (1.0 + 1e-6) + 1e-9) continue;
    r.line_number = 5 + i;  // the cell's row, after the five header lines
    return r.refuse(format_text("the %s %g of cell %d is more than the cell could take in the %g s from the writing "
                                "run's start to its end (\"%s\", \"%s\" lines): at most %g m, ponded from the first "
                                "moment.",
                                cum_inf.name, row[at], i, seconds, pass_origin_key, ended_at_key, most));
  }
  return true;
}

// Whether the event starting now is the one the hot start was written in.
// An event run has one event, which the run that wrote the hot start was in
// at its end. A long-term run goes on with the event its writer ended in
// (an END_TIME or weather end in the middle of it); every other event, and
// every event after a writer that ended between events, is one the run that
// wrote them would have started afresh too.
bool goes_on_from_hot_start(const soil_view& v) {
  if (v.control.long_term) return v.soil.hot_state.open_event > 0 && v.event.event_number == v.soil.hot_state.open_event;
  return v.clock.pass_started <= 1;
}

}  // namespace

std::string soil_state_file_name(const std::string& map_name) { return map_name + ".state"; }

bool soil_hot_state_written(const soil_record& soil, const groundwater_record&) {
  return soil.infil->type != infil_type::none;
}

bool write_soil_hot_state(const std::string& map_name, const soil_record& soil, const groundwater_record& gw,
                          const grid_record& grid, double gridsize, const hot_run_end& end,
                          const exchange_transit& exchanges) {
  if (!soil_hot_state_written(soil, gw)) return true;
  const bool aquifer = gw.gw_simulation != 0;
  file_handle file;
  if (!open_file_handle(file, soil_state_file_name(map_name), "w")) return false;
  std::FILE* f = file.stream;
  std::fprintf(f, "%s\nmethod %s\naquifer %d\ngrid %d %d %d %.17g\n%s\n", first_line, soil.infil->card,
               aquifer ? 1 : 0, grid.rows, grid.cols, grid.num_cells, gridsize, field_line(soil, aquifer).c_str());
  const std::vector<field> fields = fields_of(soil.infil->type, aquifer);
  for (int i = 1; i <= grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    std::fprintf(f, "%d", i);
    if (soil.infil->type == infil_type::richards) {
      write_richards_row(f, soil, k);
    } else {
      for (const field& x : fields) write_value(f, soil, x, k);
    }
    std::fprintf(f, "\n");
  }
  if (aquifer) write_transit(f, soil, gw, grid.num_cells, exchanges);
  write_in_full(f, soil, gw, end.surface_depth, grid.num_cells);
  write_run_end(f, end);
  write_pass_origin(f, end.passes);
  if (sweep_order_written(soil, gw)) std::fprintf(f, "%s %d\n", sweep_order_key, gw.lsor_order);
  if (aquifer) std::fprintf(f, "%s %d\n", reached_ground_key, gw.gw_at_surface ? 1 : 0);
  write_hour_rates(f, soil, grid.num_cells);
  return close_file_handle(file);
}

bool load_soil_hot_state(const subsurface_setup_view& v, const std::string& map_name) {
  soil_hot_state& state = v.soil.hot_state;
  state = soil_hot_state{};
  const infil_type type = v.soil.infil->type;
  if (type == infil_type::none) return true;
  const bool aquifer = v.groundwater.gw_simulation != 0;
  const std::string name = soil_state_file_name(map_name);
  // Looked for first, so that a missing file is said once, in the soil's
  // own words (or not at all where the method needs none).
  std::error_code missing;
  const bool present = std::filesystem::exists(planned_file_name(name, false), missing);
  file_handle file;
  if (!present || !open_file_handle(file, name, "r")) {
    // Without the aquifer the plain method's soil is no store: the map's
    // content serves as the initial content.
    if (!present && type == infil_type::green_ampt && !aquifer) return true;
    if (!present)
      stop_soil_setup(format_text("\nError: the soil-moisture hot start %s (card READ_SM_HOTSTART) has no state "
                                  "file %s beside it. %s (card %s) keeps %s, which one water content per cell cannot "
                                  "describe; a run writes both with WRITE_SM_HOTSTART. Give the state file, or start "
                                  "without READ_SM_HOTSTART.\nTORVA terminating.\n",
                                  map_name.c_str(), name.c_str(), v.soil.infil->name,
                                  v.soil.infil->card, what_the_method_keeps(type).c_str()));
    else
      stop_soil_setup(format_text("\nError: the soil-moisture hot start's state file %s (beside %s, card "
                                  "READ_SM_HOTSTART) does not open.\nTORVA terminating.\n",
                                  name.c_str(), map_name.c_str()));
    return false;
  }
  // The map's contents as read, before the state takes their place.
  std::vector<double> map_contents(static_cast<std::size_t>(v.grid.num_cells) + 1, 0.0);
  for (std::size_t k = 1; k < map_contents.size() && k < v.soil.surf_theta.size(); ++k)
    map_contents[k] = v.soil.surf_theta[k];
  const std::vector<field> fields = fields_of(type, aquifer);
  state_reader r{v, file, opened_name(file, name), 0, {}, {}};
  r.fields = fields;
  bool ok = read_header(r, aquifer);
  const bool columns = type == infil_type::richards;
  if (ok && columns && (!v.soil.THETA || !v.soil.numcells)) ok = r.refuse("this run has no Richards columns.");
  state.cells.assign(static_cast<std::size_t>(v.grid.num_cells) + 1, {});
  for (int i = 1; ok && i <= v.grid.num_cells; ++i)
    ok = read_row(r, i, columns ? -1 : static_cast<int>(fields.size()), state.cells[static_cast<std::size_t>(i)]);
  if (ok && aquifer) ok = read_transit(r, state, v.grid.num_cells);
  // Nothing but empty lines after the last cell's row, the values behind the
  // maps in full and how the run ended (with where its passes counted from):
  // a row more is one for another grid.
  bool run_end_read = false;
  std::vector<bool> seen(carried_clock_count + 1, false);  // the clocks, then the end's time
  while (ok && r.next()) {
    if (nothing_after(r.line, false)) continue;
    if (!run_end_read && first_word_is(r.line, in_full_key)) {
      ok = read_in_full(r, state, aquifer, v.grid.num_cells);
      continue;
    }
    if (!run_end_read && first_word_is(r.line, run_end_key)) {
      ok = read_run_end(r, state.open_event);
      run_end_read = true;
      continue;
    }
    if (!run_end_read) {
      ok = r.refuse(format_text("the file holds more than the %d cells of the grid.", v.grid.num_cells));
      continue;
    }
    if (first_word_is(r.line, sweep_order_key))
      ok = read_sweep_order(r, state);
    else if (first_word_is(r.line, reached_ground_key))
      ok = read_reached_ground(r, state);
    else if (first_word_is(r.line, hour_rates_key))
      ok = read_hour_rates(r, state, v.grid.num_cells);
    else
      ok = first_word_is(r.line, pass_origin_key) ? read_pass_origin(r, state) : read_end_clock(r, state, seen);
  }
  // The clocks go on only where the file gives every one and the end's time
  // (the weather and channel clocks: where a file written since they were
  // gives them).
  if (ok && run_end_read) {
    const auto weather = static_cast<std::size_t>(carried_clock::weather);
    const auto channel = static_cast<std::size_t>(carried_clock::channel);
    state.weather_clock_read = seen[weather];
    state.channel_clock_read = seen[channel];
    seen[weather] = seen[channel] = true;
    state.clocks_read = std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
    seen[weather] = state.weather_clock_read;
    seen[channel] = state.channel_clock_read;
    if (!state.clocks_read && std::any_of(seen.begin(), seen.end(), [](bool b) { return b; }))
      ok = r.refuse(format_text("the file ends before the time the run ended and every process clock (\"%s\", "
                                "\"%s\" lines) are given.",
                                ended_at_key, clock_key));
  }
  if (ok && type == infil_type::green_ampt) ok = infiltration_within_the_event(r, state);
  if (ok) ok = map_belongs_to_state(r, state, map_contents, map_name);
  close_file_handle(file);
  if (!ok) {
    state = soil_hot_state{};
    return false;
  }
  state.file = r.name;
  state.over_aquifer = aquifer;
  for (const field& f : fields) state.fields.emplace_back(f.name);
  if (state.sweep_order != 0) v.groundwater.lsor_order = state.sweep_order;
  if (state.table_reached_ground == 1) v.groundwater.gw_at_surface = 1;
  if (columns)
    place_columns(v);
  else
    place_contents(v, fields);
  state.pending = true;
  // The fronts and profiles read go on through the run's first event.
  state.fronts_pending = !columns;
  state.columns_pending = columns;
  return true;
}

void restore_soil_hot_stores(const soil_view& v) {
  soil_hot_state& state = v.soil.hot_state;
  place_transit(v);
  if (!state.pending) return;
  state.pending = false;
  const bool aquifer = v.groundwater.gw_simulation != 0;
  const std::vector<field> fields = fields_of(v.soil.infil->type, aquifer);
  const double area = v.clock.gridsize * v.clock.gridsize;
  const bool zone = v.soil.infil->soil_zone;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::vector<double>& row = state.cells[k];
    if (row.size() < fields.size()) continue;
    const double zone_before = zone ? v.soil.sm_store[k] : 0.0;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const field& x = fields[f];
      double* at = whole_field(x) ? nullptr : value_at(v.soil, x, k);
      if (at && x.depth) {
        // The zone's stores belong to the depth they were written for.
        if (std::fabs(*at - row[f]) > 0.01) {
          stop_soil_setup(format_text(
              "\nError: the soil-moisture hot start's state file %s gives the soil zone of cell %d a depth of %.4f "
              "cm; on this run's water table it is %.4f cm deep. Start this run on the heads the run that wrote "
              "it left (hotstart_file, card WATER_TABLE).\nTORVA terminating.\n",
              state.file.c_str(), i, row[f], *at));
          return;
        }
        continue;
      }
      place_value(v.soil, x, k, row[f]);
    }
    if (v.soil.cum_inf_old && v.soil.cum_inf) v.soil.cum_inf_old[k] = v.soil.cum_inf[k];
    if (zone) {
      v.soil.sm_store[k] = v.soil.sm_top_store[k] + v.soil.sm_low_store[k];
      v.soil.init_simple_soil_vol += (v.soil.sm_store[k] - zone_before) / 100.0 * area + v.soil.inf_since_et[k] * area;
    }
    // The surface content the run before ended with, in full where the file
    // gives it: also that of cells whose content the run does not follow
    // from their zone (under a channel lake).
    v.soil.surf_theta[k] = k < state.moisture_in_full.size() ? state.moisture_in_full[k] : surface_content(v.soil, k);
  }
  // The event's step counter goes on from the one read when the run's first
  // event starts (the event start sets it afresh first).
  for (const field& x : fields)
    if (x.run_wide == &soil_record::event_infil_steps) state.event_steps = v.soil.event_infil_steps;
}

void place_map_values_in_full(const soil_view& v) {
  soil_hot_state& state = v.soil.hot_state;
  if (state.surface_depth_in_full.empty()) return;
  // A map that is not the one the state file was written with is of another
  // moment (or another run): refused naming the cell, both files and the
  // moment the state file was written at.
  const auto refuse = [&state](std::size_t k, const char* what, const std::string& map, const char* card,
                               double given, double full, const char* field, const char* writer) {
    const std::string when = state.ended_at > 0.0
                                 ? format_text(" ended at %s (ended_at %.17g) and", moment_text(state.ended_at).c_str(),
                                               state.ended_at)
                                 : std::string();
    stop_soil_setup(format_text(
        "\nError in the soil-moisture hot start's state file %s, line %d: the %s %s (card %s) gives cell %zu a %s of "
        "%.6f m; the run that wrote this state file%s left %.17g m there (%s). The map and the state file are not of one "
        "moment: give the map that run wrote with it (%s).\nTORVA terminating.\n",
        state.file.c_str(), state.in_full_line + static_cast<int>(k), what, map.c_str(), card, k,
        field == head_field.name ? "head" : "surface depth", given, when.c_str(), full, field, writer));
  };
  bool wet = false;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A surface raised to INIT_ELEV_HEAD after the map was read is the
    // card's, not the map's.
    if (v.project.read_ov_hotstart_on && k < v.ov_depth.size()) {
      const double given = v.ov_depth[k];
      if (!takes_full_value(v.ov_depth[k], state.surface_depth_in_full, k) && !v.project.init_elev_head_on) {
        refuse(k, "overland hot start", v.project.read_ov_hotstart, "READ_OV_HOTSTART", given,
               state.surface_depth_in_full[k], surface_depth_field.name, "WRITE_OV_HOTSTART");
        return;
      }
      if (k < v.ov_depth_old.size()) v.ov_depth_old[k] = v.ov_depth[k];
      wet = wet || v.ov_depth[k] > 0.0;
    }
    if (v.groundwater.gw_simulation && v.project.water_table_on && k < v.groundwater.elevgw.size() &&
        k < state.heads_in_full.size()) {
      const double given = v.groundwater.elevgw[k];
      if (!takes_full_value(v.groundwater.elevgw[k], state.heads_in_full, k)) {
        refuse(k, "water table", v.project.water_table, "WATER_TABLE", given, state.heads_in_full[k], head_field.name,
               "hotstart_file");
        return;
      }
    }
  }
  if (wet) v.ov_active = 1;
  state.surface_depth_in_full.clear();
  state.heads_in_full.clear();
}

void resume_hot_columns(const soil_view& v) {
  soil_hot_state& state = v.soil.hot_state;
  if (!state.columns_pending) return;
  state.columns_pending = false;
  if (!goes_on_from_hot_start(v)) return;
  const std::vector<field> lead = richards_lead();
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const std::vector<double>& row = state.cells[k];
    for (std::size_t f = 0; f < lead.size() && f < row.size(); ++f) {
      if (!lead[f].run_wide) place_value(v.soil, lead[f], k, row[f]);
    }
    table_at_surface_coefficient(v.soil, v.groundwater, k);
  }
}

bool continue_hot_fronts(const soil_view& v) {
  soil_hot_state& state = v.soil.hot_state;
  state.carried_volume = 0.0;
  if (!state.fronts_pending) return false;
  state.fronts_pending = false;
  if (!goes_on_from_hot_start(v)) return false;
  double carried = 0.0;
  for (int i = 1; i <= v.grid.num_cells; ++i) carried += v.soil.cum_inf[static_cast<std::size_t>(i)];
  state.carried_volume = carried * v.clock.gridsize * v.clock.gridsize;
  if (state.event_steps > 0) v.soil.event_infil_steps = state.event_steps;
  v.soil.init_soil_water = basin_soil_water(v);
  return true;
}

bool place_exchange_transit(soil_hot_state& state, groundwater_record& gw, int cells, bool lakes_seep) {
  if (state.transit_streams.empty()) return true;
  struct column {
    std::vector<double>& values;
    array1d<double>& target;
    const char* what;
    bool seepage;
    bool received = true;  // the run has the exchange (besides its array)
  };
  const column columns[] = {{state.transit_streams, gw.gw_river_vol, "streams routed by the channel network", true},
                            {state.transit_lakes, gw.lake_source, "channel lakes that seep", true, lakes_seep},
                            {state.transit_tiles, gw.gw_tile_volume, "tile drains of a storm-sewer network", false}};
  double held = 0.0;
  for (const column& c : columns)
    for (int i = 1; i <= cells && static_cast<std::size_t>(i) < c.values.size(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      const double x = c.values[k];
      if (x == 0.0) continue;
      if (!c.received || !c.target || k >= c.target.size()) {
        stop_soil_setup(format_text("\nError in the soil-moisture hot start's state file %s, line %d: cell %d holds "
                                    "%g m3 in transit between the aquifer and the %s; this run has no such "
                                    "exchange. Start it with the network of the run that wrote the file.\nTORVA "
                                    "terminating.\n",
                                    state.file.c_str(), state.transit_line + i, i, x, c.what));
        state.transit_streams.clear();
        return false;
      }
      c.target[k] += x;
      held += x;
      if (c.seepage) (x > 0.0 ? state.seepage_given : state.seepage_taken) += std::fabs(x);
    }
  state.transit_streams.clear();
  state.transit_volume -= held;
  return true;
}

const char* carried_clock_name(carried_clock c) {
  switch (c) {
    case carried_clock::overland: return "overland";
    case carried_clock::infiltration: return "infiltration";
    case carried_clock::evapotranspiration: return "evapotranspiration";
    case carried_clock::groundwater: return "groundwater";
    case carried_clock::weather: return "weather";
    case carried_clock::channel: return "channel";
    case carried_clock::count: break;
  }
  return "none";
}
