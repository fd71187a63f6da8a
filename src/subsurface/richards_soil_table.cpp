/*
 * Reads the soil parameters of three layers per soil type and turns layer depths and node spacings
 * into node counts for every cell. Both readers empty the table, walk the text with a table_cursor
 * that keeps the line number for messages, check each value before storing it and end in
 * richards_node_counts. The table is indexed by soil type id, and a layer-1 spacing that is not
 * above 0 marks an id that was not read. A refusal reports through stop_soil_setup and travels up
 * as false or -1.
 */
#include "subsurface/richards_soil_table.h"
#include "input/grid_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "input/value_limits.h"
#include "base/file_handle.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/richards_curves.h"
#include "subsurface/soil_checks.h"

namespace {

// Where each value of a layer line goes (the double of layer 1; layers 2
// and 3 follow it), in the line's order, for the two curves.
struct layer_value {
  int slot;
  const char* name;
};
// The order is the order of the numbers in the input, so moving an entry changes the file format.
// Porosity must also stay ahead of residual water content, whose check reads the porosity stored
// just before.
constexpr layer_value common_values[] = {
    {4, "saturated conductivity"}, {7, "porosity"},      {19, "residual water content"},
    {10, "initial water content"}, {13, "wilting point"}, {16, "field capacity"},
    {22, "layer depth"},
};
// Both curves end with slot 31, so the node counts find the spacing in the same place whichever
// curve is used.
constexpr layer_value brooks_values[] = {{25, "pore-size index"}, {28, "bubbling pressure"}, {31, "node spacing"}};
constexpr layer_value havercamp_values[] = {
    {34, "alpha"}, {37, "beta"}, {40, "conductivity A"}, {43, "conductivity B"}, {31, "node spacing"}};

// Every curve other than Havercamp gets the Brooks-Corey columns; init_richards has already
// refused unknown curves.
std::vector<layer_value> layer_order(int curve) {
  std::vector<layer_value> order(std::begin(common_values), std::end(common_values));
  if (curve == curve_havercamp)
    order.insert(order.end(), std::begin(havercamp_values), std::end(havercamp_values));
  else
    order.insert(order.end(), std::begin(brooks_values), std::end(brooks_values));
  return order;
}

std::string number_text(double val) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", val);
  return text;
}

// Reads the file line by line and hands out its numbers, counting lines.
struct table_cursor {
  // The cursor holds references only, so the file and the name must outlive it.
  file_handle& file;
  const std::string& name;
  // Starts at the number of lines consumed before the cursor was made, so messages count from the
  // top of the file.
  int line_number = 0;
  // The part of the current line not yet consumed; empty makes next_number fetch another line.
  std::string line{};

  // Always returns false, so a caller can report and fail in one return statement; functions with
  // an int result add ", -1".
  bool refuse(const std::string& what) const {
    char head[64];
    std::snprintf(head, sizeof head, ", line %d: ", line_number);
    stop_soil_setup("\nError in the Richards soil table " + name + head + what + "\nProgram stopped.\n");
    return false;
  }
  bool next_line(const std::string& expected) {
    // Counted before the read, so at the end of the file the message names the line that should
    // have followed.
    ++line_number;
    if (read_line(line, file)) return true;
    return refuse("the file ends where " + expected + " should stand.");
  }
  // The next number, from the rest of the line or the lines after it.
  bool next_number(double& val, const std::string& what) {
    for (;;) {
      // Probing a copy leaves the token in line for next_real. If nothing is left, the loop
      // fetches the next line, so values may wrap freely and blank lines are skipped.
      std::string probe = line;
      std::string token;
      if (next_token(probe, token)) {
        if (next_real(line, val, token) != 1)
          return refuse("the " + what + ", " + quoted_value(token) + ", " + number_fault(token, false) + ".");
        return true;
      }
      if (!next_line("the " + what)) return false;
    }
  }
};

