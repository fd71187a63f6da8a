#include "surface/precip_distribution.h"
#include "base/text_format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cell_data.h"
#include "base/error_record.h"
#include "base/run_record.h"
#include "surface/precip_input.h"
#include "surface/precip_steps.h"
#include "surface/radar.h"
#include "surface/rainfall_view.h"

double idw_rate(double x, double y, double gridsize, const gauge_set& gauges) {
  if (gauges.count == 1) return gauges.rate[1];
  double weighted = 0.0;
  double weights = 0.0;
  for (int j = 1; j <= gauges.count; ++j) {
    const double d = std::hypot(gauges.x[j] - x, gauges.y[j] - y);
    // A gauge inside the cell's reach (or on the point itself) gives its own rate.
    if (d < gridsize || d == 0.0) return gauges.rate[j];
    const double w = 1.0 / (d * d);
    weighted += gauges.rate[j] * w;
    weights += w;
  }
  return weighted / weights;
}

int nearest_gauge(double x, double y, const gauge_set& gauges) {
  double best_distance = nearest_gauge_start;
  int best = 0;
  for (int j = 1; j <= gauges.count; ++j) {
    const double d = std::hypot(gauges.x[j] - x, gauges.y[j] - y);
    if (d < best_distance) {
      best_distance = d;
      best = j;
    }
  }
  if (best_distance > nearest_gauge_limit) return 0;
  return best;
}

namespace {

// The cell number at (row, col), or 0 for an inactive position or a number
// outside 1..cell_count.
int cell_at(const rain_grid_view& grid, int row, int col) {
  const int k = grid.mask[row][col];
  return k >= 1 && k <= grid.cell_count ? k : 0;
}

// Whole part of a non-negative quotient as an int: 0 for a negative one (or
// not a number), INT_MAX for one too large for an int.
int whole_part(double q) {
  if (!(q > 0.0)) return 0;
  return q < static_cast<double>(INT_MAX) ? static_cast<int>(q) : INT_MAX;
}

}  // namespace

void gauge_precip_to_cells(const rain_grid_view& grid, const gauge_set& gauges, double* rain_rate) {
#pragma omp parallel for schedule(static)
  for (int row = 1; row <= grid.rows; ++row) {
    const double y = cell_centre_y(grid, row);
    for (int col = 1; col <= grid.cols; ++col) {
      const int k = cell_at(grid, row, col);
      if (k == 0) continue;
      rain_rate[k] = idw_rate(cell_centre_x(grid, col), y, grid.gridsize, gauges);
    }
  }
}

int find_neighbor(const rain_grid_view& grid, const gauge_set& gauges, int* nearest) {
  // Failures are gathered by reduction: the lowest failing cell number, the
  // same whatever the thread count.
  int first_failure = INT_MAX;
#pragma omp parallel for schedule(static) reduction(min : first_failure)
  for (int row = 1; row <= grid.rows; ++row) {
    const double y = cell_centre_y(grid, row);
    for (int col = 1; col <= grid.cols; ++col) {
      const int k = cell_at(grid, row, col);
      if (k == 0) continue;
      nearest[k] = nearest_gauge(cell_centre_x(grid, col), y, gauges);
      if (nearest[k] == 0 && k < first_failure) first_failure = k;
    }
  }
  return first_failure == INT_MAX ? 0 : first_failure;
}

int thiessen_precip_to_cells(const gauge_set& gauges, const int* nearest, int cell_count, double* rain_rate) {
  if (gauges.count == 1) {
    set_cell_rates(rain_rate, cell_count, gauges.rate[1]);
    return 0;
  }
  int first_failure = INT_MAX;
#pragma omp parallel for schedule(static) reduction(min : first_failure)
  for (int k = 1; k <= cell_count; ++k) {
    const int g = nearest[k];
    if (g < 1 || g > gauges.count) {
      if (k < first_failure) first_failure = k;
      continue;
    }
    rain_rate[k] = gauges.rate[g];
  }
  return first_failure == INT_MAX ? 0 : first_failure;
}

void set_cell_rates(double* rain_rate, int cell_count, double value) {
  for (int k = 1; k <= cell_count; ++k) rain_rate[k] = value;
}

