/*
 * Fills the overland part's starting concentrations, carbon arrays and dispersion in two passes.
 * The first reads the given mapping tables straight into the target arrays through spans and notes
 * which slots they fed. The second walks the input slots, where the mode decides whether a uniform
 * value, the table's values or a raster map stands, and derives the species' masses. The table
 * pass must come first, since a uniform value or a map then overwrites what a table wrote.
 * Precipitation concentrations go to the run's shared array.
 */
#include <array>
#include <vector>

#include "input/mapping_tables.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "transport/constituents_setup_view.h"
#include "transport/vok_assign.h"
#include "transport/vok_totals.h"

namespace {

// These continue the species indices 0 to 8, so one slot number picks the input, the name and,
// through slot_target, the array.
constexpr int slot_doc = 9, slot_foc = 10, slot_dispersion = 11;

bool table_present(const constituents_setup_view& v, int checklist) {
  return v.project.mapping_table_on != 0 && v.input.mapping_table_presence[static_cast<std::size_t>(checklist)] != 0;
}

// One overland table: which slots its columns feed (-1 none) and whether
// its PRECIP_CONC line is read.
struct grid_table {
  int card;
  int checklist;
  std::array<int, 4> slots;
  bool precip;
};
// A slot's position in its row is the table column that feeds it. The rows are read in this order,
// and a failed one keeps the later ones from being read.
const grid_table grid_tables[] = {
    {mapping_card_vok_n, checklist_vok_n, {vok_no2, vok_no3, vok_nh4, vok_on}, true},
    {mapping_card_vok_p, checklist_vok_p, {vok_op, vok_dp, -1, -1}, true},
    {mapping_card_vok_c, checklist_vok_c, {slot_doc, slot_foc, -1, -1}, false},
    {mapping_card_vok_oth, checklist_vok_oth, {vok_alg, vok_cbod, vok_do, -1}, true},
    {mapping_card_dispersion, checklist_dispersion, {slot_dispersion, -1, -1, -1}, false},
};

// The target array of an overland slot.
safe_array<double>& slot_target(vok_overland& o, int slot) {
  if (slot == slot_doc) return o.dissOrgC;
  if (slot == slot_foc) return o.dissOrgC_FOC;
  if (slot == slot_dispersion) return o.dispersion;
  // Anything but the three slots above is taken as a species index, so -1 must not get here; the
  // table loops skip it beforehand.
  return o.species[static_cast<std::size_t>(slot)].conc;
}

// Masses of a species from its concentrations: dx x depth x dx x conc.
void masses_from_conc(vok_overland& o, int slot, const constituents_setup_view& v) {
  vok_constituent& c = o.species[static_cast<std::size_t>(slot)];
  const double dx = v.general.gridsize;
  const array1d<double>& depths = v.overland.ov_depth;
  for (int j = 1; j <= o.cell_count; ++j) {
    // A cell without a depth entry counts as dry and gets mass 0 while its concentration stays.
    // Otherwise, with dx 10, depth 0.02 and concentration 5, the volume is 10 * 0.02 * 10 = 2 and
    // the mass 10.
    const double depth = static_cast<std::size_t>(j) < depths.size() ? depths[static_cast<std::size_t>(j)] : 0.0;
    c.mass.at(j) = dx * depth * dx * c.conc.at(j);
  }
}

// Format strings whose placeholders must match the calls in assign_slot: open_failed takes the
// name and then the file name, the others the name alone.
struct slot_messages {
  const char* uniform;
  const char* table;
  const char* open_failed;
  const char* from_map;
};
const slot_messages species_messages = {
    "Assigning spatially uniform parameters for the %s constituent\n",
    "Assigning parameters for the %s constituent from the mapping table.\n",
    "Error opening initial condition continuous map file \nfor the grid %s constituent. \nGiven filename: %s\n",
    "Assigning parameters from a continuous map for the constituent %s\n",
};
const slot_messages dispersion_messages = {
    "Assigning spatially uniform parameters for the overland constituent %s\n",
    "Assigning parameters for the overland constituent %s from the mapping table.\n",
    "Error opening initial condition continuous map file \nfor the overland grid %s constituent. \nGiven filename: %s\n",
    "Assigning parameters from a continuous map for the overland constituent %s\n",
};

// One slot by its mode; false when the assignment must end.
bool assign_slot(vok_overland& o, const vok_container& container, int slot, bool from_table,
                 const constituents_setup_view& v) {
  const vok_input_slot& in = container.ov_inputs[static_cast<std::size_t>(slot)];
  const bool species = slot < vok_species_count;
  const slot_messages& m = slot == slot_dispersion ? dispersion_messages : species_messages;
  std::string name;
  vok_constituent_name(name, slot, 0);
  safe_array<double>& target = slot_target(o, slot);
  switch (in.mode) {
    case 3:
      setup_notice(notices_of(v), m.uniform, name.c_str());
      for (int j = 1; j <= o.cell_count; ++j) target.at(j) = in.value;
      break;
    case 2:
      // The table pass has already stored the values, so this mode only checks that it did and
      // reports it.
      if (!from_table) {
        error_record.set(err_grid_no_nutrient_table, name);
        return false;
      }
      setup_notice(notices_of(v), m.table, name.c_str());
      break;
    case 1: {
      if (slot == slot_foc) setup_notice(notices_of(v), "Opening file: %s\n", in.map_name.c_str());
      file_handle map;
      if (!open_file_handle(map, in.map_name, "r")) {
        setup_notice(notices_of(v), m.open_failed, name.c_str(), in.map_name.c_str());
        error_record.set(err_nutrient_file_open, {}, in.map_name);
        return false;
      }
      setup_notice(notices_of(v), m.from_map, name.c_str());
      // Element 0 is unused because cells count from 1. The map goes into this buffer first, so a
      // failed read leaves the target as it was.
      std::vector<double> values(static_cast<std::size_t>(o.cell_count) + 1, 0.0);
      const bool ok = read_grid_map(v.grid, v.map_header, map, in.map_name, map_kind_real, values, {}, {});
      // Closed before the result is checked, so the failure return does not leave the file open.
      close_file_handle(map);
      if (!ok) return false;
      for (int j = 1; j <= o.cell_count; ++j) target.at(j) = values[static_cast<std::size_t>(j)];
      break;
    }
    default:
      // Any other mode keeps the array as it stands and returns before the mass step, even when a
      // table has fed the slot.
      return true;
  }
  if (species) masses_from_conc(o, slot, v);
  return true;
}

}  // namespace