// The value's fault, or an empty text.
std::string bad_value(int slot, double val, const soil_params& p, int layer) {
  const int base = slot;  // the layer-1 slot
  // Tested first, because an infinite value would pass the checks that have only a lower bound.
  if (!std::isfinite(val)) return "is not a number";
  switch (base) {
    case 4:
      return val > 0.0 && val <= most_conductivity_cm_h
                 ? ""
                 : "must lie above 0 and at most " + number_text(most_conductivity_cm_h) +
                       " cm/h, the conductivity of coarse gravel";
    case 7:
      return val > 0.0 && val <= 1.0 ? "" : "must lie above 0 and at most 1";
    case 19:
      // Compares with the porosity of the same layer: for layer 2 that is slot 7 + 2 - 1 = 8.
      return val >= 0.0 && val < p.values[static_cast<std::size_t>(7 + layer - 1)] ? ""
                                                                                 : "must be at least 0 and below the porosity";
    case 10:
    case 13:
    case 16:
      return val >= 0.0 && val <= 1.0 ? "" : "must lie between 0 and 1";
    // A thickness of 0 is accepted and gives a layer without nodes, whereas the spacing must be
    // above 0 because it is a divisor.
    case 22:
      return val >= 0.0 ? "" : "must not be below 0";
    case 25:
    case 34:
    case 37:
    case 40:
    case 31:
      return val > 0.0 ? "" : "must be above 0";
    // Either sign is accepted, since store_value makes the pressure negative.
    case 28:
      return val != 0.0 ? "" : "must not be 0";
    default:
      return "";
  }
}

// Nothing is stored unless the check passes. The target is the layer-1 slot plus layer - 1, so the
// field capacity of layer 3 goes to 16 + 2 = 18.
bool store_value(table_cursor& r, soil_params& p, const layer_value& lv, int layer, int id, double val) {
  char what[96];
  std::snprintf(what, sizeof what, "%s of layer %d of soil type %d", lv.name, layer, id);
  const std::string fault = bad_value(lv.slot, val, p, layer);
  if (!fault.empty()) return r.refuse(std::string("the ") + what + ", " + number_text(val) + ", " + fault + ".");
  // 12.5 and -12.5 are both kept as -12.5.
  if (lv.slot == 28) val = -std::fabs(val);
  p.values[static_cast<std::size_t>(lv.slot + layer - 1)] = val;
  return true;
}

// Takes the id as a double so that a fraction such as 3.5 is refused before the cast would cut it
// to 3. The range keeps the id a valid table index.
bool check_id(table_cursor& r, double id_value) {
  if (id_value >= 0.0 && id_value <= richards_max_soil_id && id_value == std::floor(id_value)) return true;
  return r.refuse("the soil type id " + number_text(id_value) + " lies outside 0 to " +
                  std::to_string(richards_max_soil_id) + ".");
}

// One entry per id from 0 on, hence the + 1. Assigning also drops whatever an earlier read left.
void size_table(const subsurface_setup_view& v) { v.soil.soil_param_table.assign(richards_max_soil_id + 1, soil_params{}); }

// The values of one layer from a line (read from its start, or from the
// values column when the line does not start with a number).
bool read_layer_line(table_cursor& r, soil_params& p, int curve, int layer, int id, bool from_values_column) {
  std::string text = r.line;
  std::string probe = text, token;
  const bool starts_with_number = next_token(probe, token) && reads_as_number(token);
  // A line too short to reach the values column becomes empty text, so its first value is reported
  // as missing; substr would throw on a start past the end.
  if (from_values_column || !starts_with_number)
    text = text.size() > table_values_column ? text.substr(table_values_column) : std::string();
  // Unlike next_number, this never moves to another line: all values of the layer must stand on
  // this one.
  for (const layer_value& lv : layer_order(curve)) {
    double val = 0.0;
    std::string value;
    const int got = next_real(text, val, value);
    if (got != 1) {
      char what[96];
      std::snprintf(what, sizeof what, "the %s of layer %d of soil type %d ", lv.name, layer, id);
      return r.refuse(what + (got == 0 ? std::string("is missing.")
                                       : quoted_value(value) + " " + number_fault(value, false) + "."));
    }
    if (!store_value(r, p, lv, layer, id, val)) return false;
  }
  return true;
}

}  // namespace

// Rounding is why the quotient is nudged up: 0.3 / 0.1 comes out just under 3 in doubles and would
// be cut to 2. A real remainder is still dropped, so 25 cm at 10 cm spacing gives 2 nodes.
layer_nodes richards_layer_nodes(const double depth[3], const double spacing[3], bool water_table) {
  // A quotient a hair below a whole number counts as that number.
  auto count = [](double d, double s) { return static_cast<int>(d / s * (1.0 + 1e-12)); };
  // The counts add up downward: depths of 20, 30 and 50 cm at spacings of 10, 10 and 25 cm give
  // num1 = 2, num2 = 5 and num3 = 8, or 7 with a water table.
  layer_nodes n;
  n.num1 = count(depth[0], spacing[0]);
  n.num2 = count(depth[1], spacing[1]) + n.num1;
  n.num3 = count(depth[2], spacing[2]) + n.num2 + 1 - (water_table ? 1 : 0);
  return n;
}

