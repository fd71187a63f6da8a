/*
 * Builds the starting state of every cell's soil column, with node 1 at the surface and node
 * numbers growing downward. init_richards checks the cards, has the soil table read, sizes the
 * arrays from the node count this yields, sets the root depths and calls richards_init, which
 * fills the columns cell by cell. The order is binding: richards_init relies on the arrays,
 * numcells, num1 to num3 and root_depth. With a water table numcells changes meaning on the way:
 * first the deepest node given parameters, afterwards the first saturated node.
 */
#include "subsurface/richards_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/soil_tables.h"
#include "subsurface/richards_curves.h"
#include "subsurface/richards_soil_table.h"
#include "subsurface/soil_checks.h"

namespace {

std::span<const int> soil_types(const subsurface_setup_view& v) {
  return {v.soil.soiltype.data(), v.soil.soiltype.size()};
}

// Stops at the first array that fails and returns false, leaving the earlier ones allocated. The
// four Havercamp arrays exist only for that curve, so code for the other curve must not touch
// them.
bool allocate_columns(const subsurface_setup_view& v, int nodes) {
  const int n = v.grid.num_cells;
  const bool havercamp = v.project.richards_c_option == curve_havercamp;
  struct named {
    array2d<double>* a;
    const char* name;
    bool wanted;
  };
  const named arrays[] = {
      {&v.soil.PHEAD, "PHEAD", true},     {&v.soil.KHEAD, "KHEAD", true},     {&v.soil.THETA, "THETA", true},
      {&v.soil.WATCAP, "WATCAP", true},   {&v.soil.WATFLUX, "WATFLUX", true}, {&v.soil.SOURCE, "SOURCE", true},
      {&v.soil.DZ, "DZ", true},           {&v.soil.KS, "KS", true},           {&v.soil.THETAS, "THETAS", true},
      {&v.soil.THETAR, "THETAR", true},   {&v.soil.THETAWP, "THETAWP", true}, {&v.soil.THETAFC, "THETAFC", true},
      {&v.soil.LAM, "LAM", true},         {&v.soil.BP, "BP", true},           {&v.soil.thehac, "thehac", true},
      {&v.soil.BChc, "BChc", true},       {&v.soil.ALPHA, "ALPHA", havercamp}, {&v.soil.BETA, "BETA", havercamp},
      {&v.soil.AHAV, "AHAV", havercamp},  {&v.soil.BHAV, "BHAV", havercamp},
  };
  for (const named& a : arrays) {
    if (!a.wanted) continue;
    alloc_2d_double(n, nodes, *a.a, a.name);
    if (!*a.a) return false;
  }
  if (!v.soil.root_depth) alloc_1d_double(v.soil.root_depth, n, "root_depth");
  // With groundwater simulation A to D span the larger of node count and cell count, so an index
  // of either kind fits.
  const int system = v.groundwater.gw_simulation ? std::max(nodes, n) : nodes;
  for (auto [a, name] : {std::pair{&v.groundwater.A, "A"}, {&v.groundwater.B, "B"}, {&v.groundwater.C, "C"}, {&v.groundwater.D, "D"}}) {
    alloc_1d_double(*a, system, name);
    if (!*a) return false;
  }
  v.soil.richards_scratch.grow(static_cast<std::size_t>(std::max(nodes, n)) + 1);
  return static_cast<bool>(v.soil.root_depth);
}

// The layer of node j of a column of soil type t: 0, 1 or 2.
int layer_of(const subsurface_setup_view& v, int t, int j) {
  // The bounds are inclusive: with num1 = 10 and num2 = 15, node 10 is in layer 0, node 11 in
  // layer 1 and node 16 in layer 2. Node 0 falls in layer 0, and aquifer nodes below the soil in
  // layer 2.
  if (j <= v.soil.num1[static_cast<std::size_t>(t)]) return 0;
  if (j <= v.soil.num2[static_cast<std::size_t>(t)]) return 1;
  return 2;
}

// Node j takes the parameters of its layer (and of the aquifer below).
void set_node(const subsurface_setup_view& v, richards_column& col, int cell, int t, int j, int last) {
  const auto& row = v.soil.soil_param_table[static_cast<std::size_t>(t)].values;
  const int L = layer_of(v, t, j);
  auto p = [&](int slot) { return row[static_cast<std::size_t>(slot + L)]; };
  const int curve = v.project.richards_c_option;
  col.THETA[j] = p(10);
  col.DZ[j] = p(31);
  col.KS[j] = p(4);
  col.THETAS[j] = p(7);
  col.THETAR[j] = p(19);
  col.THETAWP[j] = p(13);
  col.THETAFC[j] = p(16);
  if (curve == curve_havercamp) {
    col.ALPHA[j] = p(34);
    col.BETA[j] = p(37);
    col.AHAV[j] = p(40);
    col.BHAV[j] = p(43);
  } else {
    col.LAM[j] = p(25);
    col.BP[j] = p(28);
  }
  // Nodes past num3 lie in the aquifer: they keep layer 3's parameters but take the aquifer
  // spacing, converted from metres to centimetres. When groundwater is simulated, the eleven
  // deepest nodes also get their own conductivity and porosity.
  if (v.groundwater.water_table && j > v.soil.num3[static_cast<std::size_t>(t)]) {
    col.DZ[j] = v.project.aquifer_delta_z * 100.0;
    if (v.groundwater.gw_simulation) {
      if (j == last) {
        col.KS[j] = 1e-6;
        col.THETAS[j] = 1.0;
      } else if (j == last - 1) {
        col.KS[j] = 1e-5;
        col.THETAS[j] = 0.8;
      } else if (j >= last - 10) {
        col.KS[j] = p(4) / 100.0;
        col.THETAS[j] = 0.75;
      }
    }
  }
  // The table check compares the initial content only with 0 and 1, and the porosity may have just
  // been replaced, so the content is capped here: 0.45 with a porosity of 0.40 becomes 0.40. The
  // head must be derived after this, from the final values.
  col.THETA[j] = std::min(col.THETA[j], col.THETAS[j]);
  if (curve != curve_havercamp) brooks_segment(col, j);
  head_from_theta(col, j, curve);
  (void)cell;
}

// The column in hydrostatic equilibrium with the table below the surface:
// the nodes above it unsaturated, the node it cuts shortened to its part
// above it, one saturated node below. Returns the new node count.
int hang_on_water_table(const subsurface_setup_view& v, richards_column& col, int cell, int last) {
  const auto k = static_cast<std::size_t>(cell);
  const int curve = v.project.richards_c_option;
  // Elevations are in metres and DZ in centimetres, hence the factors of 100. In the walk down, z
  // is the top of node j and low its bottom.
  const double table = v.groundwater.elevgw[k];
  const double soil_bottom = v.overland.elevation[k] - v.soil.totaldz[k] / 100.0;
  // When set, nodes within the soil keep the table's initial content and its head; only nodes
  // reaching below the soil bottom are put in equilibrium.
  const bool soil_keeps_theta = v.groundwater.gw_assign_theta != 0;
  double z = v.overland.elevation[k];
  for (int j = 1; j < last; ++j) {
    const double low = z - col.DZ[j] / 100.0;
    const bool assign = !soil_keeps_theta || low < soil_bottom;
    if (low > table) {
      if (assign) {
        // The head at the node's centre is minus its height above the table: a 10 cm node whose
        // bottom is 0.5 m above the table gets -50 - 5 = -55 cm.
        col.PHEAD[j] = (table - low) * 100.0 - col.DZ[j] / 2.0;
        theta_from_head(col, j, curve);
      }
      z = low;
      continue;
    }
    const double full = col.DZ[j];
    // The part of the node above the table: with the top at 99.90 m and the table at 99.87 m it is
    // 3 cm, so a 10 cm node shrinks to 3 cm and its head becomes -1.5 cm.
    const double part = (z - table) * 100.0;
    int cut = j;
    if (part < full / 10000.0 && j > 1) {
      // A sliver of a node joins the node above it; this node is the saturated one.
      col.DZ[j - 1] += part;
      cut = j - 1;
    } else if (std::fabs(part - full) > 1e-5) {
      col.DZ[j] = part;
    }
    if (assign) {
      col.PHEAD[cut] = -col.DZ[cut] / 2.0;
      theta_from_head(col, cut, curve);
    }
    // The loop ends before last, so cut + 1 is at most last and already has its parameters. It
    // keeps its full thickness.
    col.PHEAD[cut + 1] = col.DZ[cut + 1] / 2.0;
    col.THETA[cut + 1] = col.THETAS[cut + 1];
    return cut + 1;
  }
  // The table lies below the deepest node: that node stays saturated.
  col.PHEAD[last] = col.DZ[last] / 2.0;
  col.THETA[last] = col.THETAS[last];
  return last;
}

}  // namespace

