// Every file a run writes is known to the collision check. Each project file
// under tests/data is run in a copy of its folder (and the calibration and
// batch modes on their fixtures); every file the run made or changed is then
// named, by its absolute path, as the input of a card the run reads
// (AQUIFER_BOTTOM, checked whether or not the run uses it) in a second run,
// which the check must refuse at set-up naming that file. A name the check
// did not know would be written over the input instead. The runs go three
// at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_harness.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

struct sweep_run {
  std::string fixture;                // folder under tests/data
  std::string project;                // the project file the probe card goes into, relative to the folder
  std::vector<std::string> args{};    // the command line; the project alone when empty
  std::string cards{};                // set in the project for both runs
  std::pair<std::string, std::string> file{};  // written beside the project for both runs (name, text)
};

// Projects left out of the sweep, and why.
const char* const left_out[] = {
    // A Richards run of many thousand sub-steps: half a minute alone; its
    // files are those of the other Richards projects of the same folder.
    "subsurface/theis/richards.prj",
};

std::vector<sweep_run> sweep_runs() {
  std::vector<sweep_run> runs;
  const fs::path data(TORVA_TEST_DATA);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(data)) {
    if (!e.is_regular_file() || e.path().extension() != ".prj") continue;
    const std::string name = fs::relative(e.path(), data).string();
    if (std::find(std::begin(left_out), std::end(left_out), name) != std::end(left_out)) continue;
    runs.push_back({fs::relative(e.path().parent_path(), data).string(), e.path().filename().string()});
  }
  std::sort(runs.begin(), runs.end(), [](const sweep_run& a, const sweep_run& b) {
    return a.fixture + "/" + a.project < b.fixture + "/" + b.project;
  });
  // The files of the run modes: a calibration's own files, a batch's prefix.
  runs.push_back({"calibration", "twin.prj", {"-c", "twin_sce.in"}});
  runs.push_back({"calibration", "twin.prj", {"-m2", "mc.in"}});
  runs.push_back({"minimal_project", "minimal.prj", {"-b2", "minimal.prj"}});
  // The contaminants' own outputs, named in the mapping table.
  runs.push_back({"chan_contam", "plane.prj", {}, "ALL_CONTAM_OUTPUT\n"});
  // An analyzer's report file, named in the analyzer file.
  runs.push_back({"channel_runs", "trap.prj", {}, "ANALYZERS watch.txt\n",
                  {"watch.txt", "2DS depth tSe > 0.5 cvsf 3600 report.txt\n"}});
  return runs;
}

// The names the run made or changed.
std::vector<std::string> written_names(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after) {
  std::vector<std::string> names;
  for (const auto& [name, text] : after) {
    if (text == "(folder)") continue;
    const auto was = before.find(name);
    if (was == before.end() || was->second != text) names.push_back(name);
  }
  return names;
}

// What went wrong with one run of the sweep; empty when every file it wrote is known.
std::string sweep(const sweep_run& s, int& written) {
  const std::string label = s.fixture + "/" + s.project + (s.args.empty() ? "" : " (" + s.args.front() + ")") +
                            (s.cards.empty() ? "" : " with " + s.cards);
  const std::vector<std::string> args = s.args.empty() ? std::vector<std::string>{s.project} : s.args;
  temp_dir run_dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / s.fixture, run_dir.path(), fs::copy_options::recursive);
  if (!s.cards.empty()) set_cards(run_dir / s.project, s.cards);
  if (!s.file.first.empty()) write_file(run_dir / s.file.first, s.file.second);
  const auto before = files_of(run_dir.path());
  run_torva({.args = args}, run_dir.path().string());
  const std::vector<std::string> names = written_names(before, files_of(run_dir.path()));
  written += static_cast<int>(names.size());
  if (names.empty()) return {};
  std::string problems;
  temp_dir probe_dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / s.fixture, probe_dir.path(), fs::copy_options::recursive);
  if (!s.file.first.empty()) write_file(probe_dir / s.file.first, s.file.second);
  const fs::path project = probe_dir / s.project;
  const std::string project_text = read_file(project);
  for (const std::string& name : names) {
    const std::string path = fs::weakly_canonical(probe_dir / name).string();
    write_file(project, with_cards(project_text, s.cards + "AQUIFER_BOTTOM " + path + "\n"));
    const e2e_result r = run_torva({.args = args}, probe_dir.path().string());
    if (r.out.find("would write over ") == std::string::npos || r.out.find("(" + path + ")") == std::string::npos)
      problems += "  " + label + " wrote " + name + ", which the collision check does not know\n";
  }
  return problems;
}

TEST(WrittenFilesKnown, EveryFileAFixtureRunWritesIsKnownToTheCollisionCheck) {
  const std::vector<sweep_run> runs = sweep_runs();
  ASSERT_GT(runs.size(), 200u);
  std::atomic<std::size_t> next{0};
  std::atomic<int> written{0};
  std::mutex lock;
  std::string problems;
  const auto worker = [&] {
    for (std::size_t i = next++; i < runs.size(); i = next++) {
      int n = 0;
      const std::string found = sweep(runs[i], n);
      written += n;
      const std::lock_guard<std::mutex> held(lock);
      problems += found;
    }
  };
  std::vector<std::thread> team;
  for (int k = 0; k < 3; ++k) team.emplace_back(worker);
  for (std::thread& t : team) t.join();
  EXPECT_EQ(problems, "");
  // The sweep saw the runs write: a run that wrote nothing proves nothing.
  EXPECT_GT(written.load(), 1000);
}

}  // namespace
}  // namespace torva_test