int richards_nodes_to_bottom(int num3, double aquifer_m, double delta_z) {
  if (aquifer_m <= 0.0) return num3 + 1;
  const double a = aquifer_m / delta_z;
  if (a < 1.0) return num3 + 2;
  const int whole = static_cast<int>(a);
  return num3 + whole + 1 + (a - whole >= 0.25 ? 1 : 0);
}

int richards_node_counts(const subsurface_setup_view& v, std::span<const int> soil_type, const std::string& table_name) {
  const bool water_table = v.groundwater.water_table != 0;
  constexpr int types = richards_max_soil_id + 1;
  for (array1d<int>* a : {&v.soil.num1, &v.soil.num2, &v.soil.num3})
    if (a->size() < static_cast<std::size_t>(types)) alloc_1d_int(*a, types, "num1");
  // Cells are numbered from 1, so the arrays need one element more than there are cells.
  for (array1d<int>* a : {&v.soil.numcells, &v.soil.numtot})
    if (a->size() < static_cast<std::size_t>(v.grid.num_cells) + 1) alloc_1d_int(*a, v.grid.num_cells, "numcells");
  for (int t = 0; t <= richards_max_soil_id; ++t) {
    const auto& val = v.soil.soil_param_table[static_cast<std::size_t>(t)].values;
    const double depth[3] = {val[22], val[23], val[24]};
    const double spacing[3] = {val[31], val[32], val[33]};
    if (!(spacing[0] > 0.0)) continue;  // not in the table
    const layer_nodes n = richards_layer_nodes(depth, spacing, water_table);
    v.soil.num1[static_cast<std::size_t>(t)] = n.num1;
    v.soil.num2[static_cast<std::size_t>(t)] = n.num2;
    v.soil.num3[static_cast<std::size_t>(t)] = n.num3;
  }
  int largest = 0;
  const int cells = v.grid.num_cells;
  for (int i = 1; i <= cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int t = soil_type[k];
    // The range is tested before the table is indexed; the spacing then tells whether the id was
    // read.
    if (t < 0 || t > richards_max_soil_id || !(v.soil.soil_param_table[static_cast<std::size_t>(t)].values[31] > 0.0)) {
      stop_soil_setup(format_text("\nError: %s has the soil type %d, which the Richards soil table ",
                                  cell_label(v.grid, i).c_str(), t) +
                      table_name + " does not give.\nProgram stopped.\n");
      return -1;
    }
    const auto& val = v.soil.soil_param_table[static_cast<std::size_t>(t)].values;
    const int num3 = v.soil.num3[static_cast<std::size_t>(t)];
    if (water_table) {
      // Surface minus aquifer bottom minus soil thickness, in metres: 100 - 90 with 150 cm of soil
      // leaves 8.5 m. It may be negative when the soil reaches below the bottom.
      const double aquifer = v.overland.elevation[k] - v.groundwater.bottom_elev[k] - (val[22] + val[23] + val[24]) / 100.0;
      double delta_z = v.project.aquifer_delta_z;
      if (!card_value_allowed("aquifer_delta_z", delta_z)) {
        stop_soil_setup("\nError: the Richards columns with a water table need AQUIFER_DELTA_Z above 0 in the "
                        "project file; it is " + number_text(delta_z) + ".\nProgram stopped.\n" +
                        card_given_at(v.project, "aquifer_delta_z"));
        return -1;
      }
      v.soil.numtot[k] = richards_nodes_to_bottom(num3, aquifer, delta_z);
      v.soil.numcells[k] = v.soil.numtot[k] + 9;
    } else {
      v.soil.numcells[k] = num3;
      // Without a water table num3 includes one node beyond the soil layers, so 2 means a single
      // soil node and that extra one.
      if (num3 < 2) {
        stop_soil_setup(format_text("\nError: soil type %d of the Richards soil table %s gives %s a column of %d "
                                    "node(s); its layer depths and node spacings must give at least 2.\n"
                                    "Program stopped.\n",
                                    t, table_name.c_str(), cell_label(v.grid, i).c_str(), num3));
        return -1;
      }
    }
    largest = std::max(largest, v.soil.numcells[k]);
  }
  // Becomes the node dimension of the column arrays, so it must exceed the largest node index that
  // set_node writes.
  return largest + 2;
}

