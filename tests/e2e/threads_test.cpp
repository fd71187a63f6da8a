// The thread count through the binary: where it comes from, what is
// refused, and that the results do not depend on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

// Every variable by which a user or the suite steers the OpenMP runtime.
const std::vector<std::string> openmp_variables = {"OMP_NUM_THREADS", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT",
                                                   "OMP_PROC_BIND", "OMP_PLACES", "OMP_DYNAMIC"};

struct run_files {
  e2e_result result;
  std::string summary, hydrograph;
};

// The 20 m V-catchment (4,050 cells, so its loops share the work) under
// `scheme` at 30 s steps, with the OpenMP variables removed and then `env`.
run_files run_vcatchment(const std::string& scheme, const std::vector<std::pair<std::string, std::string>>& env) {
  temp_dir d;
  fs::copy(fs::path(TORVA_TEST_DATA) / "overland", d.path(), fs::copy_options::recursive);
  write_file(d / "vcat.prj", read_file(d / "vcat.prj") + "OVERTYPE " + scheme + "\nTIMESTEP 30\n");
  e2e_case c;
  c.args = {"vcat.prj"};
  c.env_unset = openmp_variables;
  c.env = env;
  run_files r;
  r.result = run_torva(c, d.path().string());
  r.summary = read_file(d / "summary.txt");
  r.hydrograph = read_file(d / "outlet.hyd");
  return r;
}

// One run with no OpenMP setting at all, as a user starts the program, and
// runs on 1, 2 and 8 threads write the same files to the last byte.
TEST(ThreadsE2E, EveryThreadCountWritesTheSameFiles) {
  for (const char* scheme : {"explicit", "ade", "ade-pc"}) {
    const run_files plain = run_vcatchment(scheme, {});
    ASSERT_EQ(plain.result.status, 0) << scheme << "\n" << plain.result.out;
    EXPECT_NE(plain.summary.find("0.000000 percent"), std::string::npos) << scheme;
    EXPECT_FALSE(plain.hydrograph.empty()) << scheme;
    EXPECT_NE(progress_lines(plain.result.out).find("Qout="), std::string::npos) << scheme;
    for (const char* threads : {"1", "2", "8"}) {
      const run_files r = run_vcatchment(scheme, {{"OMP_NUM_THREADS", threads}});
      ASSERT_EQ(r.result.status, 0) << scheme << " " << threads;
      EXPECT_NE(r.result.out.find(std::string("OpenMP), ") + threads + " total threads.\n"), std::string::npos)
          << scheme << " " << threads;
      EXPECT_EQ(r.summary, plain.summary) << scheme << " " << threads;
      EXPECT_EQ(r.hydrograph, plain.hydrograph) << scheme << " " << threads;
      EXPECT_EQ(progress_lines(r.result.out), progress_lines(plain.result.out)) << scheme << " " << threads;
    }
  }
}

// OMP_NUM_THREADS that is not a whole number of 1 or more stops the program
// before it reads anything, naming the variable.
TEST(ThreadsE2E, ABadThreadVariableIsRefused) {
  for (const char* value : {"0", "-2", "four", "", "3x", "2,0"}) {
    e2e_case c;
    c.name = std::string("omp_num_threads_") + value;
    c.fixture = "minimal_project";
    c.args = {"minimal.prj"};
    c.exit_status = 1;
    c.stdout_has = {std::string("Error: the environment variable OMP_NUM_THREADS is \"") + value +
                    "\"; it takes a whole number of threads, 1 or more.\n"};
    c.stdout_lacks = {"Parallel version", "Run time"};
    c.files_absent = {"out_time.out"};
    c.env = {{"OMP_NUM_THREADS", value}};
    SCOPED_TRACE(value);
    check_case(c);
  }
}

// The card NUM_THREADS with such a value stops the reading at its line.
TEST(ThreadsE2E, ABadThreadCardIsRefused) {
  for (const char* value : {"0", "-1", "many"}) {
    temp_dir d;
    fs::copy(fs::path(TORVA_TEST_DATA) / "overland", d.path(), fs::copy_options::recursive);
    write_file(d / "vcat.prj", read_file(d / "vcat.prj") + "TIMESTEP 30\nNUM_THREADS " + value + "\n");
    e2e_case c;
    c.args = {"vcat.prj"};
    const e2e_result r = run_torva(c, d.path().string());
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_NE(r.out.find(std::string("Error: the value \"") + value +
                         "\" of card NUM_THREADS is not a whole number of threads, 1 or more.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(std::string("\"NUM_THREADS ") + value + "\"; the cards after it are not read."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Setting the thread level"), std::string::npos) << value;
    EXPECT_FALSE(fs::exists(d / "outlet.hyd")) << value;
  }
}

}  // namespace
}  // namespace torva_test
