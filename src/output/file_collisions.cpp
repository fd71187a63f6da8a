#include "output/file_collisions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error_record.h"
#include "base/file_replace.h"
#include "channel/chan_hotstart.h"
#include "base/file_handle.h"
#include "base/fixed_files.h"
#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/run_carryover.h"
#include "input/stream_tables.h"
#include "output/map_datasets.h"
#include "output/map_quantity.h"
#include "output/map_writer.h"
#include "output/nutrient_outputs.h"
#include "output/output_view.h"
#include "transport/aquatic_env.h"
#include "transport/constituent_hot_start.h"

namespace {

namespace fs = std::filesystem;
using P = project_cards;

// One file of the run as it will be opened.
struct planned_file {
  std::string who{};                      // "card SUMMARY", "the project file"
  std::string given{};                    // the name as given
  std::string path{};                     // absolute, where the naming step opens it
  bool written = false;
  std::string project_cards::*member = nullptr;  // the card's field, for the hot-start pairs
  // A hot start the run writes under a name of its own: the card whose
  // input it may roll over.
  std::string project_cards::*rolls_over_read = nullptr;
  bool grid_series = false;               // a folder of numbered grid files: `path` is the first
  bool beside = false;                    // a hot start written first under a name of its own
  bool end_set = false;                   // a file of the set of hot starts the run's end puts in place
};

// Names a card's file opens under besides, or instead of, the name given:
// the channel hot-start pair of its name (the discharge file read is added
// when it is there, below), the soil-moisture map with its state file; a
// hot start written is first written beside its names (beside_name).
std::vector<std::string> chan_pair(const std::string& given) {
  const chan_hotstart_names n = chan_hotstart_pair(given);
  return {n.depth, n.discharge};
}
std::vector<std::string> chan_depth(const std::string& given) { return {chan_hotstart_pair(given).depth}; }
std::vector<std::string> map_and_state(const std::string& given) { return {given, given + ".state"}; }
std::vector<std::string> map_alone(const std::string& given) { return {given}; }
struct derived_names {
  std::string project_cards::*member;
  std::vector<std::string> (*names)(const std::string& given);
  bool beside = false;  // written beside each name first
};
const derived_names derived[] = {
    {&P::write_chan_hotstart, chan_pair, true},
    {&P::read_chan_hotstart, chan_depth},
    {&P::write_sm_hotstart, map_and_state, true},
    {&P::read_sm_hotstart, map_and_state},
    {&P::write_ov_hotstart, map_alone, true},
};

// A hot start written at the run's end over the one it read at set-up.
struct rolling_pair {
  std::string project_cards::*written;
  std::string project_cards::*read;
};
const rolling_pair rolling[] = {
    {&P::write_chan_hotstart, &P::read_chan_hotstart},
    {&P::write_ov_hotstart, &P::read_ov_hotstart},
    {&P::write_sm_hotstart, &P::read_sm_hotstart},
};

// The aquifer's hot start, written under a name of its own, rolls over the
// WATER_TABLE map a long-term chunk reads: the heads the chunk before left.
struct rolling_own {
  const char* name;
  std::string project_cards::*read;
};
const rolling_own rolling_own_files[] = {{fixed_file_name(fixed_file::gw_hotstart), &P::water_table}};

// Files that cards name inside records of their own (the XY outputs).
struct nested_file {
  const char* who;
  const std::string& (*name)(const project_cards&);
  bool written;
};
const nested_file nested[] = {
    {"card XYBDYOUTPUT_PTS or XYBDYOUTPUT_MASK", [](const P& p) -> const std::string& { return p.xy_output.source_file; },
     false},
    {"card XYBDYOUTPUT_OVDEP", [](const P& p) -> const std::string& { return p.xy_output.ov_output_name; }, true},
    {"card XYBDYOUTPUT_GWHEAD", [](const P& p) -> const std::string& { return p.xy_output.gw_output_name; }, true},
    {"card XYBDYOUTPUT_STFLOW", [](const P& p) -> const std::string& { return p.xy_output.st_output_name; }, true},
};

// When a run writes each file of a fixed name (base/fixed_files.h): always,
// or when its cards mean it will (the groundwater end files with
// GW_SIMULATION, the channel network's diagnostics with explicit channel
// routing, the optimisation output with a bare OPTIMIZE card or in a
// calibration trial). The calibration's own files are set against the run's
// by the list the calibration makes of them (carryover().mode_files). One
// row for each fixed file, in the table's order, so that a fixed name no
// row covers does not compile.
struct own_file {
  fixed_file id;
  bool (*written)(const output_view&);
};
bool always(const output_view&) { return true; }
bool listed_by_the_calibration(const output_view&) { return false; }
constexpr std::array<own_file, fixed_file_count> own_files{{
    {fixed_file::maskmap, always},
    {fixed_file::out_time, always},
    {fixed_file::gw_hotstart, [](const output_view& v) { return v.groundwater.gw_simulation != 0; }},
    {fixed_file::satsource, [](const output_view& v) { return v.groundwater.water_table != 0; }},
    {fixed_file::evap_out,
     [](const output_view& v) { return v.soil.infil != nullptr && v.soil.infil->keeps_soil_water; }},
    {fixed_file::short_links, [](const output_view& v) { return v.channel.chan_explicit != 0; }},
    {fixed_file::bad_thalweg, [](const output_view& v) { return v.channel.chan_explicit != 0; }},
    {fixed_file::superlink_flows, [](const output_view& v) { return v.project.storm_sewer_on != 0; }},
    {fixed_file::new_bed_elevations, [](const output_view& v) { return v.sediment.chan_sediment != 0; }},
    {fixed_file::optimize_output, [](const output_view& v) { return v.optimize != 0 && v.project.optimize.empty(); }},
    {fixed_file::rux_summary,
     [](const output_view& v) { return v.project.rux && v.project.rux_event_num_on && v.project.rux_event_num == 0; }},
    {fixed_file::sce_output, listed_by_the_calibration},
    {fixed_file::sce_best, listed_by_the_calibration},
    {fixed_file::sce_log, listed_by_the_calibration},
    {fixed_file::mc_best, listed_by_the_calibration},
    {fixed_file::results_all, listed_by_the_calibration},
    {fixed_file::mc_log, listed_by_the_calibration},
    {fixed_file::cost_log, listed_by_the_calibration},
    {fixed_file::obs_log, listed_by_the_calibration},
}};
constexpr bool own_files_in_order() {
  for (std::size_t i = 0; i < own_files.size(); ++i)
    if (static_cast<std::size_t>(own_files[i].id) != i) return false;
  return true;
}
static_assert(own_files_in_order(), "one row for each fixed file, in the order of fixed_file");

const std::string* card_text(const output_view& v, const card_field<std::string>& field) {
  if (const auto* m = std::get_if<std::string P::*>(&field)) return &(v.project.*(*m));
  if (const auto* m = std::get_if<std::string general_cards::*>(&field)) return &(v.general.*(*m));
  if (const auto* m = std::get_if<std::string precip_cards::*>(&field)) return &(v.precip.*(*m));
  return nullptr;
}

std::string project_cards::*project_member(const card_field<std::string>& field) {
  const auto* m = std::get_if<std::string P::*>(&field);
  return m != nullptr ? *m : nullptr;
}

// The map quantity whose grid files a card's folder holds, or -1.
int grid_quantity_of(std::string project_cards::*member) {
  for (map_quantity q : map_order<&map_places::grid>())
    if (map_row(q).card == member) return static_cast<int>(q);
  return -1;
}

// The keyword the project gave of the cards that store one field
// (EXPLIC_BACKWATER and WRITE_CHAN_HOTSTART), the row's when none was.
std::string_view given_keyword(const output_view& v, const card_row& row) {
  for (const card_row& r : card_table())
    if (r.text == row.text && std::ranges::find(v.project.cards_given, r.keyword) != v.project.cards_given.end())
      return r.keyword;
  return row.keyword;
}

void add(std::vector<planned_file>& files, planned_file f, const std::string& name, bool writing) {
  f.given = name;
  f.path = planned_file_name(name, writing);
  f.written = writing;
  if (!f.path.empty()) files.push_back(std::move(f));
}

// A map card: in grid-file mode the folder of its numbered files, else the
// data set file it names.
void add_map(std::vector<planned_file>& files, const output_view& v, planned_file f, const std::string& name) {
  const int q = grid_quantity_of(f.member);
  if (q >= 0 && !map_requested(v, static_cast<map_quantity>(q))) return;
  if (q < 0 || !v.output.grid_maps) return add(files, std::move(f), name, true);
  std::string first = grid_map_files(name, static_cast<map_quantity>(q));
  first.replace(first.size() - 8, 4, "0001");
  f.grid_series = true;
  add(files, std::move(f), first, true);
  files.back().given = grid_map_files(name, static_cast<map_quantity>(q));
}

// The nutrient cards' files, which the nutrient container holds: the
// aquatic environment file, the initial value maps, and the species'
// link/node files and outlet series (`<name>.mass`, `<name>.conc`).

std::string card_of_id(int id) {
  const card_row* row = find_card_row(id);
  return row != nullptr ? "card " + upper_keyword(row->keyword) : std::string("a nutrient card");
}

// A species' overland maps: the data sets `<name>.mass` and `<name>.conc`,
// or in grid-file mode the numbered grids of each in the folder `<name>`.
void add_species_maps(std::vector<planned_file>& files, const output_view& v, const vok_container& n) {
  for (std::size_t k = 0; k < n.ov_outputs.size() && k < vok_species_outputs.size(); ++k) {
    const vok_output_slot& slot = n.ov_outputs[k];
    if (!slot.on || slot.file_name.empty()) continue;
    const std::string who = card_of_id(card_id::first_out_ov + static_cast<int>(k));
    const vok_species_output& names = vok_species_outputs[k];
    for (const auto& [part, map] : {std::pair{".mass", names.mass_map}, std::pair{".conc", names.conc_map}}) {
      if (!v.output.grid_maps) {
        add(files, {.who = who}, slot.file_name + part, true);
        continue;
      }
      std::string shown = map_grid_file_name(slot.file_name, std::string(map) + part, 1, ".asc");
      add(files, {.who = who, .grid_series = true}, shown, true);
      shown.replace(shown.size() - 8, 4, "NNNN");
      files.back().given = shown;
    }
  }
}

void add_nutrient_files(std::vector<planned_file>& files, const vok_container& n) {
  if (!n.aq_env.empty()) {
    add(files, {.who = "card AQ_ENV"}, n.aq_env, false);
    const std::string map = aq_env_overland_map(n.aq_env);
    if (!map.empty())
      add(files, {.who = "the overland map (OV_MAP) of the aquatic environment file " + n.aq_env + ", card AQ_ENV"},
          map, false);
  }
  const auto add_maps = [&files](const auto& slots, int first_id) {
    for (std::size_t k = 0; k < slots.size(); ++k)
      if (slots[k].mode == 1 && !slots[k].map_name.empty())
        add(files, {.who = card_of_id(first_id + static_cast<int>(k))}, slots[k].map_name, false);
  };
  add_maps(n.ov_inputs, card_id::first_ov_init);
  add_maps(n.st_inputs, card_id::first_st_init);
  const auto add_species = [&files](const auto& slots, int first_id) {
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (!slots[k].on || slots[k].file_name.empty()) continue;
      for (const char* part : {".mass", ".conc"})
        add(files, {.who = card_of_id(first_id + static_cast<int>(k))}, slots[k].file_name + part, true);
    }
  };
  add_species(n.st_outputs, card_id::first_out_st);
  add_species(n.hyd_outputs, card_id::first_out_hyd);
}