int read_richards_soil_file(const subsurface_setup_view& v, file_handle& file, const std::string& name, int soil_curve,
                            std::span<const int> soil_type) {
  size_table(v);
  table_cursor r{file, name};
  if (!r.next_line("the number of soil types")) return -1;
  int count = 0;
  std::string token;
  // Kept for the message, because parsing consumes the line.
  const std::string written = value_text(r.line);
  if (next_whole(r.line, count, token) != 1 || !nothing_after(r.line, false) || count < 1)
    return r.refuse("the number of soil types must be a whole number of 1 or more, alone on its line; the line "
                    "holds " + quoted_value(written) + "."), -1;
  if (!r.next_line("the second line")) return -1;
  // Drops the second line unread, so the first id is sought from the third line on.
  r.line.clear();
  const std::vector<layer_value> order = layer_order(soil_curve);
  for (int n = 1; n <= count; ++n) {
    double id_value = 0.0;
    if (!r.next_number(id_value, "id of soil type " + std::to_string(n)) || !check_id(r, id_value)) return -1;
    const int id = static_cast<int>(id_value);
    // A fresh record per type keeps one type's porosity out of another's check. It enters the
    // table only when complete, and a repeated id replaces the earlier entry.
    soil_params p;
    // These four numbers are expected only in long-term runs, so the same file does not fit both
    // kinds of run.
    if (v.control.long_term)
      for (int k = 0; k < 4; ++k) {
        double val = 0.0;
        if (!r.next_number(val, "evapotranspiration value " + std::to_string(k + 1) + " of soil type " + std::to_string(id)))
          return -1;
        p.values[static_cast<std::size_t>(46 + k)] = val;
      }
    for (int layer = 1; layer <= 3; ++layer)
      for (const layer_value& lv : order) {
        double val = 0.0;
        char what[96];
        std::snprintf(what, sizeof what, "%s of layer %d of soil type %d", lv.name, layer, id);
        if (!r.next_number(val, what) || !store_value(r, p, lv, layer, id, val)) return -1;
      }
    v.soil.soil_param_table[static_cast<std::size_t>(id)] = p;
  }
  const int result = richards_node_counts(v, soil_type, name);
  if (result < 0 || !v.control.long_term) return result;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto& val = v.soil.soil_param_table[static_cast<std::size_t>(soil_type[k])].values;
    // The order matches slots 46 to 49, and arrays that are not allocated are skipped. The soil
    // types need no check here, as richards_node_counts has refused any that lack an entry.
    // init_richards later takes root depths from the vegetation heights set here.
    array1d<double>* targets[] = {&v.soil.et_albedo, &v.soil.et_veg_height, &v.soil.et_trans_coef, &v.soil.et_canopy_res};
    for (int j = 0; j < 4; ++j)
      if (*targets[j]) (*targets[j])[k] = val[static_cast<std::size_t>(46 + j)];
  }
  return result;
}

int read_richards_soil_table(const subsurface_setup_view& v, file_handle& mapping_file, int soil_curve, std::span<const int> soil_type,
                             const std::string& name, int lines_read) {
  size_table(v);
  table_cursor r{mapping_file, name.empty() ? v.project.mapping_table : name, lines_read};
  if (!r.next_line("the NUM_IDS line")) return -1;
  std::string rest = r.line, word;
  int count = 0;
  std::string token;
  if (!next_token(rest, word) || next_whole(rest, count, token) != 1 || !nothing_after(rest, false) || count < 1)
    return r.refuse("the Richards soil table must begin with NUM_IDS and a count of 1 or more, alone on its line; "
                    "the line holds " + quoted_value(value_text(r.line)) + "."), -1;
  if (!r.next_line("the line after NUM_IDS")) return -1;
  // The column header: the lines before the first row.
  int id = 0;
  // The header may have any number of lines: the first line that yields an id ends it and stays in
  // r.line as row 1, which is why the loop below reads a new row only from n = 2 on.
  do {
    if (!r.next_line("the first row of the table")) return -1;
  } while (!parse_row_id(r.line, id));
  for (int n = 1; n <= count; ++n) {
    if (n > 1) {
      if (!r.next_line("row " + std::to_string(n) + " of the table")) return -1;
      if (!parse_row_id(r.line, id)) return r.refuse("row " + std::to_string(n) + " holds no soil type id."), -1;
    }
    if (!check_id(r, id)) return -1;
    soil_params p;
    // The row opens with its id, so layer 1 is always taken from the values column; the lines of
    // layers 2 and 3 may start with their first value.
    if (!read_layer_line(r, p, soil_curve, 1, id, true)) return -1;
    for (int layer = 2; layer <= 3; ++layer) {
      if (!r.next_line("layer " + std::to_string(layer) + " of soil type " + std::to_string(id)) ||
          !read_layer_line(r, p, soil_curve, layer, id, false))
        return -1;
    }
    v.soil.soil_param_table[static_cast<std::size_t>(id)] = p;
  }
  return richards_node_counts(v, soil_type, name);
}
