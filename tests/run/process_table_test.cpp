// The process table: the order its verbs run in, and the rows of the event
// and run ledgers that its budget lines add.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "run/model_state.h"
#include "base/process_verbs.h"
#include "base/water_ledger.h"
#include "run/process_table.h"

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

// Every event volume of the record reaches the ledger as a row of its own:
// with every volume non-zero and distinct, each row holds one of them, no
// row is left zero and no volume is booked twice.
TEST(ProcessTable, BudgetLinesBookEveryEventVolumeOnce) {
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
  const int volumes = static_cast<int>(v) + 3;

  water_ledger ledger;
  for (const process_verbs* p : process_table())
    if (p->budget_lines != nullptr) p->budget_lines(*ms, ledger);

  ASSERT_EQ(static_cast<int>(ledger.rows().size()), volumes);
  std::set<double> values;
  std::set<std::string> names;
  for (const ledger_row& r : ledger.rows()) {
    EXPECT_NE(r.value, 0.0) << r.name;
    values.insert(r.value);
    names.insert(r.name);
    EXPECT_NE(r.blocks & every_event_form, 0u) << r.name << " belongs to no event balance";
  }
  EXPECT_EQ(static_cast<int>(values.size()), volumes);
  EXPECT_EQ(static_cast<int>(names.size()), volumes);
}

// Which rows each form of the event balance leaves out, with the reason:
// every row counts where the channels are routed; without channels their
// rows and the aquifer's exchanges with them do not; with the Sacramento
// zones as stores the infiltration stays inside the balance.
TEST(ProcessTable, EventFormsLeaveOutOnlyWhatTheyMust) {
  auto ms = std::make_unique<model_state>();
  ms->project.storm_sewer_on = 1;
  water_ledger ledger;
  for (const process_verbs* p : process_table())
    if (p->budget_lines != nullptr) p->budget_lines(*ms, ledger);
  const std::set<std::string> channel_rows = {
      "rain on the channel lakes", "channel water at the start", "lake water at the start", "lake point sources",
      "stream point sources",      "channel water at the end",   "lake water at the end",   "lake point sinks",
      "stream point sinks",        "lake evaporation",           "groundwater to channels", "groundwater to lakes",
      "channels to groundwater",   "lakes to groundwater"};
  const std::set<std::string> sacramento_stores = {"Sacramento zones at the start", "Sacramento zones at the end"};
  for (const ledger_row& r : ledger.rows()) {
    const std::string name = r.name;
    EXPECT_EQ((r.blocks & event_channel) != 0, sacramento_stores.count(name) == 0) << name;
    EXPECT_EQ((r.blocks & event_overland) != 0, channel_rows.count(name) == 0 && sacramento_stores.count(name) == 0)
        << name;
    EXPECT_EQ((r.blocks & event_sacramento) != 0, name != "infiltration") << name;
  }
}

// Every run total of the record reaches the run's ledger through its
// process's run verb, in the balance and on the side it belongs to (a run
// without aquifer or Sacramento zones): with every total distinct, each is
// found as its own row, and the overall and surface balances hold no other.
TEST(ProcessTable, RunBudgetLinesBookEveryRunTotalInItsBalance) {
  auto ms = std::make_unique<model_state>();
  constexpr ledger_side I = ledger_side::initial_store, F = ledger_side::final_store;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  constexpr unsigned O = run_overall, S = run_surface, OS = run_overall | run_surface;
  struct total_case {
    double* total;
    unsigned blocks;  // every balance it is a row of
    ledger_side side;
  };
  const total_case cases[] = {
      {&ms->initial_surface_volume, OS, I}, {&ms->olake_init_volume, OS | run_olakes, I},
      {&ms->init_chan_volume, OS, I},       {&ms->init_soil_volume, O, I},
      {&ms->gw_init_volume, O, I},          {&ms->init_lake_volume, OS | run_chan_lakes, I},
      {&ms->init_snow_volume, OS, I},       {&ms->vol_final_drains, O | run_drains, F},
      {&ms->run_rain_volume, OS, in},       {&ms->gw_head_bound_in_total, O, in},
      {&ms->gw_head_bound_out_total, O, out},
      {&ms->point_source_total, OS, in},    {&ms->chan_point_total, OS, in},
      {&ms->vol_flow_bound_in, OS, in},     {&ms->tot_outlet_vol, OS, out},
      {&ms->run_evap_vol, O, out},          {&ms->lake_evap_total, OS | run_chan_lakes, out},
      {&ms->bound_to_drains_total, O | run_drains, in}, {&ms->drains_to_bound_total, O | run_drains, out},
      {&ms->gw_to_river_total, OS, in},     {&ms->gw_to_lakes_total, OS, in},
      {&ms->river_to_gw_total, OS, out},    {&ms->lakes_to_gw_total, OS, out},
      {&ms->downward_flux_total, O, out},   {&ms->gw_to_tile_total, O | run_drains, in},
      {&ms->exfil_total, S, in},            {&ms->drains_to_chan_total, S | run_drains, in},
      {&ms->drains_to_ov_total, S | run_drains, in}, {&ms->run_direct_evap_vol, S, out},
      {&ms->run_infil_vol, S, out},         {&ms->ov_to_drains_total, S, out},
      {&ms->ov_to_lakes_total, run_chan_lakes, in}, {&ms->chan_lake_rain_run, run_chan_lakes, in},
      {&ms->lakes_to_ov_total, run_chan_lakes, out}, {&ms->olake_inflow_total, run_olakes, in},
      {&ms->olake_outflow_total, run_olakes, out},
  };
  double v = 1.0;
  for (const total_case& c : cases) *c.total = v++;

  water_ledger ledger;
  for (const process_verbs* p : process_table())
    if (p->run_budget_lines != nullptr) p->run_budget_lines(*ms, ledger);

  for (const total_case& c : cases)
    for (unsigned block : {O, S, unsigned{run_olakes}, unsigned{run_chan_lakes}}) {
      if ((c.blocks & block) == 0) continue;
      int found = 0;
      for (const ledger_row& r : ledger.rows())
        if ((r.blocks & block) != 0 && r.value == *c.total && r.side == c.side) ++found;
      EXPECT_EQ(found, 1) << "total " << *c.total << " in block " << block;
    }
  // The overland-to-drains total enters the drains and leaves the surface.
  EXPECT_EQ(ledger.value("overland to drains", run_drains), ms->ov_to_drains_total);
  for (unsigned block : {O, S}) {
    int rows = 0, expected = 0;
    for (const ledger_row& r : ledger.rows()) rows += (r.blocks & block) != 0 && r.value != 0.0;
    for (const total_case& c : cases) expected += (c.blocks & block) != 0;
    EXPECT_EQ(rows, expected) << "block " << block;
  }
}

}  // namespace
