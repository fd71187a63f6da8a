// Every fixture project of tests/data through the real binary: each balance
// error its summary prints, for every event and for the run, stays within
// 0.1 percent, or the summary names that balance under its warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path data = fs::path(TORVA_TEST_DATA);

std::vector<std::string> all_projects() {
  std::vector<std::string> projects;
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file() && e.path().extension() == ".prj")
      projects.push_back(fs::relative(e.path(), data).generic_string());
  std::sort(projects.begin(), projects.end());
  return projects;
}

// A printed balance and the warning that names it when it is off.
struct balance_line {
  const char* line;     // the pattern of the printed error, its value in group 1
  const char* warning;  // the start of the warning line naming the block
};

const balance_line balances[] = {
    {R"((?:^|\n)mass conservation error:\s*(\S+))", "-Event water balance:"},
    {R"(\nRichard equation mass balance error\s*(\S+))", "-Richards soil columns:"},
    {R"(\nSoil mass balance error[. ]*(\S+))", "-Soil balance of "},
    {R"(\nOverall mass balance error =\s*(\S+))", "-Overall water balance:"},
    {R"(\nMass balance error of surface components =\s*(\S+))", "-Surface water balance:"},
    {R"(\nSimple soil moisture mass balance =\s*(\S+))", "-Soil moisture balance:"},
    {R"(\nMass Balance error =\s*(\S+))", "-Groundwater balance:"},
};

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class FixtureBalance : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureBalance, EveryPrintedBalanceClosesOrIsNamedUnderTheWarnings) {
  const fs::path project = GetParam();
  const fs::path fixture = *project.begin();
  temp_dir dir;
  fs::copy(data / fixture, dir / fixture.string(), fs::copy_options::recursive);
  const fs::path run_dir = dir / project.parent_path().string();
  // The summary file the project names.
  const std::string text = read_file(run_dir / project.filename().string());
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"((?:^|\n)[Ss][Uu][Mm][Mm][Aa][Rr][Yy][ \t]+(\S+))"))) GTEST_SKIP();
  e2e_case c;
  c.args = {project.filename().string()};
  const e2e_result r = run_torva(c, run_dir.string());
  // Refused projects are the bad-input tests' business.
  if (r.status != 0) GTEST_SKIP() << "exit " << r.status;
  const std::string summary = read_file(run_dir / m[1].str());
  for (const balance_line& b : balances) {
    const std::regex pattern(b.line);
    int off = 0;
    for (auto it = std::sregex_iterator(summary.begin(), summary.end(), pattern); it != std::sregex_iterator(); ++it) {
      const std::string value = (*it)[1].str();
      const double v = std::strtod(value.c_str(), nullptr);
      // An event that held and received no water says so in place of a number.
      if (value == "none:") continue;
      if (!(std::fabs(v) <= 0.1) || value.find("nan") != std::string::npos) ++off;
      EXPECT_EQ(value.find("nan"), std::string::npos) << b.line;
    }
    EXPECT_GE(count_of(summary, b.warning), off) << "balances above 0.1 percent not named \"" << b.warning << "\"\n"
                                                 << summary;
  }
}

INSTANTIATE_TEST_SUITE_P(Torva, FixtureBalance, ::testing::ValuesIn(all_projects()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace torva_test
