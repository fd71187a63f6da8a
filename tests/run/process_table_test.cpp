// The process table: the order its verbs run in, and the event budget that
// its budget lines build.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/event_end.h"
#include "run/model_state.h"
#include "base/process_verbs.h"

namespace {

int position(const char* name) {
  const auto table = process_table();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (std::strcmp(table[i]->name, name) == 0) return static_cast<int>(i);
  ADD_FAILURE() << "no process " << name;
  return -1;
}

TEST(ProcessTable, EveryProcessStandsAfterTheProcessesItReads) {
  struct before_case {
    const char* first;
    const char* then;
  };
  const before_case cases[] = {
      {"channel network", "overland flow"},  // channel lakes take cells before the surface is measured
      {"precipitation", "overland flow"},    // the first rain is reset before the initial surface volume
      {"overland flow", "soil water"},       // infiltration takes the overland interval
      {"soil water", "groundwater"},         // the aquifer steps at least as often as infiltration
      {"overland flow", "constituents"},     // the constituent clocks copy these three
      {"soil water", "constituents"},
      {"channel network", "constituents"},
      {"sediment", "constituents"},          // the contaminant set-up sizes its arrays by the sediment classes
      {"overland flow", "event control"},    // the balance takes every store
      {"soil water", "event control"},
      {"channel network", "event control"},
      {"event control", "outputs"},          // the summary prints the balance
      {"outputs", "calibration"},            // the optimisation line follows the summary
  };
  for (const before_case& c : cases) EXPECT_LT(position(c.first), position(c.then)) << c.first << " / " << c.then;
}

TEST(ProcessTable, EveryRowHasANameAndAVerb) {
  for (const process_verbs* p : process_table()) {
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p->name), "");
    EXPECT_TRUE(p->clock_setup || p->event_clocks || p->start_event || p->end_event || p->budget_lines) << p->name;
  }
}

// Every line of the event budget is filled by some process: with every
// event volume of the record non-zero, no line of the budget stays zero.
TEST(ProcessTable, BudgetLinesFillEveryLineOfTheEventBudget) {
  auto ms = std::make_unique<model_state>();
  double v = 1.0;
  for (double* m : {&ms->rain_volume, &ms->chan_lake_rain_event, &ms->vol_exfiltrated, &ms->vol_init_ov,
                    &ms->vol_init_chan, &ms->vol_init_lakes, &ms->vol_init_snow, &ms->point_source_volume,
                    &ms->vol_gw_to_chan, &ms->vol_gw_to_lakes, &ms->vol_gw_to_tile, &ms->event_lake_sources,
                    &ms->event_stream_sources, &ms->vol_infiltrated, &ms->vol_remaining_surface, &ms->chan_storage,
                    &ms->event_discharge_vol, &ms->vol_direct_evap, &ms->vol_final_snow, &ms->vol_remaining_lakes,
                    &ms->vol_chan_to_gw, &ms->vol_lakes_to_gw, &ms->event_lake_sinks, &ms->event_stream_sinks,
                    &ms->event_lake_evap, &ms->sac_storage_start, &ms->sac_storage_end, &ms->vol_init_drains,
                    &ms->vol_final_drains, &ms->vol_bound_to_sewer, &ms->vol_sewer_to_bound})
    *m = v++;
  ms->project.storm_sewer_on = 1;
  ms->event_bound_vol = {v, v + 1, v + 2, v + 3};

  event_budget b;
  for (const process_verbs* p : process_table())
    if (p->budget_lines != nullptr) p->budget_lines(*ms, b);

  const double event_budget::*lines[] = {
      &event_budget::rain,           &event_budget::lake_rain,       &event_budget::exfiltrated,
      &event_budget::init_ov,        &event_budget::init_chan,       &event_budget::init_lakes,
      &event_budget::init_snow,      &event_budget::ov_point_sources, &event_budget::head_bound_in,
      &event_budget::flow_bound_in,  &event_budget::gw_to_chan,      &event_budget::gw_to_lakes,
      &event_budget::gw_to_tile,     &event_budget::lake_sources,    &event_budget::stream_sources,
      &event_budget::infiltrated,    &event_budget::remaining_surface, &event_budget::chan_storage,
      &event_budget::discharge,      &event_budget::direct_evap,     &event_budget::final_snow,
      &event_budget::remaining_lakes, &event_budget::chan_to_gw,     &event_budget::lakes_to_gw,
      &event_budget::head_bound_out, &event_budget::slope_bound_out, &event_budget::lake_sinks,
      &event_budget::stream_sinks,   &event_budget::lake_evap,       &event_budget::sac_start,
      &event_budget::sac_end,        &event_budget::init_drains,     &event_budget::final_drains,
      &event_budget::drains_bound_in, &event_budget::drains_bound_out,
  };
  static_assert(sizeof(event_budget) == sizeof(lines) / sizeof(lines[0]) * sizeof(double),
                "every line of event_budget is listed here");
  for (std::size_t i = 0; i < std::size(lines); ++i) EXPECT_NE(b.*lines[i], 0.0) << "line " << i;
  EXPECT_EQ(b.slope_bound_out, v);
  EXPECT_EQ(b.flow_bound_in, v + 3);
}

}  // namespace