// The contaminants' own outputs (card ALL_CONTAM_OUTPUT), named by the
// output names of the mapping table's contaminant block: per contaminant the
// overland maps (numbered grids `conc_NN.conc` and `mass_NN.mass` in the
// folder of its name, or the data sets `<name>.conc` and `<name>.mass`) and
// the channel files `<name>.chan.conc` and `<name>.chan.mass`.
void add_contaminant_outputs(std::vector<planned_file>& files, const output_view& v) {
  const project_cards& p = v.project;
  if (!p.all_contam_output || !p.mapping_table_on || p.mapping_table.empty()) return;
  const std::vector<std::string> names = contaminant_output_declarations(p.mapping_table);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    if (name.empty()) continue;
    const std::string who = "the output of contaminant " + std::to_string(k + 1) + " of the mapping table " +
                            p.mapping_table + " (card ALL_CONTAM_OUTPUT)";
    if (p.ov_con_trans) {
      for (const char* stem : {"conc", "mass"}) {
        const std::string part = std::string(".") + stem;
        if (v.output.binary_maps != 0 || !v.output.grid_maps) {
          add(files, {.who = who}, name + part, true);
          continue;
        }
        char base[32];
        std::snprintf(base, sizeof base, "%s_%02d%s", stem, static_cast<int>(k + 1), part.c_str());
        std::string shown = map_grid_file_name(name, base, 1, ".asc");
        add(files, {.who = who, .grid_series = true}, shown, true);
        shown.replace(shown.size() - 8, 4, "NNNN");
        files.back().given = shown;
      }
    }
    if (p.chan_con_trans)
      for (const char* part : {".chan.conc", ".chan.mass"}) add(files, {.who = who}, name + part, true);
  }
}

