// The cost of SCE-UA calibration: whole calibration trials per second on a
// small project (each trial loads the parameter list, runs the project and
// scores it), and the search's own cost on a test function whose evaluation
// is nearly free (evaluations per second of the search machinery alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "calibration/calibration_drivers.h"
#include "calibration/obs_data.h"
#include "calibration/sce_control.h"
#include "calibration/sce_random.h"
#include "calibration/sce_search.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "run/calibration_verbs.h"

namespace fs = std::filesystem;

namespace {

// A fresh copy of the twin-experiment project (ten 100 m cells, an hour of
// explicit routing at 10 s) as the working folder, its runs silent.
class project_copy {
 public:
  project_copy() : saved_(fs::current_path()) {
    dir_ = fs::temp_directory_path() / ("torva_sce_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::copy(fs::path(TORVA_CALIBRATION_DIR), dir_, fs::copy_options::recursive);
    fs::current_path(dir_);
    reset_file_naming();
    // The runs print nothing: the benchmark's own lines stay readable.
    std::ofstream(dir_ / "twin.prj", std::ios::app) << "SUPER_QUIET\n";
  }
  ~project_copy() {
    fs::current_path(saved_);
    reset_file_naming();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path saved_, dir_;
};

void BM_CalibrationTrial(benchmark::State& state) {
  project_copy copy;
  global_quiet = true;
  obs_data obs;
  read_obs_data(obs, "twin_obs.txt");
  const double p[] = {0.0, 0.05};
  for (auto _ : state) {
    const double cost = calib_run_objective("twin_params.txt", "twin.prj", p, &obs, 1);
    clear_result_lists(obs.lists);
    benchmark::DoNotOptimize(cost);
  }
  global_quiet = false;
  state.counters["trials/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalibrationTrial)->Unit(benchmark::kMillisecond)->UseRealTime();

double goldstein_price(const double* x, int, void*, void*, int) {
  const double a = x[1], b = x[2];
  const double t1 = 1 + std::pow(a + b + 1, 2) * (19 - 14 * a + 3 * a * a - 14 * b + 6 * a * b + 3 * b * b);
  const double t2 = 30 + std::pow(2 * a - 3 * b, 2) * (18 - 32 * a + 12 * a * a + 48 * b - 36 * a * b + 27 * b * b);
  return t1 * t2;
}

void BM_SceSearchOnATestFunction(benchmark::State& state) {
  // The search writes its evaluation log into the working folder: a scratch
  // folder, never the folder the benchmark was started from.
  project_copy copy;
  global_quiet = true;
  long long evaluations = 0;
  for (auto _ : state) {
    sce_data sce;
    sce.file_mode = 0;
    sce.plain_objective = goldstein_price;
    sce.npar = 2;
    sce.lower = {0, -2, -2};
    sce.upper = {0, 2, 2};
    sce.initial = {0, 0, 0};
    sce.max_trials = 10000;
    sce.kstop = 5;
    sce.pchange = 1e-5;
    sce.ngs = static_cast<int>(state.range(0));
    sce.seed = 3737;
    sce_check_params(sce);
    sce.setup_ok = 1;
    sce_shared_random shared;
    evaluations += SCEUA(sce, shared) - 1;
  }
  global_quiet = false;
  state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceSearchOnATestFunction)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
