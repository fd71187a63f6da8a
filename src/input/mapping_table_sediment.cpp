// The SEDIMENTS table (the size classes) and the SOIL_EROSION_PROPS table
// (erosion parameters and class fractions per cell).
#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_limits.h"
#include "input/mapping_table_special.h"
#include "input/text_reader.h"
#include "base/cards.h"
#include "base/error_record.h"
#include "input/input_view.h"

namespace {

// The erosion properties of a soil, columns 1 to 8 of SOIL_EROSION_PROPS.
// The bounds leave room for every soil and formula in use and refuse what no
// soil has (an erodibility of 1e30 would wash away more than the planet).
constexpr column_limit erosion_limits[] = {
    {"the transport capacity coefficient", 0.0, 1e9, ""},
    {"the transport capacity exponent", 0.0, 10.0, ""},
    {"the critical value of the transport capacity", 0.0, 1000.0, ""},
    {"the rain splash erodibility", 0.0, 1e4, ""},
    {"the flow detachment coefficient", 0.0, 1.0, ""},
    {"the flow detachment exponent", 0.0, 10.0, ""},
    {"the critical shear stress of flow detachment", 0.0, 1000.0, "Pa"},
    {"the transport capacity factor", 0.0, 1000.0, ""},
};
constexpr column_limit class_fraction_limit{"a class's fraction of the soil", 0.0, 1.0, ""};
// The classes share the soil; a sum above 1 by more than the rounding of
// the table's digits erodes soil that is not there.
constexpr double fraction_sum_slack = 1e-6;

// Class rows hold a description in columns 1 to 40 and the values after it.
constexpr std::size_t sediment_values_column = 40;

// The numbers of a class row, from column 41 on, and the ranges they take.
constexpr column_limit class_limits[] = {
    {"specific gravity", 1.0, 10.0, "", true},
    {"particle diameter", 0.0, 4096.0, "mm", true},
    {"f_bind", 0.0, 1.0, ""},
};
constexpr const char* class_fields =
    "from column 41 on: specific gravity, particle diameter in mm, f_bind, output file name";

bool refuse_class_row(const mapping_file& file, int klass, const std::string& why) {
  return refuse_line(file, file.line_number,
                     format_text("sediment class %d of the SEDIMENTS table ", klass) + why + " (" + class_fields +
                         ")");
}

// One number of a class row: missing, no number, or out of its range, each
// refused saying which.
bool take_class_value(const mapping_file& file, int klass, std::string& rest, const column_limit& limit,
                      double& value) {
  std::string token;
  const int got = next_real(rest, value, token);
  if (got == 0) return refuse_class_row(file, klass, std::string("lacks its ") + limit.field);
  if (got < 0)
    return refuse_class_row(file, klass, std::string("gives its ") + limit.field + " as " + quoted_value(token) +
                                             ", which " + number_fault(token, false));
  if (!within_limit(limit, value))
    return refuse_class_row(file, klass, std::string("gives its ") + limit.field + format_text(" as %g; ", value) +
                                             limit.field + " is " + limit_range_text(limit));
  return true;
}

bool read_class_rows(mapping_file& file, int count, ov_sed& sed) {
  std::string line;
  if (!skip_table_header(file)) return false;  // a NUM_SED line given again stands there
  for (int j = 1; j <= count; ++j) {
    if (!next_mapping_line(file, line))
      return refuse(format_text("Error: the mapping table file %s ends after %d of the %d classes of the "
                                   "SEDIMENTS table.\n",
                                   file.name.c_str(), j - 1, count));
    std::string rest = line.size() > sediment_values_column ? line.substr(sediment_values_column) : std::string();
    const auto at = static_cast<std::size_t>(j);
    if (!take_class_value(file, j, rest, class_limits[0], sed.spec_grav[at]) ||
        !take_class_value(file, j, rest, class_limits[1], sed.part_diam[at]) ||
        !take_class_value(file, j, rest, class_limits[2], sed.f_bind[at]))
      return false;
    if (!next_token(rest, sed.output_filename[at])) return refuse_class_row(file, j, "lacks its output file name");
    // A value split in two would shift the file name: the row holds its four fields alone.
    if (!nothing_after(rest, false))
      return refuse_line(file, file.line_number,
                         format_text("sediment class %d of the SEDIMENTS table holds more than its four fields "
                                     "(specific gravity, particle diameter, f_bind, output file name): %s follows "
                                     "them",
                                     j, quoted_value(value_text(rest)).c_str()));
  }
  return true;
}

}  // namespace

