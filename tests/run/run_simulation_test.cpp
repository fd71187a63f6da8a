// What a run tells its caller when a signal stops it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/interrupt.h"
#include "input/run_carryover.h"
#include "run/run_simulation.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The project runs to its end and returns 0; a signal that arrives before
// the set-up's first row stops the run there, and the run returns a failure
// to its caller (the batch, a calibration trial). Each run goes in a child
// process: the signal it records stays with that process.
TEST(RunSimulation, ARunStoppedByASignalReturnsAFailure) {
  torva_test::temp_working_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "loud", dir.path(), fs::copy_options::recursive);
  for (const bool signalled : {false, true}) {
    EXPECT_EXIT(
        {
          if (std::freopen("console.txt", "w", stdout) == nullptr) std::exit(9);
          install_signal_handlers();
          if (signalled) std::raise(SIGINT);
          run_carryover carry;
          const int result = run_simulation("base.prj", nullptr, carry);
          std::fflush(stdout);
          const bool told = torva_test::read_file("console.txt").find("run interrupted during set-up") !=
                            std::string::npos;
          std::exit(told == signalled ? (result != 0 ? 3 : 0) : 8);
        },
        ::testing::ExitedWithCode(signalled ? 3 : 0), "")
        << (signalled ? "signalled" : "not signalled");
  }
}

}  // namespace
