#include "output/file_collisions.h"

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "input/run_carryover.h"
#include "input/stream_tables.h"
#include "output/map_datasets.h"
#include "output/map_quantity.h"
#include "output/map_writer.h"
#include "output/nutrient_outputs.h"
#include "output/output_view.h"
#include "transport/aquatic_env.h"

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
};

// Names a card's file opens under besides, or instead of, the name given.
struct derived_names {
  std::string project_cards::*member;
  const char* suffixes[2];
};
const derived_names derived[] = {
    {&P::write_chan_hotstart, {".dht", ".qht"}},
    {&P::write_sm_hotstart, {"", ".state"}},
    {&P::read_sm_hotstart, {"", ".state"}},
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
const rolling_own rolling_own_files[] = {{"hotstart_file", &P::water_table}};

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

// The files the run writes under names of its own: always, or when its
// cards mean it will (the groundwater end files with GW_SIMULATION, the
// channel network's diagnostics with explicit channel routing).
struct own_file {
  const char* who;
  const char* name;
  bool (*written)(const output_view&);
};
bool always(const output_view&) { return true; }
const own_file own_files[] = {
    {"the run", "maskmap", always},
    {"the run", "out_time.out", always},
    {"the groundwater hot start (card GW_SIMULATION)", "hotstart_file",
     [](const output_view& v) { return v.groundwater.gw_simulation != 0; }},
    {"the saturated source map (card WATER_TABLE)", "satsource_file",
     [](const output_view& v) { return v.groundwater.water_table != 0; }},
    {"the evaporation output (card INF_REDIST, INF_LAYERED_SOIL or INF_RICHARDS)", "evap_out",
     [](const output_view& v) { return v.soil.infil != nullptr && v.soil.infil->keeps_soil_water; }},
    {"the channel network's short links (card CHAN_EXPLIC)", "short_links.out",
     [](const output_view& v) { return v.channel.chan_explicit != 0; }},
    {"the channel network's thalweg check (card CHAN_EXPLIC)", "bad_thalweg.out",
     [](const output_view& v) { return v.channel.chan_explicit != 0; }},
    {"the storm-sewer flows (card STORM_SEWER)", "superlink_flows.out",
     [](const output_view& v) { return v.project.storm_sewer_on != 0; }},
    {"the channel bed elevations (channel sediment)", "new_bed_elevations.txt",
     [](const output_view& v) { return v.sediment.chan_sediment != 0; }},
};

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

std::vector<planned_file> planned_files(const output_view& v) {
  std::vector<planned_file> files;
  add(files, {.who = "the project file"}, v.control.project_file_read, false);
  for (const own_file& own : own_files) {
    if (!own.written(v)) continue;
    planned_file f{.who = own.who};
    for (const rolling_own& r : rolling_own_files)
      if (std::string(r.name) == own.name) f.rolls_over_read = r.read;
    add(files, std::move(f), own.name, true);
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
    planned_file f{.who = "card " + upper_keyword(row.keyword), .member = project_member(row.text)};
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
      for (const char* suffix : d.suffixes) add(files, f, *value + suffix, writing);
    }
    if (!expanded) add(files, std::move(f), *value, writing);
  }
  for (const nested_file& n : nested)
    if (!n.name(v.project).empty()) add(files, {.who = n.who}, n.name(v.project), n.written);
  if (v.project.nutrients && v.project.nutrient_container) {
    add_nutrient_files(files, *v.project.nutrient_container);
    add_species_maps(files, v, *v.project.nutrient_container);
  }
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

void check_file_collisions(const output_view& v) {
  const std::vector<planned_file> files = planned_files(v);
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
}