std::vector<planned_file> planned_files(const output_view& v, const std::vector<mode_file>& also) {
  std::vector<planned_file> files;
  add(files, {.who = "the project file"}, v.control.project_file_read, false);
  for (const own_file& own : own_files) {
    const fixed_file_row& row = fixed_files[static_cast<std::size_t>(own.id)];
    if (!own.written(v)) continue;
    planned_file f{.who = row.who, .end_set = row.beside};
    for (const rolling_own& r : rolling_own_files)
      if (std::string(r.name) == row.name) f.rolls_over_read = r.read;
    add(files, std::move(f), row.name, true);
    if (row.beside) {
      const std::string written = beside_name(row.name);
      add(files, {.who = std::string(row.who) + ", written first as " + written, .beside = true}, written, true);
    }
  }
  std::vector<card_field<std::string>> seen;
  for (const card_row& row : card_table()) {
    const card_file use = file_use_of(row);
    if (use == card_file::none || use == card_file::folder) continue;
    bool known = false;
    for (const card_field<std::string>& s : seen) known = known || s == row.text;
    const std::string* value = card_text(v, row.text);
    if (known || value == nullptr || value->empty()) continue;
    seen.push_back(row.text);
    planned_file f{.who = "card " + upper_keyword(given_keyword(v, row)), .member = project_member(row.text)};
    if (row.repeats) {
      // Each line of a card that may repeat names a file of its own.
      for (const auto& [id, name] : v.project.repeated_file_values)
        if (id == row.id && !name.empty()) add(files, f, name, use == card_file::written);
      continue;
    }
    if (use == card_file::map) {
      add_map(files, v, std::move(f), *value);
      continue;
    }
    const bool writing = use == card_file::written;
    bool expanded = false;
    for (const derived_names& d : derived) {
      if (d.member != f.member) continue;
      expanded = true;
      // The channel pair is written only by a run that routes its channels.
      planned_file named = f;
      named.end_set = d.beside && writing && (d.names != chan_pair || v.channel.chan_explicit != 0);
      for (const std::string& name : d.names(*value)) add(files, named, name, writing);
      if (!d.beside) continue;
      // The soil's state file is written beside its map's beside name.
      const std::vector<std::string> beside =
          d.names == map_and_state ? map_and_state(beside_name(*value)) : d.names(*value);
      for (const std::string& name : beside) {
        const std::string written = d.names == map_and_state ? name : beside_name(name);
        planned_file w = f;
        w.who += " (written first as " + written + ")";
        w.beside = true;
        add(files, w, written, true);
      }
    }
    if (!expanded) add(files, std::move(f), *value, writing);
  }
  for (const nested_file& n : nested)
    if (!n.name(v.project).empty()) add(files, {.who = n.who}, n.name(v.project), n.written);
  if (v.project.nutrients && v.project.nutrient_container) {
    add_nutrient_files(files, *v.project.nutrient_container);
    add_species_maps(files, v, *v.project.nutrient_container);
  }
  add_contaminant_outputs(files, v);
  for (const mode_file& m : also) add(files, {.who = m.who}, m.name, m.written);
  // The index maps the mapping table declares, read at set-up.
  if (v.project.mapping_table_on && !v.project.mapping_table.empty())
    for (const index_map_entry& e : index_map_declarations(v.project.mapping_table))
      add(files, {.who = "index map " + e.map_name + " of the mapping table " + v.project.mapping_table +
                         ", card MAPPING_TABLE"},
          e.file_name, false);
  if (v.project.st_mapping_table_on && !v.project.st_mapping_table.empty())
    for (const index_map_entry& e : stream_index_map_declarations(v.project.st_mapping_table))
      add(files, {.who = "stream index map " + e.map_name + " of the stream mapping table " +
                         v.project.st_mapping_table + ", card ST_MAPPING_TABLE"},
          e.file_name, false);
  // The files of the run mode: a calibration's control file, what it names
  // and what the calibration writes under names of its own.
  for (const mode_file& m : carryover().mode_files) {
    if (m.path.empty()) {
      add(files, {.who = m.who}, m.name, m.written);
      continue;
    }
    files.push_back({.who = m.who, .given = m.name, .path = m.path, .written = m.written});
  }
  // The contaminant carried beside the hot starts: read at set-up, written at
  // the end beside the first hot start the run writes (which may roll over it).
  if (may_carry_constituents(v.project)) {
    for (const bool writing : {false, true}) {
      const constituent_state_place place =
          writing ? constituent_state_written(v.project) : constituent_state_read(v.project);
      if (place.name.empty()) continue;
      std::error_code ec;
      if (!writing && !fs::exists(place.name, ec)) continue;
      const std::string who = std::string("the constituent state beside card ") + place.card;
      add(files, {.who = who, .member = place.member, .end_set = writing}, place.name, writing);
      if (writing) {
        const std::string written = beside_name(place.name);
        add(files, {.who = who + " (written first as " + written + ")", .beside = true}, written, true);
      }
    }
  }
  // The discharge file of a channel hot start read beside its depth file.
  if (!v.channel.hotstart_in_q.empty() && !v.project.read_chan_hotstart.empty())
    add(files, {.who = "card READ_CHAN_HOTSTART", .member = &P::read_chan_hotstart}, v.channel.hotstart_in_q, false);
  return files;
}

