#include "subsurface/richards_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/soil_view_of.h"
#include "subsurface/richards_curves.h"
#include "subsurface/richards_soil_table.h"
#include "subsurface/soil_checks.h"

namespace {

std::span<const int> soil_types(const model_state& ms) {
  return {ms.soiltype.data(), ms.soiltype.size()};
}

bool allocate_columns(model_state& ms, int nodes) {
  const int n = ms.num_cells;
  const bool havercamp = ms.project.richards_c_option == curve_havercamp;
  struct named {
    array2d<double>* a;
    const char* name;
    bool wanted;
  };
  const named arrays[] = {
      {&ms.PHEAD, "PHEAD", true},     {&ms.KHEAD, "KHEAD", true},     {&ms.THETA, "THETA", true},
      {&ms.WATCAP, "WATCAP", true},   {&ms.WATFLUX, "WATFLUX", true}, {&ms.SOURCE, "SOURCE", true},
      {&ms.DZ, "DZ", true},           {&ms.KS, "KS", true},           {&ms.THETAS, "THETAS", true},
      {&ms.THETAR, "THETAR", true},   {&ms.THETAWP, "THETAWP", true}, {&ms.THETAFC, "THETAFC", true},
      {&ms.LAM, "LAM", true},         {&ms.BP, "BP", true},           {&ms.thehac, "thehac", true},
      {&ms.BChc, "BChc", true},       {&ms.ALPHA, "ALPHA", havercamp}, {&ms.BETA, "BETA", havercamp},
      {&ms.AHAV, "AHAV", havercamp},  {&ms.BHAV, "BHAV", havercamp},
  };
  for (const named& a : arrays) {
    if (!a.wanted) continue;
    alloc_2d_double(n, nodes, *a.a, a.name);
    if (!*a.a) return false;
  }
  if (!ms.root_depth) alloc_1d_double(ms.root_depth, n, "root_depth");
  const int system = ms.gw_simulation ? std::max(nodes, n) : nodes;
  for (auto [a, name] : {std::pair{&ms.A, "A"}, {&ms.B, "B"}, {&ms.C, "C"}, {&ms.D, "D"}}) {
    alloc_1d_double(*a, system, name);
    if (!*a) return false;
  }
  ms.richards_scratch.grow(static_cast<std::size_t>(std::max(nodes, n)) + 1);
  return static_cast<bool>(ms.root_depth);
}

// The layer of node j of a column of soil type t: 0, 1 or 2.
int layer_of(const model_state& ms, int t, int j) {
  if (j <= ms.num1[static_cast<std::size_t>(t)]) return 0;
  if (j <= ms.num2[static_cast<std::size_t>(t)]) return 1;
  return 2;
}

// Node j takes the parameters of its layer (and of the aquifer below).
void set_node(model_state& ms, richards_column& col, int cell, int t, int j, int last) {
  const auto& v = ms.soil_param_table[static_cast<std::size_t>(t)].values;
  const int L = layer_of(ms, t, j);
  auto p = [&](int slot) { return v[static_cast<std::size_t>(slot + L)]; };
  const int curve = ms.project.richards_c_option;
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
  if (ms.water_table && j > ms.num3[static_cast<std::size_t>(t)]) {
    col.DZ[j] = ms.project.aquifer_delta_z * 100.0;
    if (ms.gw_simulation) {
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
  col.THETA[j] = std::min(col.THETA[j], col.THETAS[j]);
  if (curve != curve_havercamp) brooks_segment(col, j);
  head_from_theta(col, j, curve);
  (void)cell;
}

// The column in hydrostatic equilibrium with the table below the surface:
// the nodes above it unsaturated, the node it cuts shortened to its part
// above it, one saturated node below. Returns the new node count.
int hang_on_water_table(model_state& ms, richards_column& col, int cell, int last) {
  const auto k = static_cast<std::size_t>(cell);
  const int curve = ms.project.richards_c_option;
  const double table = ms.elevgw[k];
  const double soil_bottom = ms.elevation[k] - ms.totaldz[k] / 100.0;
  const bool soil_keeps_theta = ms.gw_assign_theta != 0;
  double z = ms.elevation[k];
  for (int j = 1; j < last; ++j) {
    const double low = z - col.DZ[j] / 100.0;
    const bool assign = !soil_keeps_theta || low < soil_bottom;
    if (low > table) {
      if (assign) {
        col.PHEAD[j] = (table - low) * 100.0 - col.DZ[j] / 2.0;
        theta_from_head(col, j, curve);
      }
      z = low;
      continue;
    }
    const double full = col.DZ[j];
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

void richards_init(model_state& ms) {
  const int n = ms.num_cells;
  const int curve = ms.project.richards_c_option;
  double root_sum = 0.0, column_sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int t = ms.soiltype[k];
    const auto& v = ms.soil_param_table[static_cast<std::size_t>(t)].values;
    richards_column col = column_of(ms, i);
    ms.totaldz[k] = v[22] + v[23] + v[24];
    ms.avgks[k] = ms.totaldz[k] > 0.0 ? (v[4] * v[22] + v[5] * v[23] + v[6] * v[24]) / ms.totaldz[k] : v[4];
    const int last = ms.numcells[k];
    for (int j = 0; j <= last; ++j) set_node(ms, col, i, t, j, last);
    if (ms.gw_simulation) ms.bottom_elev[k] -= 10.0 * ms.project.aquifer_delta_z;
    if (ms.water_table) {
      if (ms.elevation[k] > ms.elevgw[k]) {
        ms.yes_exfil[k] = 0;
        ms.numcells[k] = hang_on_water_table(ms, col, i, last);
      } else {
        ms.numcells[k] = 1;
        col.PHEAD[1] = col.DZ[1] / 2.0 + (ms.elevgw[k] - ms.elevation[k]) * 100.0;
        col.THETA[1] = col.THETAS[1];
        ms.yes_exfil[k] = 1;
      }
    }
    const int nc = ms.numcells[k];
    for (int j = 1; j <= nc - 1; ++j) column_sum += col.THETA[j] * col.DZ[j];
    // Harmonic means at the layer boundaries.
    const int b1 = ms.num1[static_cast<std::size_t>(t)] + 1, b2 = ms.num2[static_cast<std::size_t>(t)] + 1;
    if (b1 <= last) col.KS[b1] = (v[31] + v[32]) / (v[31] / v[4] + v[32] / v[5]);
    if (b2 <= last) col.KS[b2] = (v[33] + v[32]) / (v[32] / v[5] + v[33] / v[6]);
    col.DZ[0] = col.DZ[1];
    col.WATFLUX[0] = 0.0;
    col.THETAS[0] = col.THETAS[1];
    node_props(col, nc, curve);
    if (ms.long_term) {
      double water = 0.0, depth = 0.0, left = ms.root_depth[k] * 100.0;
      for (int j = 1; j <= std::max(nc - 1, 1) && left >= 1e-16; ++j) {
        water += col.THETA[j] * col.DZ[j];
        depth += col.DZ[j];
        left -= col.DZ[j];
      }
      ms.theta_init[k] = depth > 0.0 ? std::max(water / depth, 0.0) : 0.0;
      root_sum += water;
    }
  }
  const double g2 = ms.gridsize * ms.gridsize;
  if (ms.summary_file.stream) {
    std::fprintf(ms.summary_file.stream, "Inital volume of water in root zone= %lf \n \n", root_sum * g2 / 100.0);
    std::fprintf(ms.summary_file.stream, "Inital volume of water in soil column= %lf \n \n", column_sum * g2 / 100.0);
  }
}

void init_richards(model_state& ms) {
  if (!ms.infil_richards) return;
  if (ms.project.richards_iter_max < 1) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\nError: RICHARDS_ITER_MAX is %d in the project file; the Richards columns need 1 or more.\n"
                  "Program stopped.\n",
                  ms.project.richards_iter_max);
    stop_soil_setup(text);
    return;
  }
  // The sub-step is this share of the largest content change: without one
  // the step would never end.
  if (!(ms.project.richards_dtheta_max > 0.0)) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\nError: RICHARDS_DTHETA_MAX is %g in the project file; the Richards columns need a value above "
                  "0.\nProgram stopped.\n",
                  ms.project.richards_dtheta_max);
    stop_soil_setup(text);
    return;
  }
  // The retention curve has no default: the soil table's columns depend on it.
  const int curve = ms.project.richards_c_option;
  if (curve != curve_brooks_corey && curve != curve_havercamp) {
    stop_soil_setup("\nError: the Richards soil columns need card RICHARDS_C_OPTION in the project file with one of "
                    "the words: brooks, havercamp.\nProgram stopped.\n");
    return;
  }
  console_notice(ms, "Reading Soil Table");
  int nodes = -1;
  if (ms.soil_layer_input_file_file.is_open()) {
    nodes = read_richards_soil_file(view_of_soil(ms), ms.soil_layer_input_file_file, ms.project.soil_layer_input_file,
                                    curve, soil_types(ms));
    close_file_handle(ms.soil_layer_input_file_file);
  } else {
    nodes = read_richards_soil_maps(ms, ms.project.mapping_table, curve, {ms.soiltype.data(), ms.soiltype.size()});
  }
  if (nodes < 0 || error_record.stop) return;
  std::fputs("   Done\n", stdout);
  ms.richards_max_nodes = nodes;
  if (!allocate_columns(ms, nodes)) {
    report_code(own_message_code);
    return;
  }
  const int n = ms.num_cells;
  const double root = ms.long_term && ms.project.et_calc_penman ? -1.0 : ms.soil_moist_depth / 100.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ms.root_depth[k] = root >= 0.0 ? root : std::min(ms.et_veg_height ? ms.et_veg_height[k] : 0.0,
                                                      ms.soil_moist_depth / 100.0);
  }
  console_notice(ms, "Initialize Richards Params");
  richards_init(ms);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ms.dtr[k] = ms.time_step / 3600.0;
    if (ms.water_table && ms.yes_exfil[k] == 1) ms.exfil_on = ms.gw_at_surface = 1;
    ms.surf_theta[k] = ms.THETA[k][1];
  }
  console_notice(ms, "   Done\n");
}
