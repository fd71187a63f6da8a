// Cards and run modes of processes this build does not have: the run stops
// at set-up naming them, exits non-zero and writes nothing but its messages.
#include "run/not_built.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const char* const fixture = "minimal_project";

// What a refused run may leave in its folder: the fixture and the harness's
// own capture files (not even its line in out_time.out).
const std::set<std::string> refused_run_leaves = {"elev.map", "mask.map", "minimal.prj",
                                                  ".stdin",   ".stdout",  ".stderr"};

std::set<std::string> folder_contents(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

// Runs the minimal project with `extra` appended to its cards.
e2e_result run_with_cards(const temp_dir& dir, const std::string& extra) {
  fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir.path(), fs::copy_options::recursive);
  const fs::path project = dir / "minimal.prj";
  write_file(project, read_file(project) + extra);
  return run_torva(e2e_case{.args = {"minimal.prj"}}, dir.path().string());
}

// The run stopped at set-up: no progress (hydrograph) line, no event end,
// no summary, and nothing written.
void expect_refused_run(const temp_dir& dir, const e2e_result& r) {
  EXPECT_EQ(r.status, 1);
  for (const char* text : {"elapsed time", "Running....", "finished event", "volume", "reading watershed mask"})
    EXPECT_EQ(r.out.find(text), std::string::npos) << "unexpected: " << text;
  EXPECT_NE(r.out.find("Run time: "), std::string::npos);
  EXPECT_EQ(folder_contents(dir.path()), refused_run_leaves);
}

struct refused_card {
  const char* line;  // the card line added to a project that runs
  const char* name;  // the name the refusal gives
};

class RefusedCard : public ::testing::TestWithParam<refused_card> {};

TEST_P(RefusedCard, StopsTheRunNamingTheCard) {
  const refused_card& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_with_cards(dir, std::string(c.line) + "\n");
  SCOPED_TRACE("stdout:\n" + r.out);
  EXPECT_NE(r.out.find(std::string("not available in this build: ") + c.name + "\n"), std::string::npos);
  expect_refused_run(dir, r);
}

// One or two cards of every process that is not built; the names are as
// the user wrote them, in any case.
const refused_card refused_cards[] = {
    {"chan_mesh", "CHAN_MESH"},
    {"MAP_TYPE 4", "MAP_TYPE 4"},
};

INSTANTIATE_TEST_SUITE_P(Torva, RefusedCard, ::testing::ValuesIn(refused_cards),
                         [](const auto& info) {
                           std::string name(info.param.name);
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// Every card of the table at once: each is named once, in the order given.
TEST(RefusedCards, EveryCardOfTheTableIsNamed) {
  std::string extra;
  std::vector<std::string> names;
  for (const not_built_process& p : not_built_table())
    for (std::string_view name : p.names) {
      // Flags, and card values (refused where the value is read, below).
      if (name.starts_with('-') || name.find(' ') != std::string_view::npos) continue;
      names.emplace_back(name);
      extra += std::string(name) + "\n";
    }
  extra += "CHAN_MESH\n";  // a repeated card is named once
  temp_dir dir;
  const e2e_result r = run_with_cards(dir, extra);
  std::string expected;
  for (const std::string& name : names) expected += "not available in this build: " + name + "\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  expect_refused_run(dir, r);
}

}  // namespace
}  // namespace torva_test
