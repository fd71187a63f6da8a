#include "output/kep_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "output/output_view.h"
#include "base/alloc.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// Discharges ten to a line: one blank after each value, a line end after
// every tenth. The count restarts for every series.
class value_lines {
 public:
  explicit value_lines(std::FILE* f) : f_(f) {}
  void put(double v) {
    ++n_;
    std::fprintf(f_, "%11.4lf", v);
    std::fputs(n_ % 10 == 0 ? "\n" : " ", f_);
  }

 private:
  std::FILE* f_;
  int n_ = 0;
};

// Up to `count` rows of the location file, each a time and `width` values,
// into table[row][location]; returns the rows read. A row that lacks a
// value ends the table: its values are not guessed.
int read_location_rows(file_handle& file, array2d<double>& table, int count, int width) {
  std::string line;
  int rows = 0;
  while (rows < count && read_line(line, file) == 1) {
    number_scanner scan(line, number_scanner::delimiters);
    double time = 0.0;
    if (!scan.next_double(time)) break;
    bool whole = true;
    for (int j = 1; j <= width && whole; ++j) whole = scan.next_double(table[static_cast<std::size_t>(rows) + 1][j]);
    if (!whole) break;
    ++rows;
  }
  return rows;
}

// Closes the outlet or location hydrograph (flushed) and opens it again for
// reading under the name it was written to.
bool reopen_for_reading(file_handle& written, file_handle& reading) {
  if (!written.is_open()) return false;
  const std::string name = written.name;
  std::fflush(written.stream);
  close_file_handle(written);
  return open_file_handle(reading, name, "r");
}

}  // namespace

void write_kep_hydrograph_file(file_handle& outlet_file, file_handle& kep_file, file_handle& location_file,
                               const kep_header& header, std::span<const kep_location> locations) {
  std::FILE* kep = kep_file.stream;
  if (kep == nullptr) return;
  const bool with_locations = location_file.is_open();
  const int l = with_locations ? static_cast<int>(locations.size()) : 0;
  std::fputs("TORVANA_KEP_HYDROGRAPH_FILE\n", kep);
  for (int v : {l, header.start_date, header.start_time, header.hyd_freq, header.count})
    std::fprintf(kep, "%ld\n", static_cast<long>(v));
  for (int j = 0; j < l; ++j) std::fprintf(kep, "link %d node %d\n", locations[static_cast<std::size_t>(j)].link,
                                           locations[static_cast<std::size_t>(j)].node);

  std::string line;
  value_lines outlet(kep);
  for (int i = 1; i <= header.count && read_line(line, outlet_file) == 1; ++i) {
    // The run's own hydrograph: a value it could not write reads 0.
    number_scanner scan(line, number_scanner::delimiters);
    double time = 0.0, q = 0.0;
    if (scan.next_double(time)) scan.next_double(q);
    outlet.put(q);
  }

  if (l == 0 || header.count <= 0) return;
  array2d<double> table;
  alloc_2d_double(header.count, l, table, "hydro_table");
  if (!table) return;  // the allocation message names hydro_table; the locations are left out
  const int rows = read_location_rows(location_file, table, header.count, l);
  for (int j = 1; j <= l; ++j) {
    std::fputs("\n", kep);
    value_lines series(kep);
    for (int i = 1; i <= rows; ++i) series.put(table[static_cast<std::size_t>(i)][j]);
  }
}

void write_kep_step(const output_view& v) {
  if (!v.project.kep_hydro_on) return;
  file_handle& outlet = v.files.out_hyd_readback_file;
  file_handle location;
  bool ready = reopen_for_reading(v.files.outlet_hydro_file, outlet);
  if (v.project.in_hyd_location_on) ready = reopen_for_reading(v.files.out_hyd_location_file, location) && ready;
  ready = open_file_handle(v.files.kep_hydro_file, v.project.kep_hydro, "w") && ready;
  if (!ready) {
    refuse_with_message("\n\nError: Unable to open files to write the KEP hydrograph file.\n Write aborted.\n",
                        v.project.kep_hydro);
  } else {
    std::vector<kep_location> places;
    for (int i = 1; i <= v.output.nhyd; ++i)
      places.push_back({v.output.hlink[static_cast<std::size_t>(i)], v.output.hnode[static_cast<std::size_t>(i)]});
    // The run's own start, whichever card or file gave it.
    const calendar_fields d = calendar_date(v.clock.base_time);
    const kep_header header{d.year * 10000 + d.month * 100 + d.day, d.hour * 100 + d.minute, v.clock.hyd_steps,
                            v.output.hyd_line_count};
    write_kep_hydrograph_file(outlet, v.files.kep_hydro_file, location, header, places);
  }
  close_file_handle(outlet);
  close_file_handle(location);
  close_file_handle(v.files.kep_hydro_file);
}
