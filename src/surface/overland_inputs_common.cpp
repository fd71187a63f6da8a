// What the overland input readers share: messages, cell positions, value
// checks, the refusal of options this build does not have, and the numerics
// of the starting water and the point sources.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "input/card_catalogue.h"
#include "input/raster_map.h"
#include "input/grid_setup.h"
#include "base/text_format.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/cards.h"
#include "surface/overland_inputs.h"
#include "surface/routing_state.h"

namespace {


// ---- Options this build does not have ----

struct unbuilt_option {
  // True means that the project asks for something to be refused; message is called only after
  // that.
  bool (*asked)(const project_cards&);
  std::string (*message)(const project_cards&);
};

// The number is the fallback for a value that matches neither named scheme, so the refusal can
// still show what the card gave.
std::string scheme_name(int overtype) {
  if (overtype == static_cast<int>(overland_scheme::ade)) return "ADE";
  if (overtype == static_cast<int>(overland_scheme::ade_pc)) return "ADE-PC";
  return "number " + std::to_string(overtype);
}

// One row for each refusal, tried from the top. Both functions take only the cards, so a row can
// test nothing that is read later in the set-up.
const unbuilt_option unbuilt_options[] = {
    {[](const project_cards& p) { return !card_value_allowed("overtype", p.overtype); },
     [](const project_cards& p) {
       return "\nThe overland flow scheme " + scheme_name(p.overtype) +
              " (card OVERTYPE) is not known.\n"
              "Give the card OVERTYPE explicit, ADE or ADE-PC in the project file.  TORVA terminating.\n" +
              card_given_at(p, "overtype");
     }},
};

}  // namespace

// The first row that applies stops the run and the rows below it are not tried, so one message is
// given even if several would fit. read_dike_map calls this before its own card test, so the
// refusal also works without a dike map.
bool check_overland_options(const project_cards& project) {
  for (const unbuilt_option& option : unbuilt_options) {
    if (!option.asked(project)) continue;
    stop_overland_input(option.message(project));
    return false;
  }
  return true;
}

// ---- Messages ----

void stop_overland_input(const std::string& explanation, const std::string& file_name) {
  stop_cell_input(explanation, file_name);
}

// ---- Numerics ----

boundary_check boundary_types_from_values(std::span<const double> value, std::span<const double> param,
                                          std::span<int> type, int n) {
  // Cell 0 is no real cell, so it can stand for "all usable" until a fault is stored.
  boundary_check first;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double v = value[k];
    const double p = param[k];
    boundary_fault fault = boundary_fault::none;
    // This test has to come first. A parameter that is not a number would pass the slope test
    // below, since NaN < 0.0 is false, and a NaN value has no valid conversion to int.
    if (!std::isfinite(v) || !std::isfinite(p)) {
      fault = boundary_fault::not_a_number;
      type[k] = ov_boundary_none;
    } else {
      const double whole = std::trunc(v);
      // The range is tested on the double because converting one that does not fit an int is
      // undefined. So 5.9 gives 5 and -0.5 gives 0, while -1.0, 6.0 and 1e12 all give -1, which
      // the next test reports as unknown.
      type[k] = whole > -1.0 && whole < 6.0 ? static_cast<int>(whole) : -1;
      if (type[k] < ov_boundary_none || type[k] > ov_boundary_inflow_cms)
        fault = boundary_fault::unknown_type;
      else if (type[k] == ov_boundary_normal_depth && p < 0.0)
        fault = boundary_fault::negative_slope;
    }
    // Only the first fault is kept, but the loop runs on so that every cell gets a type.
    if (fault != boundary_fault::none && first.cell == 0) first = {i, fault};
  }
  return first;
}

void raise_to_head(double head, std::span<const double> elevation, std::span<double> depth,
                   std::span<double> depth_old, int n) {
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // With a head of 101.5 m, ground at 101.2 m gets 0.3 m of water; ground at 102 m keeps the
    // depth it had, so no depth set here is negative.
    if (head > elevation[k]) depth[k] = head - elevation[k];
    // Outside the condition on purpose of the rule that both depths agree at the start, also on
    // cells the head does not reach.
    depth_old[k] = depth[k];
  }
}

bool surface_has_water(std::span<const double> depth, int n) {
  for (int i = 1; i <= n; ++i)
    if (depth[static_cast<std::size_t>(i)] > 1e-16) return true;
  return false;
}

double surface_water_volume(double dx, std::span<const double> depth, std::span<const int> lake, int n) {
  const double area = dx * dx;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The emptiness test must stand first, since an empty span has no entry k to read.
    if (!lake.empty() && lake[k] != 0) continue;
    // A cell of 10 m side with 0.02 m of water adds 100 x 0.02 = 2 m3.
    sum += area * depth[k];
  }
  return sum;
}

double add_point_sources(double dt, double dx, std::span<double> depth, std::span<const double> rate, int n) {
  double volume = 0.0;
  const double area = dx * dx;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The same volume raises the depth and enters the returned sum, which keeps the two in
    // balance. For example, 0.5 m3/s over 60 s is 30 m3, or 0.3 m on a cell of 10 m side.
    const double v = dt * rate[k];
    depth[k] += v / area;
    volume += v;
  }
  return volume;
}