double radar_rate(double value, double nodata) {
  if (std::fabs(value - nodata) < 0.01) return 0.0;
  return value > 0.0 ? value * radar_inch_to_mm : 0.0;
}

bool radar_cell(double x, double y, const radar_grid_record& radar, int& row, int& col) {
  const double down = (radar.y_top - y) / radar.cellsize;
  const double across = (x - radar.x_left) / radar.cellsize;
  row = whole_part(down);
  col = whole_part(across);
  return row <= radar.nrows - 1 && col <= radar.ncols - 1;
}

int map_radar_cells(const rain_grid_view& grid, radar_grid_record& radar, int& bad_row, int& bad_col) {
  radar.torva_to_precip.assign(static_cast<std::size_t>(grid.cell_count) + 1, 0);
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.cols; ++c) {
      const int k = cell_at(grid, r, c);
      if (k == 0) continue;
      int row = 0, col = 0;
      if (!radar_cell(cell_centre_x(grid, c), cell_centre_y(grid, r), radar, row, col)) {
        bad_row = row;
        bad_col = col;
        return k;
      }
      radar.torva_to_precip[k] = row * radar.ncols + col;
    }
  }
  return 0;
}

double copy_radar_rates(const radar_grid_record& radar, int cell_count, double* rain_rate, int& bad_cell) {
  bad_cell = 0;
  double peak = 0.0;
  const long long values = static_cast<long long>(radar.precip_data.size());
  for (int k = 1; k <= cell_count; ++k) {
    const long long index =
        k < static_cast<int>(radar.torva_to_precip.size()) ? radar.torva_to_precip[k] : -1;
    if (index < 0 || index >= values) {
      bad_cell = k;
      break;
    }
    double v = radar.precip_data[index];
    if (v < 0.0) v = 0.0;
    rain_rate[k] = v;
    if (v > peak) peak = v;
  }
  return peak;
}

// ---------------------------------------------------------------------------
// The time-loop step.

rain_grid_view rain_grid(const grid_record& g, double gridsize) {
  rain_grid_view grid;
  grid.north = g.map_header.north;
  grid.west = g.map_header.west;
  grid.gridsize = gridsize;
  const bool covered = g.mask && g.rows >= 0 && g.cols >= 0 && g.mask.rows() >= static_cast<std::size_t>(g.rows) + 2 &&
                       g.mask.cols() >= static_cast<std::size_t>(g.cols) + 2;
  if (!covered) return grid;
  grid.rows = g.rows;
  grid.cols = g.cols;
  grid.cell_count = g.num_cells;
  grid.mask = g.mask.data();
  return grid;
}

