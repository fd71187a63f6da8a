// The set-up walk over the process table: one phase at a time, rows in table
// order, a pending code reported after every step and a stop ending the
// walk; and the set-up lists of the real table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "test_support.h"
#include "run/process_table.h"

namespace {

using torva_test::stdout_capture;
using enum setup_phase;

std::vector<std::string> walked;

void a_ground(model_state&) { walked.push_back("a ground"); }
void a_events(model_state&) { walked.push_back("a events"); }
void b_ground(model_state&) { walked.push_back("b ground"); }
void c_ground(model_state&) { walked.push_back("c ground"); }
void c_events(model_state&) { walked.push_back("c events"); }
void b_ground_stops(model_state&) {
  walked.push_back("b ground stops");
  error_record.set(err_file_open, "dike map", "dikes.map");
}
void b_ground_warns(model_state&) {
  walked.push_back("b ground warns");
  error_record.set(warn_no_hydrograph_step);
}

class SetupWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    walked.clear();
    error_record.clear();
  }
  void TearDown() override { error_record.clear(); }

  // Walks one phase over a table of three rows whose middle row's ground step is `b`.
  bool walk(setup_phase phase, void (*b)(model_state&), std::string* printed = nullptr) {
    const setup_step a_steps[] = {{ground, a_ground}, {events, a_events}};
    const setup_step b_steps[] = {{ground, b}};
    const setup_step c_steps[] = {{ground, c_ground}, {events, c_events}};
    const process_verbs a{"a", a_steps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const process_verbs b_row{"b", b_steps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const process_verbs c{"c", c_steps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const process_verbs empty{"no set-up", {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const process_verbs* const rows[] = {&a, &empty, &b_row, &c};
    auto ms = std::make_unique<model_state>();
    ms->processes = rows;
    stdout_capture cap;
    const bool go_on = setup_processes(*ms, phase);
    const std::string out = cap.finish();
    if (printed != nullptr) *printed = out;
    return go_on;
  }
};

TEST_F(SetupWalk, RunsTheStepsOfOnePhaseRowByRow) {
  EXPECT_TRUE(walk(ground, b_ground));
  EXPECT_EQ(walked, (std::vector<std::string>{"a ground", "b ground", "c ground"}));
  walked.clear();
  EXPECT_TRUE(walk(events, b_ground));
  EXPECT_EQ(walked, (std::vector<std::string>{"a events", "c events"}));
  walked.clear();
  EXPECT_TRUE(walk(volumes, b_ground));
  EXPECT_TRUE(walked.empty());
}

TEST_F(SetupWalk, AStepThatStopsTheRunIsReportedAndNothingAfterItRuns) {
  std::string printed;
  EXPECT_FALSE(walk(ground, b_ground_stops, &printed));
  EXPECT_EQ(walked, (std::vector<std::string>{"a ground", "b ground stops"}));
  EXPECT_NE(printed.find("dikes.map"), std::string::npos) << printed;
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(SetupWalk, AWarningIsReportedWhereItAroseAndTheWalkGoesOn) {
  std::string printed;
  EXPECT_TRUE(walk(ground, b_ground_warns, &printed));
  EXPECT_EQ(walked, (std::vector<std::string>{"a ground", "b ground warns", "c ground"}));
  EXPECT_FALSE(printed.empty());
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(error_record.stop, 0);
}

// ---- The set-up lists of the process table ----

int position(const char* name) {
  const auto table = process_table();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (std::string(table[i]->name) == name) return static_cast<int>(i);
  ADD_FAILURE() << "no process " << name;
  return -1;
}

// The set-up notices keep their order: the overland reads the canopy before
// the lakes read their map, and the retention and roughness after it.
TEST(ProcessSetup, TheLakeMapIsReadBetweenTheCanopyAndTheRoughness) {
  EXPECT_LT(position("overland lakes"), position("overland flow"));
  std::vector<setup_phase> overland;
  for (const setup_step& s : process_table()[position("overland flow")]->setup) overland.push_back(s.phase);
  for (const setup_step& s : process_table()[position("overland lakes")]->setup) EXPECT_EQ(s.phase, surface);
  EXPECT_NE(std::find(overland.begin(), overland.end(), ground), overland.end());   // the canopy
  EXPECT_NE(std::find(overland.begin(), overland.end(), surface), overland.end());  // retention, roughness
}

TEST(ProcessSetup, NoStepIsListedTwice) {
  std::set<void (*)(model_state&)> seen;
  for (const process_verbs* p : process_table())
    for (const setup_step& s : p->setup) EXPECT_TRUE(seen.insert(s.run).second) << p->name;
}

// A row lists its steps in the order they run: phase by phase.
TEST(ProcessSetup, EveryRowListsItsStepsInPhaseOrder) {
  for (const process_verbs* p : process_table())
    for (std::size_t i = 1; i < p->setup.size(); ++i)
      EXPECT_LE(p->setup[i - 1].phase, p->setup[i].phase) << p->name << ", step " << i;
}

// Every phase the driver walks has a step: a phase left without one is a
// row of the set-up sequence that no longer does anything.
TEST(ProcessSetup, EveryPhaseHasAStep) {
  std::set<setup_phase> phases;
  for (const process_verbs* p : process_table())
    for (const setup_step& s : p->setup) phases.insert(s.phase);
  for (setup_phase phase : {ground, surface, initial_water, networks, outputs, events, exchange, volumes})
    EXPECT_EQ(phases.count(phase), 1u) << static_cast<int>(phase);
}

}  // namespace
