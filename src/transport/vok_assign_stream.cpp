/*
 * Sets the stream part's starting concentrations and masses. The tables are read first, straight
 * into the part's flat arrays, and the species slots are then settled one by one according to
 * their mode, with for_section_nodes as the walk that turns link and node into an element and its
 * water volume. A failed table ends the whole assignment, whereas a failed slot leaves only its
 * own species unfinished. Links, node counts, stride, spacing and areas must be set in the part
 * beforehand, as the indexing rests on them.
 */
#include <array>

#include "input/setup_notice.h"
#include "input/stream_tables.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "transport/constituents_setup_view.h"
#include "transport/vok_assign.h"
#include "transport/vok_totals.h"

namespace {

// The bits sum to 28: a link type of 8 passes the test, while 2 gives 2 & 28 = 0 and the link is
// skipped.
constexpr int section_bits = 4 | 8 | 16;

struct stream_table {
  int kind;
  int presence;
  std::array<int, 4> columns;  // species fed by each column (-1 none); VOK_C and DISPERSION feed their own arrays
};
const stream_table species_tables[] = {
    {stream_kind_vok_n, stream_presence_vok_n, {vok_no2, vok_no3, vok_nh4, vok_on}},
    {stream_kind_vok_p, stream_presence_vok_p, {vok_op, vok_dp, -1, -1}},
    {stream_kind_vok_oth, stream_presence_vok_oth, {vok_alg, vok_cbod, vok_do, -1}},
};

bool stream_table_given(const constituents_setup_view& v, int presence) {
  return v.project.st_mapping_table_on != 0 && v.input.stream_table_presence[static_cast<std::size_t>(presence)] != 0;
}

// A missing array or entry reads as 0, so such a link has no section bit or no nodes and drops out
// of the walk.
int link_value(const array1d<int>* a, int i) {
  return a != nullptr && static_cast<std::size_t>(i) < a->size() ? (*a)[static_cast<std::size_t>(i)] : 0;
}

// Calls f(e, water per unit concentration) for the nodes 1..nx of every link with a section bit.
template <class F>
void for_section_nodes(const vok_streams& s, F f) {
  for (int i = 1; i <= s.link_count; ++i) {
    if ((link_value(s.ltype, i) & section_bits) == 0) continue;
    // A node count above the dimension the arrays were sized for is cut back to it, so the walk
    // does not run past a link's own nodes.
    const int nodes = std::min(link_value(s.nx, i), s.node_dim);
    // Spacing is held per link and area per [node][link]. Where either is missing the product is
    // 0, so the mass becomes 0 but a uniform concentration is still set.
    const double dx = s.node_spacing != nullptr && static_cast<std::size_t>(i) < s.node_spacing->size()
                          ? (*s.node_spacing)[static_cast<std::size_t>(i)]
                          : 0.0;
    for (int j = 1; j <= nodes; ++j) {
      double area = 0.0;
      if (s.area != nullptr && static_cast<std::size_t>(j) < s.area->rows() &&
          static_cast<std::size_t>(i) < s.area->cols())
        area = (*s.area)[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      // With a stride of 5, node 3 of link 2 is element 3 + 2 * 5 = 13. A spacing of 20 and an
      // area of 1.5 give a volume of 30, so a concentration of 4 means a mass of 120.
      f(j + i * s.node_stride, dx * area);
    }
  }
}

void masses_from_conc(vok_streams& s, vok_constituent& c) {
  for_section_nodes(s, [&](int e, double water) { c.mass.at(e) = water * c.conc.at(e); });
}

stream_network network_of(const vok_streams& s) {
  stream_network net;
  net.links = s.link_count;
  net.max_nodes = s.node_dim;
  // The span views the run's node counts without copying them, so the network is usable only while
  // that array lives and keeps its size.
  if (s.nx != nullptr) net.node_counts = std::span<const int>(s.nx->data(), s.nx->size());
  return net;
}

}  // namespace

void assign_vok_stream_param(const vok_stream_slot& slot, vok_streams& s, vok_constituent& c) {
  switch (slot.mode) {
    case 3:
      print_message(summary_log, "Assigning spatially uniform parameters for the stream constituent " + slot.name + "\n");
      // Only section nodes take the value; other elements keep what they held, including what a
      // table wrote.
      for_section_nodes(s, [&](int e, double) { c.conc.at(e) = slot.value; });
      break;
    case 2:
      if (!slot.table_present) {
        error_record.set(err_stream_no_nutrient_table, slot.name);
        return;
      }
      print_message(summary_log, "Assigning parameters for the stream constituent " + slot.name +
                                     " from the mapping table.\n");
      // The table wrote the concentrations; the masses follow them.
      break;
    case 1: {
      // Opened just to learn whether the file can be read, so that this failure gets its own
      // message and code; the reader below is given the name and not this handle.
      file_handle probe;
      if (!open_file_handle(probe, slot.map_name, "r")) {
        print_message(summary_log, "Error opening initial condition continuous map file \nfor the stream " +
                                       slot.name + " constituent. \nGiven filename: " + slot.map_name + "\n");
        error_record.set(err_nutrient_file_open, {}, slot.map_name);
        return;
      }
      close_file_handle(probe);
      print_message(summary_log,
                    "Assigning parameters from a continuous map for the stream constituent " + slot.name + "\n");
      // On failure the masses are not recomputed and keep their earlier values.
      if (!read_stream_value_map(slot.map_name, network_of(s), vok_span(c.conc))) return;
      break;
    }
    default:
      // Neither array changes here, though a table may already have filled the concentrations.
      return;
  }
  if (!slot.conc_only) masses_from_conc(s, c);
}

void assign_vok_stream_params(vok_streams& s, const vok_container& container, const constituents_setup_view& v) {
  std::array<bool, vok_species_count> from_table{};
  const std::string& file = v.project.st_mapping_table;
  // The part was linked to the run's channel network; the tables are read over it.
  const stream_network net = network_of(s);
  // In the order VOK_N, VOK_P, VOK_C, VOK_OTH, DISPERSION.
  auto read_species = [&](const stream_table& t) {
    // A table that is not given counts as success, so reading goes on with the next one.
    if (!stream_table_given(v, t.presence)) return true;
    stream_outputs outputs{};
    for (std::size_t col = 0; col < t.columns.size(); ++col)
      if (t.columns[col] >= 0) outputs[col] = vok_span(s.species[static_cast<std::size_t>(t.columns[col])].conc);
    if (!read_stream_mapping_table(file, t.kind, outputs, net)) return false;
    // Marked only after a successful read, because mode 2 relies on it as proof that the
    // concentrations are there.
    for (int k : t.columns)
      if (k >= 0) from_table[static_cast<std::size_t>(k)] = true;
    return true;
  };
  if (!read_species(species_tables[0]) || !read_species(species_tables[1])) return;
  if (stream_table_given(v, stream_presence_vok_c) &&
      !read_stream_mapping_table(file, stream_kind_vok_c, {vok_span(s.dissOrgC), vok_span(s.dissOrgC_FOC)}, net))
    return;
  if (!read_species(species_tables[2])) return;
  if (stream_table_given(v, stream_presence_dispersion) &&
      !read_stream_mapping_table(file, stream_kind_dispersion, {vok_span(s.dispersion)}, net))
    return;
  // Carbon and dispersion have no slot in this loop; here their values come from the tables alone.
  for (int k = 0; k < vok_species_count; ++k) {
    const vok_input_slot& in = container.st_inputs[static_cast<std::size_t>(k)];
    // A fresh slot leaves conc_only false, so the masses are computed as well.
    vok_stream_slot slot;
    slot.mode = in.mode;
    vok_constituent_name(slot.name, k, 0);
    slot.value = in.value;
    slot.map_name = in.map_name;
    slot.table_present = from_table[static_cast<std::size_t>(k)];
    assign_vok_stream_param(slot, s, s.species[static_cast<std::size_t>(k)]);
  }
}