namespace {

// Refuses a step on cells that have no rain array.
bool rain_array_ready(const rainfall_view& v) {
  if (v.grid.num_cells <= 0 || cell_data(v.rainfall.rain_rate, v.grid.num_cells) != nullptr) return true;
  print_message(summary_log, "Error: the rain rate array of the grid cells was not allocated.\n");
  error_record.set(own_message_code);
  return false;
}

void clear_rain(const rainfall_view& v) {
  const int n = v.grid.num_cells;
  if (double* rate = cell_data(v.rainfall.rain_rate, n)) set_cell_rates(rate, n, 0.0);
  if (v.rainfall.interception)
    if (double* net = cell_data(v.rainfall.net_rain, n)) set_cell_rates(net, n, 0.0);
}

// Rates of interval `record` by gauge (entries 1..n).
std::vector<double> interval_rates(precip_input& pin, int record) {
  std::vector<double> rates(static_cast<std::size_t>(pin.gauge_count) + 1, 0.0);
  for (int g = 1; g <= pin.gauge_count; ++g) rates[g] = pin.gauge_values.at(g, record);
  return rates;
}

// Radar grid file of interval `record`: the file of record + 1.
bool radar_interval(const rainfall_view& v, int record) {
  precip_input& pin = v.rainfall.precip_in;
  if (record < static_cast<int>(pin.radar_filenames.size()))
    output_printf("Reading radar precip file %s.\n", pin.radar_filenames[record].c_str());
  if (!read_radar_grid(v.rainfall.precip_in, rain_grid(v.grid, v.clock.gridsize), record + 1)) return false;
  int bad_cell = 0;
  const double peak = copy_radar_rates(pin.radar_grid, v.grid.num_cells, v.rainfall.rain_rate.data(), bad_cell);
  if (bad_cell != 0) {
    print_message(summary_log, format_text("Error: cellnum=%d, totcells=%d\n", bad_cell,
                                           static_cast<int>(pin.radar_grid.precip_data.size())));
    print_message(summary_log, "The radar cell map does not fit the radar grid of the event.\n");
    error_record.set(own_message_code);
    return false;
  }
  output_printf("Peak rainfall applied to watershed: %lf mm/hr\n", peak);
  return true;
}

// The per-cell rates of radar interval `record`: kept from an earlier read,
// or read from its file into the slot of the older interval. Null after a
// failure the read reported.
const std::vector<double>* radar_record_rates(const rainfall_view& v, int record) {
  radar_interval_rates* slots = v.rainfall.precip_in.radar_rates;
  for (int k = 0; k < 2; ++k)
    if (slots[k].record == record) return &slots[k].rates;
  if (!radar_interval(v, record)) return nullptr;
  radar_interval_rates& slot = slots[0].record <= slots[1].record ? slots[0] : slots[1];
  slot.record = record;
  slot.rates.assign(v.rainfall.rain_rate.data(), v.rainfall.rain_rate.data() + v.grid.num_cells + 1);
  return &slot.rates;
}

// The nearest-gauge table for the event's gauges; false after reporting a
// cell without a gauge near enough.
bool build_nearest_table(const rainfall_view& v, const rain_grid_view& grid, const gauge_set& gauges) {
  std::vector<int>& nearest = v.rainfall.precip_in.nearest;
  nearest.assign(static_cast<std::size_t>(v.grid.num_cells) + 1, 0);
  const int failed_cell = find_neighbor(grid, gauges, nearest.data());
  if (failed_cell == 0) return true;
  nearest.clear();  // never used half built
  print_message(summary_log,
                "Failure to identify closest raingauge in find_neighbor\n"
                "check rain gage data file, particularly gage coordinates\n");
  print_message(summary_log, format_text("No rain gauge lies within 900000 map units of cell %d.\n", failed_cell));
  error_record.set(own_message_code);
  return false;
}

// Gauge rates (entries 1..n) on the cells (rain_rate, or `out` where given),
// by the event's interpolation.
bool gauge_rates_to_cells(const rainfall_view& v, const std::vector<double>& rates, double* out = nullptr);

// Gauge rates of interval `record` on the cells.
bool gauge_interval(const rainfall_view& v, int record) {
  if (!v.rainfall.rain_inv_distance && !v.rainfall.rain_nearest) return true;
  return gauge_rates_to_cells(v, interval_rates(v.rainfall.precip_in, record));
}

bool gauge_rates_to_cells(const rainfall_view& v, const std::vector<double>& rates, double* out) {
  precip_input& pin = v.rainfall.precip_in;
  const int n = pin.gauge_count;
  if (!v.rainfall.rain_inv_distance && !v.rainfall.rain_nearest) return true;
  if (n <= 0) {
    std::string text = "\nError: the precipitation event entitled:\n   " + pin.event_title;
    if (text.back() != '\n') text += '\n';
    text += format_text("has %d rain gauges; inverse-distance and nearest-gauge interpolation need\n", n);
    text += "at least one.  Check the format of the rainfall input file.\n";
    print_message(summary_log, text);
    error_record.set(own_message_code);
    return false;
  }
  if (pin.gauge_x.size() < static_cast<std::size_t>(n) + 1 || pin.gauge_y.size() < static_cast<std::size_t>(n) + 1) {
    print_message(summary_log, "Error: the rain gauge coordinates of the current event were not read.\n");
    error_record.set(own_message_code);
    return false;
  }
  if (rates.size() < static_cast<std::size_t>(n) + 1) return false;
  const gauge_set gauges{n, pin.gauge_x.data(), pin.gauge_y.data(), rates.data()};
  const rain_grid_view grid = rain_grid(v.grid, v.clock.gridsize);
  double* rain_rate = out != nullptr ? out : v.rainfall.rain_rate.data();
  if (v.rainfall.rain_inv_distance) {
    gauge_precip_to_cells(grid, gauges, rain_rate);
    return true;
  }
  if (n > 1 && pin.nearest.size() != static_cast<std::size_t>(v.grid.num_cells) + 1)
    if (!build_nearest_table(v, grid, gauges)) return false;
  const int bad_cell = thiessen_precip_to_cells(gauges, pin.nearest.data(), v.grid.num_cells, rain_rate);
  if (bad_cell != 0) {
    print_message(summary_log,
                  format_text("Error: the nearest-gauge table names no gauge of the event for cell %d.\n", bad_cell));
    error_record.set(own_message_code);
    return false;
  }
  return true;
}

// Start of the time span that the next rain application covers: the rain
// application at a pass puts on the cells the rain of the overland interval
// that ends at the pass, so the rates on the cells must be those of the
// record interval in which that span begins. Falls back on one overland
// interval before now when the overland clock has not run for longer.
double application_start(const rainfall_view& v) {
  const process_clock& ov = v.overland.overland_clock;
  const double start = std::max(ov.last, v.clock.current_time - ov.interval_days);
  return std::min(start, v.clock.current_time);
}

double record_time(const rainfall_view& v, int record) {
  const int last = static_cast<int>(v.rainfall.precip_dates.size()) - 1;
  if (last < 1) return v.clock.current_time;
  const precip_stamp& d = v.rainfall.precip_dates[static_cast<std::size_t>(std::clamp(record, 1, last))];
  return julian_date(d.year, d.month, d.day, d.hour, d.minute, 0.0);
}

// Mean rate of every gauge over the span [a, b] (Julian days): each record
// interval that overlaps the span weighs by the overlap, so that the cells
// get the rain that fell in the span, however the records and the passes
// lie. Intervals from `first` on; `m` records.
std::vector<double> span_rates(const rainfall_view& v, int first, int m, double a, double b) {
  precip_input& pin = v.rainfall.precip_in;
  std::vector<double> rates(static_cast<std::size_t>(pin.gauge_count) + 1, 0.0);
  if (!(b > a)) return rates;
  for (int r = std::max(first, 1); r < m; ++r) {
    const double from = record_time(v, r);
    if (from >= b) break;
    const double overlap = std::min(b, record_time(v, r + 1)) - std::max(a, from);
    if (!(overlap > 0.0)) continue;
    for (int g = 1; g <= pin.gauge_count; ++g) rates[g] += pin.gauge_values.at(g, r) * overlap / (b - a);
  }
  return rates;
}

// Mean radar rate of every cell over the span [a, b] (Julian days) onto the
// cells, each record interval from `first` on weighing by its overlap with
// the span (`m` records). False after a failed read.
bool radar_span_rates(const rainfall_view& v, int first, int m, double a, double b) {
  const int n = v.grid.num_cells;
  if (n <= 0) return true;
  if (!rain_array_ready(v)) return false;
  std::vector<double> mean(static_cast<std::size_t>(n) + 1, 0.0);
  for (int r = std::max(first, 1); r < m; ++r) {
    const double from = record_time(v, r);
    if (from >= b) break;
    const double overlap = std::min(b, record_time(v, r + 1)) - std::max(a, from);
    if (!(overlap > 0.0)) continue;
    const std::vector<double>* rates = radar_record_rates(v, r);
    if (rates == nullptr) return false;
    const double w = overlap / (b - a);
    for (int k = 1; k <= n; ++k) mean[k] += (*rates)[k] * w;
  }
  std::copy(mean.begin() + 1, mean.end(), v.rainfall.rain_rate.data() + 1);
  return true;
}

void update_file_precip(const rainfall_view& v) {
  if (v.event.event_state != 1 && v.event.event_state != 2) return;
  const double span_start = application_start(v);
  // Dates exist for records 1..precip_dates.size() - 1.
  const int m = std::min(v.event.record_count, static_cast<int>(v.rainfall.precip_dates.size()) - 1);
  // Every record whose time the span has reached: its interval's rates go on
  // the cells (a long overland interval may pass several).
  while (time_due(span_start, v.event.next_record_time, v.clock.time_tolerance) && v.event.record_index >= 1 &&
         v.event.record_index < m) {
    if (!rain_array_ready(v)) return;
    const int record = v.event.record_index;
    bool ok = true;
    if (v.rainfall.precip_in.radar_kind == radar_files) {
      const std::vector<double>* rates = radar_record_rates(v, record);
      ok = rates != nullptr;
      if (ok) std::copy(rates->begin() + 1, rates->end(), v.rainfall.rain_rate.data() + 1);
    } else {
      ok = gauge_interval(v, record);
    }
    if (!ok) return;
    ++v.record_index;
    v.next_record_time = record_time(v, v.event.record_index);
  }
  // The rain up to the last record has been applied: the rain of the event ends.
  if (v.event.record_index == m && time_due(span_start, v.event.next_record_time, v.clock.time_tolerance)) {
    v.rain_falling = 0;
    v.event_state = v.event.event_state == 1 ? 0 : 3;
    clear_rain(v);
    return;
  }
  // An application is due: the gauge or radar rates it puts on the cells
  // are the means over the span it covers.
  const bool radar = v.rainfall.precip_in.radar_kind == radar_files;
  const bool gauges = !radar && (v.rainfall.rain_inv_distance || v.rainfall.rain_nearest);
  if ((gauges || radar) && v.event.record_index >= 2 &&
      clock_due(v.overland.overland_clock, v.clock.current_time, v.clock.time_tolerance)) {
    const double now = v.clock.current_time;
    if (now > span_start && radar) radar_span_rates(v, v.event.record_index - 1, m, span_start, now);
    if (now > span_start && gauges)
      gauge_rates_to_cells(v, span_rates(v, v.event.record_index - 1, m, span_start, now));
  }
}

void update_uniform_precip(const rainfall_view& v) {
  if (v.event.event_state != 1) return;
  if (!rain_array_ready(v)) return;
  if (v.clock.step_counter == 0) {
    // The storm starts with the first overland interval.
    v.uniform_rain_start = std::min(v.overland.overland_clock.last, v.clock.current_time);
    v.rain_falling = 1;
    v.event_in_progress = 1;
  }
  // Each application rains the part of the storm its span covers.
  const double storm_end = v.event.uniform_rain_start + v.rainfall.rain_duration * 60.0 / seconds_per_day;
  const double span_start = application_start(v);
  const double now = v.clock.current_time;
  const double overlap = std::min(now, storm_end) - std::max(span_start, v.event.uniform_rain_start);
  const double rate =
      now > span_start && overlap > 0.0 ? v.rainfall.rain_intensity * overlap / (now - span_start) : 0.0;
  if (double* cells = cell_data(v.rainfall.rain_rate, v.grid.num_cells)) set_cell_rates(cells, v.grid.num_cells, rate);
  // The storm over, the rain ends.
  if (time_due(span_start, storm_end, v.clock.time_tolerance)) {
    clear_rain(v);
    v.rain_falling = 0;
    v.event_in_progress = 0;
    v.event_state = 3;
  }
}

}  // namespace