void read_sediment_table(const std::string& file_name, int& class_count, ov_sed& sed) {
  mapping_file file;
  if (!open_table_file(file, file_name)) return;
  const table_location loc = locate_table(file, mapping_card_sediments);
  // The card line is the keyword alone.
  if (loc.card_found && !loc.map_name.empty()) {
    refuse_line(file, loc.card_line,
                "the SEDIMENTS card line holds its keyword alone; " + quoted_value(loc.map_name) + " follows it");
    return;
  }
  const int count = loc.card_found ? std::max(read_num_sed(file), 0) : 0;
  class_count = count;
  if (count == 0) return;
  alloc_1d_double(sed.spec_grav, count, "spec_grav");
  alloc_1d_double(sed.part_diam, count, "part_diam");
  alloc_1d_double(sed.f_bind, count, "f_bind");
  sed.output_filename.assign(static_cast<std::size_t>(count) + 1, std::string());
  if (!sed.spec_grav || !sed.part_diam || !sed.f_bind) {
    refuse(format_text("Error: the %d sediment classes of %s do not fit in memory.\n", count, file_name.c_str()));
    return;
  }
  read_class_rows(file, count, sed);
}

bool read_soil_erosion_table(const input_view& v, const std::string& file_name, ov_sed& sed, int class_count) {
  const std::string table = mapping_card_text(mapping_card_soil_erosion);
  if (!v.input.time_series_index_loaded && !read_time_series_index(v, file_name)) return false;
  int largest_cell = 0;
  if (!mask_ready(v.grid, "table " + table, largest_cell)) return false;
  mapping_file file;
  table_location loc;
  int count = 0;
  if (!open_table(file_name, mapping_card_soil_erosion, file, loc, count) || !table_has_rows(file, loc, table, count)) return false;
  const int classes = read_num_sed(file);
  if (classes == count_refused) return false;
  if (classes != class_count) {
    report_code(err_sediment_class_count, {}, {}, class_count, classes);
    return false;
  }
  if (!skip_table_header(file)) return false;
  table_rows rows;
  // A missing class fraction would silently make the classes' shares of
  // the soil add up to less than the whole: every value is needed.
  if (!read_table_rows(file, mapping_card_soil_erosion, count, 8 + class_count, rows)) return false;
  close_mapping_file(file);
  if (!check_row_limits(file_name, table, rows, 1, erosion_limits)) return false;
  for (int j = 1; j <= class_count; ++j)
    if (const column_limit f[] = {class_fraction_limit}; !check_row_limits(file_name, table, rows, 8 + j, f))
      return false;
  for (int r = 0; r < rows.count(); ++r) {
    double sum = 0.0;
    for (int j = 1; j <= class_count; ++j) sum += rows.value(r, 8 + j);
    if (sum > 1.0 + fraction_sum_slack)
      return refuse_line(file, rows.lines[static_cast<std::size_t>(r)],
                         format_text("the class fractions of the row of id %d in table %s add up to %.10g; the "
                                     "classes share the soil, so their fractions add up to 1 at most",
                                     rows.ids[static_cast<std::size_t>(r)], table.c_str(), sum));
  }

  const std::array<std::span<double>, 8> outputs = {
      cell_output(sed.tc_coeff),    cell_output(sed.tc_exp),      cell_output(sed.tc_crit),
      cell_output(sed.splash_K),    cell_output(sed.detach_coef), cell_output(sed.detach_exp),
      cell_output(sed.detach_crit), cell_output(sed.sed_K)};
  for (std::size_t c = 0; c < outputs.size(); ++c)
    if (outputs[c].size() <= static_cast<std::size_t>(largest_cell))
      return refuse(format_text("Error: table %s: the per-cell array of value column %zu holds %zu entries; the "
                                   "watershed's cells need %d.\n",
                                   table.c_str(), c + 1, outputs[c].size(), largest_cell + 1));
  if (class_count > 0 && (sed.sed_fract.dim1() <= static_cast<std::size_t>(largest_cell) ||
                          sed.sed_fract.dim2() <= static_cast<std::size_t>(class_count) || sed.sed_fract.dim3() < 2))
    return refuse(format_text("Error: table %s: the class fractions need room for %d cells and %d classes.\n",
                                 table.c_str(), largest_cell, class_count));

  array2d<int> index_data;
  if (!load_index_map(v, loc.map_file, rows.largest_id, false, index_data)) return false;
  for (std::size_t c = 0; c < outputs.size(); ++c)
    index_map_to_cells(outputs[c], table_column_by_id(rows, static_cast<int>(c) + 1), index_data, v.grid.mask, v.grid.rows,
                       v.grid.cols);
  for (int j = 1; j <= class_count; ++j) {
    const std::vector<double> lookup = table_column_by_id(rows, 8 + j);
    for (int r = 1; r <= v.grid.rows; ++r)
      for (int c = 1; c <= v.grid.cols; ++c) {
        const int cell = v.grid.mask[static_cast<std::size_t>(r)][c];
        if (cell == 0) continue;
        const int id = index_data[static_cast<std::size_t>(r)][c];
        sed.sed_fract[static_cast<std::size_t>(cell)][j][1] = lookup[static_cast<std::size_t>(id)];
      }
  }
  return true;
}