void richards_init(const subsurface_setup_view& v) {
  const int n = v.grid.num_cells;
  const int curve = v.project.richards_c_option;
  double root_sum = 0.0, column_sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int t = v.soil.soiltype[k];
    const auto& row = v.soil.soil_param_table[static_cast<std::size_t>(t)].values;
    richards_column col = column_of(v.soil, i);
    v.soil.totaldz[k] = row[22] + row[23] + row[24];
    // Mean conductivity weighted by layer thickness: 20, 30 and 50 cm at 1, 2 and 0.4 cm/h give
    // (20 + 60 + 20) / 100 = 1 cm/h. A soil of no thickness takes layer 1's value.
    v.soil.avgks[k] = v.soil.totaldz[k] > 0.0 ? (row[4] * row[22] + row[5] * row[23] + row[6] * row[24]) / v.soil.totaldz[k] : row[4];
    const int last = v.soil.numcells[k];
    for (int j = 0; j <= last; ++j) set_node(v, col, i, t, j, last);
    // The node counts were made from the bottom before this shift, so it must follow them. Each
    // run of this function lowers the bottom again.
    if (v.groundwater.gw_simulation) v.groundwater.bottom_elev[k] -= 10.0 * v.project.aquifer_delta_z;
    if (v.groundwater.water_table) {
      if (v.overland.elevation[k] > v.groundwater.elevgw[k]) {
        v.soil.yes_exfil[k] = 0;
        v.soil.numcells[k] = hang_on_water_table(v, col, i, last);
      } else {
        v.soil.numcells[k] = 1;
        // A table at or above the surface leaves one saturated node carrying the water above it:
        // 0.2 m over the surface and a 10 cm node give 5 + 20 = 25 cm.
        col.PHEAD[1] = col.DZ[1] / 2.0 + (v.groundwater.elevgw[k] - v.overland.elevation[k]) * 100.0;
        col.THETA[1] = col.THETAS[1];
        v.soil.yes_exfil[k] = 1;
      }
    }
    const int nc = v.soil.numcells[k];
    // Node nc is left out, so a column of one node adds nothing. The cut node counts with its
    // shortened thickness.
    for (int j = 1; j <= nc - 1; ++j) column_sum += col.THETA[j] * col.DZ[j];
    // Harmonic means at the layer boundaries.
    const int b1 = v.soil.num1[static_cast<std::size_t>(t)] + 1, b2 = v.soil.num2[static_cast<std::size_t>(t)] + 1;
    // Thickness over summed resistance: spacings of 10 and 10 cm at 1 and 4 cm/h give 20 / (10 +
    // 2.5) = 1.6. This must follow set_node, which writes the plain layer value. If layer 2 has no
    // nodes, both boundaries are the same node and the second value stands.
    if (b1 <= last) col.KS[b1] = (row[31] + row[32]) / (row[31] / row[4] + row[32] / row[5]);
    if (b2 <= last) col.KS[b2] = (row[33] + row[32]) / (row[32] / row[5] + row[33] / row[6]);
    // Node 0 copies node 1 only now, because the water table may have shortened node 1.
    col.DZ[0] = col.DZ[1];
    col.WATFLUX[0] = 0.0;
    col.THETAS[0] = col.THETAS[1];
    node_props(col, nc, curve);
    if (v.control.long_term) {
      double water = 0.0, depth = 0.0, left = v.soil.root_depth[k] * 100.0;
      // Whole nodes are taken until the root depth is used up: 25 cm with 10 cm nodes averages
      // over 30 cm. A one-node column still counts its node, and a root depth of 0 gives a content
      // of 0.
      for (int j = 1; j <= std::max(nc - 1, 1) && left >= 1e-16; ++j) {
        water += col.THETA[j] * col.DZ[j];
        depth += col.DZ[j];
        left -= col.DZ[j];
      }
      v.soil.theta_init[k] = depth > 0.0 ? std::max(water / depth, 0.0) : 0.0;
      root_sum += water;
    }
  }
  const double g2 = v.clock.gridsize * v.clock.gridsize;
  if (v.files.summary_file.stream) {
    std::fprintf(v.files.summary_file.stream, "Inital volume of water in root zone= %lf \n \n", root_sum * g2 / 100.0);
    std::fprintf(v.files.summary_file.stream, "Inital volume of water in soil column= %lf \n \n", column_sum * g2 / 100.0);
  }
}