bool span_rain_rates(const rainfall_view& v, double a, double b, double* rates) {
  const int n = v.grid.num_cells;
  if (rates == nullptr || n <= 0 || !(b > a)) return false;
  if (v.rainfall.precip_from_file) {
    if (v.event.event_state != 1 && v.event.event_state != 2) return false;
    if (v.rainfall.precip_in.radar_kind == radar_files) return false;
    if (!v.rainfall.rain_inv_distance && !v.rainfall.rain_nearest) return false;
    const int m = std::min(v.event.record_count, static_cast<int>(v.rainfall.precip_dates.size()) - 1);
    if (m < 2) return false;
    // The records before the interval the step began in lie before the span.
    const int first = std::max(v.event.record_index - 2, 1);
    return gauge_rates_to_cells(v, span_rates(v, first, m, a, b), rates);
  }
  if (!v.rainfall.uniform_rain) return false;
  const double storm_start = v.event.uniform_rain_start;
  const double storm_end = storm_start + v.rainfall.rain_duration * 60.0 / seconds_per_day;
  const double overlap = std::min(b, storm_end) - std::max(a, storm_start);
  set_cell_rates(rates, n, overlap > 0.0 ? v.rainfall.rain_intensity * overlap / (b - a) : 0.0);
  return true;
}

void update_precip(const rainfall_view& v) {
  if (v.rainfall.precip_from_file)
    update_file_precip(v);
  else if (v.rainfall.uniform_rain)
    update_uniform_precip(v);
}
