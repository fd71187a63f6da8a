// The soil's and the aquifer's rows of the run's water ledger: their water
// at the run's start and end and their run totals.
#pragma once

#include "base/alloc.h"
#include "base/water_ledger.h"

struct groundwater_record;
struct sac_totals;
struct soil_record;

// What the soil's and the aquifer's run rows read besides their own records.
struct subsurface_run_context {
  const array1d<double>& ground;  // the cells' ground elevations, m (1..num_cells)
  bool snow_present;     // snow fell or lies on some cell
  bool explicit_channels, chan_lakes, lake_seepage;
  // The storm sewer's tile drains: what each cell's drains have taken from
  // the aquifer since its last step (m3, 1..num_cells; empty without them)
  // and what they took over the run.
  const array1d<double>& tile_volumes;
  double gw_to_tile_total;
  int num_cells;
  double cell_area;  // m2
};

// The soil's water at the run's end: the Richards columns' unsaturated
// nodes; the plain Green-Ampt method over a solved aquifer, the water held
// above the fronts; with a soil zone, the zone's stores and, with a water
// table, the drained column between the zone and the table (m3).
struct soil_water {
  double all = 0.0;      // every store of the soil
  double zone = 0.0;     // the soil zone's stores
  double drained = 0.0;  // of `all`: the drained column between the zone and the table
};
soil_water soil_water_at_end(const soil_record& soil, const groundwater_record& gw, const subsurface_run_context& c);

// The soil's rows: its water and snow at the run's start and end, the
// evaporation, the infiltration, exfiltration and what it passes down, and
// the soil zone's own balance; with the Sacramento zones, the zones as the
// soil's and the aquifer's stores and the accounting's flows in m3.
void soil_run_budget(const soil_record& soil, const groundwater_record& gw, const subsurface_run_context& c,
                     water_ledger& ledger);
// The aquifer's rows: its own balance (the solver's net input and head
// boundaries net, every exchange gross), its water at the run's start and
// end with what is in transit to it, and its exchanges with the streams,
// the lakes, the deep aquifer, the wells and the XY boundaries.
void groundwater_run_budget(const groundwater_record& gw, const soil_record& soil, const subsurface_run_context& c,
                            water_ledger& ledger);

// The rows of the Sacramento zones' own balance, which its summary block
// prints by name.
namespace sac_row {
inline constexpr const char* start = "zones at the start";
inline constexpr const char* rain = "rainfall";
inline constexpr const char* et = "evapotranspiration";
inline constexpr const char* outflow = "subsurface runoff";
inline constexpr const char* deep_recharge = "recharge to deep groundwater";
inline constexpr const char* end = "zones at the end";
}  // namespace sac_row

// The Sacramento zones' run balance in mm over the basin, twice: from the
// accounting's depth totals (block sac_zones) and from its volume totals
// (block sac_zone_volumes), each closing on the zones' content now.
water_ledger sacramento_zone_ledger(const sac_totals& s);