void init_richards(const subsurface_setup_view& v) {
  if (v.soil.infil->type != infil_type::richards) return;
  if (!card_value_allowed("richards_iter_max", v.project.richards_iter_max)) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\nError: RICHARDS_ITER_MAX is %d in the project file; the Richards columns need 1 or more.\n"
                  "Program stopped.\n",
                  v.project.richards_iter_max);
    stop_soil_setup(text + card_given_at(v.project, "richards_iter_max"));
    return;
  }
  // The sub-step is this share of the largest content change: without one
  // the step would never end.
  if (!card_value_allowed("richards_dtheta_max", v.project.richards_dtheta_max)) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\nError: RICHARDS_DTHETA_MAX is %g in the project file; the Richards columns need a value above "
                  "0.\nProgram stopped.\n",
                  v.project.richards_dtheta_max);
    stop_soil_setup(text + card_given_at(v.project, "richards_dtheta_max"));
    return;
  }
  // The retention curve has no default: the soil table's columns depend on it.
  const int curve = v.project.richards_c_option;
  if (curve != curve_brooks_corey && curve != curve_havercamp) {
    stop_soil_setup("\nError: the Richards soil columns need card RICHARDS_C_OPTION in the project file with one of "
                    "the words: brooks, havercamp.\nProgram stopped.\n");
    return;
  }
  console_notice(notices_of(v), "Reading Soil Table");
  int nodes = -1;
  // An open layer file takes precedence over the mapping table. It is closed even when its content
  // was refused.
  if (v.soil_layer_input_file_file.is_open()) {
    nodes = read_richards_soil_file(v, v.soil_layer_input_file_file, v.project.soil_layer_input_file,
                                    curve, soil_types(v));
    close_file_handle(v.soil_layer_input_file_file);
  } else {
    nodes = read_richards_soil_maps(v, v.project.mapping_table, curve, {v.soil.soiltype.data(), v.soil.soiltype.size()});
  }
  if (nodes < 0 || error_record.stop) return;
  std::fputs("   Done\n", stdout);
  v.soil.richards_max_nodes = nodes;
  if (!allocate_columns(v, nodes)) {
    report_code(own_message_code);
    return;
  }
  const int n = v.grid.num_cells;
  // -1 marks long-term Penman runs, where each cell's root depth is its vegetation height, capped
  // at the soil-moisture depth: with 30 cm, a height of 0.2 m gives 0.2 m and one of 1.5 m gives
  // 0.3 m. Without the height array it is 0.
  const double root = v.control.long_term && v.project.et_calc_penman ? -1.0 : v.soil.soil_moist_depth / 100.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.root_depth[k] = root >= 0.0 ? root : std::min(v.soil.et_veg_height ? v.soil.et_veg_height[k] : 0.0,
                                                      v.soil.soil_moist_depth / 100.0);
  }
  console_notice(notices_of(v), "Initialize Richards Params");
  richards_init(v);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.dtr[k] = v.clock.time_step / 3600.0;
    // One cell with the table at its surface is enough to raise both flags for the whole grid;
    // nothing here lowers them.
    if (v.groundwater.water_table && v.soil.yes_exfil[k] == 1) v.soil.exfil_on = v.groundwater.gw_at_surface = 1;
    v.soil.surf_theta[k] = v.soil.THETA[k][1];
  }
  console_notice(notices_of(v), "   Done\n");
}
