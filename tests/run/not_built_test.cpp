// The table of what this build lacks: its names are real cards and flags,
// the refusal names each once, and the README's "Not yet" section lists
// exactly the same names.
#include "run/not_built.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "input/card_catalogue.h"
#include "test_support.h"

namespace {

using torva_test::read_file;
using torva_test::stdout_capture;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Being a set, the result drops repeated names and is sorted. The tests rely on both: the size
// reveals duplicates, and the order is what std::set_difference requires.
std::set<std::string> table_names() {
  std::set<std::string> names;
  for (const not_built_process& p : not_built_table())
    for (std::string_view n : p.names) names.emplace(n);
  return names;
}

// Counts every entry while checking it, then compares the count with the number of distinct names.
TEST(NotBuilt, NamesAreCatalogueKeywordsOrCalibrationFlagsEachListedOnce) {
  std::set<std::string> keywords;
  for (const card_row& row : card_table()) keywords.emplace(row.keyword);
  std::size_t count = 0;
  for (const not_built_process& p : not_built_table()) {
    EXPECT_FALSE(p.process.empty());
    EXPECT_FALSE(p.names.empty()) << p.process;
    for (std::string_view n : p.names) {
      ++count;
      // A leading dash marks a command-line flag. Flags are not in the card catalogue, so they are
      // checked against a short list and skip the card checks.
      if (n.starts_with('-')) {
        EXPECT_TRUE(n == "-c" || n == "-m" || n == "-s") << n;
        continue;
      }
      EXPECT_EQ(std::string(n), [&] {
        std::string u(n);
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
      }()) << "written in upper case";
      // A card value names the card, a space and the value.
      const std::string_view card = n.substr(0, n.find(' '));
      // A name without a space is the card itself, because find then returns npos and substr keeps
      // the whole name. It is lowered first, as the catalogue's keywords are compared in lower
      // case.
      EXPECT_TRUE(keywords.count(lower(card))) << n << " is no card of the catalogue";
    }
  }
  EXPECT_EQ(table_names().size(), count) << "a name is listed twice";
}

TEST(NotBuilt, LookUpIgnoresCaseAndPassesBuiltCards) {
  EXPECT_NE(find_not_built("Chan_Mesh"), nullptr);
  EXPECT_NE(find_not_built("chan_MESH"), nullptr);
  for (const char* built : {"manning_n", "chan_explic", "HEAD_BOUND", "OVERTYPE", "precip_file", "rux", "VIRN", "rux_event_num", "optimize",
                            "calib_obj_func", "overland_lake_map", "inf_richards", "stream_loss", "pipe_flow", "SUPERLINK_NODE_LOCATION",
                            "nutrients", "OV_CON_MAP", "-b", "-v", "-c", "-m", "-s", ""})
    EXPECT_EQ(find_not_built(built), nullptr) << built;
}

TEST(NotBuilt, EachRefusedNameIsPrintedOnce) {
  stdout_capture out;
  // Three of the five names are the same card in different case. They count as one refusal and
  // print one line in the table's upper-case spelling, while the two built cards pass silently.
  const int refused = refuse_not_built({"manning_n", "chan_mesh", "CHAN_MESH", "elevation", "Chan_Mesh"});
  const std::string text = out.finish();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(text, "not available in this build: CHAN_MESH\n");
}

// The "## Not yet" section of the README, up to the next section.
std::string readme_not_yet_section() {
  const std::string readme = read_file(std::string(TORVA_TEST_DATA) + "/../../README.md");
  // The newline in front makes the heading match only at the start of a line, not where it is
  // quoted within text.
  const std::string head = "\n## Not yet\n";
  const std::size_t start = readme.find(head);
  if (start == std::string::npos) return {};
  // The search starts past the heading just found, and if no other section follows, the text runs
  // to the end of the file.
  const std::size_t end = readme.find("\n## ", start + head.size());
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(NotBuilt, ReadmeNotYetSectionListsExactlyTheTable) {
  const std::string section = readme_not_yet_section();
  // An empty section ends the test here, so a missing heading is reported as such and not as a
  // long list of missing names.
  ASSERT_FALSE(section.empty()) << "README.md has no \"## Not yet\" section";
  std::set<std::string> readme_names;
  // Group 1 is the text between a pair of backticks, so every backticked word in the section
  // counts as a name. Backticks used there for anything else would be reported as extra.
  const std::regex backticked("`([^`]+)`");
  for (std::sregex_iterator it(section.begin(), section.end(), backticked), end; it != end; ++it)
    readme_names.insert((*it)[1].str());
  const std::set<std::string> names = table_names();
  std::vector<std::string> missing, extra;
  // The difference is taken both ways, so the report tells a refused name that the README omits
  // from a README name that is not refused.
  std::set_difference(names.begin(), names.end(), readme_names.begin(), readme_names.end(),
                      std::back_inserter(missing));
  std::set_difference(readme_names.begin(), readme_names.end(), names.begin(), names.end(), std::back_inserter(extra));
  std::ostringstream report;
  for (const std::string& n : missing) report << " " << n;
  EXPECT_TRUE(missing.empty()) << "refused but not in the README's list:" << report.str();
  // Empties the stream so that the second message does not repeat the names of the first.
  report.str("");
  for (const std::string& n : extra) report << " " << n;
  EXPECT_TRUE(extra.empty()) << "in the README's list but not refused:" << report.str();
  // Every process of the table has its own line.
  for (const not_built_process& p : not_built_table())
    EXPECT_NE(section.find("- " + std::string(p.process) + ": "), std::string::npos) << p.process;
}

}  // namespace