void assign_vok_grid_params(vok_overland& o, const vok_container& container, const constituents_setup_view& v) {
  safe_array<double>& precip_conc = v.constituents.precip_conc;
  const int first = o.first_vok_constituent > 0 ? o.first_vok_constituent : 0;
  // Clears the entries from first on, bounded by the array's size, so a table that fails below
  // leaves zeros and not older values. With first at 0 the precipitation array is not touched, yet
  // the part itself is still filled.
  if (first > 0)
    for (int c = first; c <= first + 9 && c <= precip_conc.size; ++c) precip_conc.at(c) = 0.0;

  std::array<bool, vok_ov_input_slots> from_table{};
  std::array<double, vok_species_count> precip{};
  for (const grid_table& t : grid_tables) {
    if (!table_present(v, t.checklist)) continue;
    table_outputs outputs{};
    int columns = 0;
    for (std::size_t col = 0; col < t.slots.size(); ++col) {
      if (t.slots[col] < 0) continue;
      outputs[col] = vok_span(slot_target(o, t.slots[col]));
      // Ends as the highest used column plus one, for instance 4 for VOK_N and 3 for VOK_OTH, and
      // is passed to the reader as the length of the PRECIP_CONC line.
      columns = static_cast<int>(col) + 1;
    }
    // VOK_P has a third column that is read and not used.
    if (t.card == mapping_card_vok_p) columns = 3;
    std::array<double, 5> line{};
    const bool read = read_mapping_table(tables_of(v), v.project.mapping_table, t.card, outputs, t.precip ? columns : 0,
                                         t.precip ? std::span<double>(line) : std::span<double>{});
    if (!read) return;
    for (std::size_t col = 0; col < t.slots.size(); ++col) {
      const int slot = t.slots[col];
      if (slot < 0) continue;
      from_table[static_cast<std::size_t>(slot)] = true;
      // The line counts from 1, so column 0 takes line[1] and five elements cover four columns.
      if (t.precip && slot < vok_species_count) precip[static_cast<std::size_t>(slot)] = line[col + 1];
    }
  }

  for (int slot = 0; slot < vok_ov_input_slots; ++slot) {
    // Stored ahead of assign_slot, so a slot that then fails still has its precipitation value.
    // With first = 4, slot 2 goes to entry 6; a species that no table fed gets 0.
    if (slot < vok_species_count && first > 0 && first + slot <= precip_conc.size)
      precip_conc.at(first + slot) = precip[static_cast<std::size_t>(slot)];
    if (!assign_slot(o, container, slot, from_table[static_cast<std::size_t>(slot)], v)) return;
  }
}