std::string identity(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

bool same_file(const planned_file& a, const std::string& a_id, const planned_file& b, const std::string& b_id) {
  if (a_id == b_id) return true;
  std::error_code ec;
  return fs::exists(a.path, ec) && fs::exists(b.path, ec) && fs::equivalent(a.path, b.path, ec) && !ec;
}

// A file of a folder of numbered grid files: the same folder and name but the number.
bool in_grid_series(const std::string& series_id, const std::string& other_id) {
  const fs::path series(series_id), other(other_id);
  if (series.parent_path() != other.parent_path()) return false;
  const std::string stem = series.filename().string();  // "<base>.0001.asc"
  const std::string name = other.filename().string();
  if (name.size() != stem.size() || name.compare(0, stem.size() - 8, stem, 0, stem.size() - 8) != 0) return false;
  for (std::size_t i = stem.size() - 8; i < stem.size() - 4; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return name.compare(stem.size() - 4, 4, ".asc") == 0;
}

bool rolls_over(const planned_file& written, const planned_file& read) {
  if (written.beside) return false;
  if (written.rolls_over_read != nullptr && written.rolls_over_read == read.member) return true;
  for (const rolling_pair& r : rolling)
    if (written.member == r.written && read.member == r.read) return true;
  return false;
}

void refuse(reader_msg code, std::initializer_list<std::string_view> fields) {
  print_message(summary_log, reader_text(code, fields));
  error_record.set(own_message_code);
  error_record.stop = 1;
}

}  // namespace

void check_file_collisions(const output_view& v, const std::vector<mode_file>& also) {
  const std::vector<planned_file> files = planned_files(v, also);
  // The hot starts are written at the run's end into folders the cards name
  // now: one that cannot take them is said before the run, not after it.
  // (The end still writes them as one set: a folder may change meanwhile.)
  for (const planned_file& f : files) {
    if (!f.end_set) continue;
    const std::string folder = fs::path(f.path).parent_path().string();
    const std::string problem = folder_write_problem(folder);
    if (problem.empty()) continue;
    refuse(reader_msg::end_file_folder_unwritable, {f.who, f.given, folder, problem});
    return;
  }
  std::vector<std::string> ids;
  for (const planned_file& f : files) ids.push_back(identity(f.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const planned_file& w = files[i];
    if (!w.written) continue;
    for (std::size_t j = 0; j < files.size(); ++j) {
      const planned_file& o = files[j];
      if (j == i || (o.written && j < i)) continue;
      const bool hit = w.grid_series ? in_grid_series(ids[i], ids[j])
                       : o.grid_series ? in_grid_series(ids[j], ids[i])
                                       : same_file(w, ids[i], o, ids[j]);
      if (!hit || (!o.written && rolls_over(w, o))) continue;
      carryover().files_collided = true;
      if (o.written)
        refuse(reader_msg::file_written_twice, {w.who, o.who, o.given, ids[j]});
      else
        refuse(reader_msg::file_written_over_input, {w.who, w.given, ids[j], o.who});
      return;
    }
  }
  // A folder of numbered grid files is made at set-up: a file another card
  // writes under the folder's name could be written only at the run's end.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].grid_series) continue;
    const std::string folder = fs::path(ids[i]).parent_path().string();
    for (std::size_t j = 0; j < files.size(); ++j) {
      if (!files[j].written || files[j].grid_series || ids[j] != folder) continue;
      carryover().files_collided = true;
      refuse(reader_msg::file_over_map_folder, {files[j].who, files[j].given, ids[j], files[i].who});
      return;
    }
  }
}
