// Overland erosion at the step a user picks, through the real binary: the
// tilted plane of the erosion fixture (two classes, outlet on the land) and
// a small valley with three channel links and three classes (its wash load
// leaves through the channels), each at its own step and at 60, 300 and
// 600 s. Every class's eroded volume and what left the land stay within
// 10 % of the run at the fixture's own step, the sediment balance closes at
// every step, and at the end no cell holds suspension without the water to
// carry it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

struct fixture {
  const char* folder;
  const char* project;
  int own_step;  // s
  int classes;
  bool channels;
};

struct class_figures {
  double eroded = 0.0, deposited = 0.0, suspended = 0.0, left = 0.0;  // left: outlet or into the channels
};

struct step_figures {
  std::vector<class_figures> cls;
  double wash_outlet = 0.0, sand_outlet = 0.0;
};

double number_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// The last data block of a map data set, one value per cell.
std::vector<double> last_block(const std::string& text, std::size_t cells) {
  const std::size_t at = text.rfind("\nTS ");
  EXPECT_NE(at, std::string::npos);
  std::istringstream in(text.substr(text.find('\n', at + 1) + 1));
  std::vector<double> v(cells, -1.0);
  for (double& x : v) in >> x;
  return v;
}

step_figures run_at(const fixture& f, int step, std::size_t cells) {
  temp_dir dir;
  // A map of the depth and of the suspension at the end of the run.
  const std::string cards = "TIMESTEP " + std::to_string(step) +
                            "\nMAP_TYPE 1\nMAP_FREQ 120\nDEPTH depth.dat\nVOL_SED_SUSP susp.dat\n";
  std::filesystem::copy(std::filesystem::path(TORVA_TEST_DATA) / f.folder, dir.path(),
                        std::filesystem::copy_options::recursive);
  set_cards(dir / f.project, cards);
  e2e_case c;
  c.args = {f.project};
  const e2e_result run = run_torva(c, dir.path().string());
  EXPECT_EQ(run.status, 0) << f.project << " " << step << run.out;
  const std::string s = read_file(dir / "summary.txt");
  const std::string totals = s.substr(s.find("Overland Sediment Summary"));
  step_figures out;
  out.cls.resize(static_cast<std::size_t>(f.classes) + 1);
  for (int k = 1; k <= f.classes; ++k) {
    const std::string n = "Total sediment " + std::to_string(k);
    class_figures& c = out.cls[static_cast<std::size_t>(k)];
    c.eroded = number_after(totals, n + " eroded from surface:");
    c.deposited = number_after(totals, n + " deposited on surface:");
    c.suspended = number_after(totals, n + " remaining in suspension:");
    c.left = number_after(totals, f.channels ? n + " transported into channels:" : n + " routed through outlet");
    // The balance closes on the volumes it prints.
    EXPECT_NEAR(c.eroded, c.deposited + c.suspended + c.left, 1e-7 + 1e-6 * c.eroded) << f.project << " " << step;
    EXPECT_NEAR(number_after(totals, "Mass balance error for sediment " + std::to_string(k)), 0.0, 1e-4);
  }
  if (f.channels) {
    out.wash_outlet = number_after(s, "Total wash-load outlet discharge:");
    out.sand_outlet = number_after(s, "Total sand outlet discharge:");
    EXPECT_NEAR(number_after(s, "Mass conservation error for wash load:"), 0.0, 1e-4);
  }
  // At the end a dry cell holds no suspension, and a wet one no more than a
  // hundredth of its water.
  const std::vector<double> depth = last_block(read_file(dir / "depth.dat"), cells);
  const std::vector<double> susp = last_block(read_file(dir / "susp.dat"), cells);
  const double area = f.channels ? 900.0 : 10000.0;
  for (std::size_t i = 0; i < cells; ++i) {
    EXPECT_GE(susp[i], 0.0) << i;
    if (depth[i] <= 0.0) {
      EXPECT_EQ(susp[i], 0.0) << f.project << " " << step << " dry cell " << i + 1;
    } else {
      EXPECT_LE(susp[i], 0.01 * depth[i] * area) << f.project << " " << step << " cell " << i + 1;
    }
  }
  return out;
}

void expect_close(double value, double finest, const std::string& what) {
  EXPECT_NEAR(value, finest, 0.10 * finest + 1e-6) << what;
}

void step_table(const fixture& f, std::size_t cells) {
  const step_figures finest = run_at(f, f.own_step, cells);
  for (int k = 1; k <= f.classes; ++k) EXPECT_GT(finest.cls[static_cast<std::size_t>(k)].left, 0.01) << k;
  if (f.channels) {
    EXPECT_GT(finest.wash_outlet, 0.1);
  }
  for (int step : {60, 300, 600}) {
    const step_figures at = run_at(f, step, cells);
    const std::string where = std::string(f.project) + " at " + std::to_string(step) + " s, class ";
    for (int k = 1; k <= f.classes; ++k) {
      const std::size_t c = static_cast<std::size_t>(k);
      expect_close(at.cls[c].eroded, finest.cls[c].eroded, where + std::to_string(k) + " eroded");
      expect_close(at.cls[c].left, finest.cls[c].left, where + std::to_string(k) + " off the land");
    }
    if (f.channels) {
      expect_close(at.wash_outlet, finest.wash_outlet, where + "wash load at the outlet");
      expect_close(at.sand_outlet, finest.sand_outlet, where + "sand at the outlet");
    }
  }
}

TEST(ErosionStepE2E, ThePlaneErodesAndCarriesAlikeAtEveryStep) {
  step_table({"erosion", "plane.prj", 10, 2, false}, 10);
}

TEST(ErosionStepE2E, TheValleyWithChannelsErodesAndCarriesAlikeAtEveryStep) {
  step_table({"erosion_2d", "valley.prj", 30, 3, true}, 110);
}

}  // namespace
}  // namespace torva_test
