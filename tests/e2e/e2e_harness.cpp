/*
 * Drives the real binary through a shell in a prepared folder and compares what it printed and
 * wrote with a table row's expectations. check_case fills a temporary folder and hands over to
 * check_case_in, which edits the inputs, calls run_torva and applies the gtest checks;
 * run_fixture_project and run_summary go through run_torva too. The run's streams and status pass
 * through dot-files in the run folder, which files_of leaves out of its listing. The other
 * functions edit project text or pick figures out of the output for the tests.
 */
#include "e2e_harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "input/card_catalogue.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {

namespace {

// Inside single quotes the shell expands nothing; a quote in the text closes the string, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// What makes two card lines the same card: the card's id in the table (so
// CHAN_EXPLIC and DIFFUSIVE_WAVE are one card), or the keyword as written for
// a card the table lacks; empty for a comment or a blank line, and for a
// card that may stand on several lines.
std::string card_identity(const std::string& line) {
  const std::string keyword = card_keyword(line);
  if (keyword.empty() || keyword.front() == '#') return "";
  const card_row* row = find_card_keyword(keyword);
  if (row == nullptr) return keyword;
  if (row->repeats) return "";
  // Built by insert: g++ 12 warns of an overlap in "#" + a temporary string
  // (a false -Wrestrict) in some unity groups.
  std::string id = std::to_string(row->id);
  // A keyword starting with '#' was turned away above, so an id such as #12 cannot equal the
  // keyword of a card the table lacks.
  id.insert(id.begin(), '#');
  return id;
}

}  // namespace

// Cards are set one after another, so a later line of `cards` replaces an earlier one of the same
// identity. Only the first matching project line is replaced, in its place.
std::string with_cards(std::string project, const std::string& cards) {
  std::istringstream in(cards);
  std::string card;
  while (std::getline(in, card)) {
    const std::string identity = card_identity(card);
    std::size_t at = 0;
    bool replaced = false;
    while (!identity.empty() && at < project.size()) {
      // A last line without a newline gives npos; the minimum makes it end at the text's size, and
      // the step to end + 1 then leaves the loop.
      const std::size_t end = std::min(project.find('\n', at), project.size());
      if (card_identity(project.substr(at, end - at)) == identity) {
        project.replace(at, end - at, card);
        replaced = true;
        break;
      }
      at = end + 1;
    }
    if (replaced) continue;
    // Without this newline the appended card would run on from an unfinished last line.
    if (!project.empty() && project.back() != '\n') project += '\n';
    project += card + "\n";
  }
  return project;
}

void set_cards(const fs::path& project, const std::string& cards) {
  write_file(project, with_cards(read_file(project), cards));
}

e2e_result run_torva(const e2e_case& c, const std::string& dir) {
  std::string program = TORVA_BINARY;
  if (!c.program_path.empty()) {
    fs::path link = fs::path(dir) / c.program_path;
    fs::create_directories(link.parent_path());
    fs::create_symlink(program, link);
    program = link.string();
  }
  // Written even when the text is empty, because both forms of the command redirect from it.
  write_file(fs::path(dir) / ".stdin", c.stdin_text);
  // Built by appending only: "literal" + string trips a false -Wrestrict in g++ 12.
  std::string cmd = "cd ";
  cmd += shell_quote(dir);
  cmd += " && env";
  const auto add_word = [&cmd](const std::string& word) {
    cmd += ' ';
    cmd += shell_quote(word);
  };
  // env takes its options first, then the assignments, and treats the next word as the program, so
  // these three steps must keep their order.
  for (const std::string& k : c.env_unset) {
    add_word("-u");
    add_word(k);
  }
  for (const auto& [k, v] : c.env) add_word(k + "=" + v);
  add_word(program);
  for (const std::string& a : c.args) add_word(a);
  const bool in_subshell = !c.limits.empty() || !c.signal.empty();
  if (!in_subshell) {
    cmd += " < .stdin > .stdout 2> .stderr";
  } else {
    // The subshell keeps the limits to itself and reports the run's status
    // in .status; a signal waits (at most 30 s) for its text on the console.
    std::string run = cmd.substr(cmd.find(" && env") + 4);
    cmd.resize(cmd.find(" && env"));
    cmd += " && (";
    cmd += c.limits;
    cmd += "\n";
    cmd += run;
    // The run goes to the background so that $! gives its process id; env replaces itself with the
    // program, so the signal reaches the program directly.
    cmd += " < .stdin 2> .stderr &\npid=$!\n";
    if (!c.signal.empty()) {
      // 600 polls of 0.05 s make the 30 s; when they run out the signal is sent all the same.
      cmd += "n=0; until grep -qF ";
      cmd += shell_quote(c.signal_when);
      cmd += " .stdout 2>/dev/null || [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done\nkill -";
      cmd += c.signal;
      cmd += " $pid\n";
    }
    // The pipeline's own status is that of cat, hence the file. A run ended by a signal is
    // reported as 128 plus its number, 143 for TERM.
    cmd += "wait $pid; echo $? > .status) | cat > .stdout";
  }
  int raw = std::system(cmd.c_str());
  e2e_result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (in_subshell) r.status = std::atoi(read_file(fs::path(dir) / ".status").c_str());
  r.out = read_file(fs::path(dir) / ".stdout");
  r.err = read_file(fs::path(dir) / ".stderr");
  return r;
}

std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    // Only the start of the relative path is tested: a dot-folder at the top goes with all it
    // holds, while sub/.x is kept.
    if (name.front() == '.') continue;
    files[name] = e.is_regular_file() ? read_file(e.path()) : std::string("(folder)");
  }
  return files;
}

std::string progress_lines(const std::string& out) {
  std::istringstream in(out);
  std::string line, lines;
  while (std::getline(in, line)) {
    if (line.find("elapsed time") == std::string::npos) continue;
    // The estimate of the time left depends on the machine, not the run.
    const std::size_t about = line.find(", about ");
    // The + 5 stops short of the closing bracket, so "(10 %, about 3 s left)" becomes "(10 %)".
    if (about != std::string::npos) line.erase(about, line.find(" left)", about) + 5 - about);
    lines += line + "\n";
  }
  return lines;
}

void check_case(const e2e_case& c) {
  temp_dir dir;
  if (!c.fixture.empty())
    fs::copy(fs::path(TORVA_TEST_DATA) / c.fixture, dir.path(), fs::copy_options::recursive);
  check_case_in(c, dir.path().string());
}

void check_case_in(const e2e_case& c, const std::string& dir_name) {
  const fs::path dir(dir_name);
  for (const auto& [file, edits] : c.edits) {
    const fs::path path = dir / file;
    write_file(path, edited_text(fs::exists(path) ? read_file(path) : std::string(), edits));
  }
  e2e_result r = run_torva(c, dir_name);
  SCOPED_TRACE("stdout:\n" + r.out + "\nstderr:\n" + r.err);
  EXPECT_EQ(r.status, c.exit_status);
  // The flag is needed because an empty stdout_is could mean either no output or no check.
  if (c.check_stdout_is) {
    EXPECT_EQ(r.out, c.stdout_is);
  }
  for (const std::string& s : c.stdout_has) EXPECT_NE(r.out.find(s), std::string::npos) << "missing: " << s;
  for (const std::string& s : c.stdout_lacks) EXPECT_EQ(r.out.find(s), std::string::npos) << "unexpected: " << s;
  for (const std::string& f : c.files_exist) EXPECT_TRUE(fs::exists(dir / f)) << "missing file: " << f;
  for (const std::string& f : c.files_absent) EXPECT_FALSE(fs::exists(dir / f)) << "unexpected file: " << f;
  for (const auto& [f, s] : c.file_has) {
    std::string text = read_file(dir / f);
    EXPECT_NE(text.find(s), std::string::npos) << f << " lacks: " << s << "\n" << text;
  }
}

e2e_result run_fixture_project(const fs::path& dir, const std::string& fixture, const std::string& project,
                               const text_edits& edits, const std::vector<std::pair<std::string, std::string>>& files) {
  // Overwriting lets one folder serve several runs, each starting from the fixture's own inputs
  // again.
  fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  write_file(dir / project, edited_text(read_file(dir / project), edits));
  // Written after the edits, so an entry named like the project file replaces the edited text.
  for (const auto& [name, text] : files) write_file(dir / name, text);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.string());
}

double summary_number(const std::string& text, const std::string& from, const std::string& label) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return std::nan("");
  const std::size_t at = text.find(label, start);
  if (at == std::string::npos) return std::nan("");
  // Without a newline end is npos, and substr then cuts the oversized length to the end of the
  // text.
  const std::size_t end = text.find('\n', at);
  const std::string rest = text.substr(at + label.size(), end - at - label.size());
  // Skips the dot leaders and blanks, so the number needs a digit before its decimal point: .5
  // would be read as 5.
  const std::size_t number = rest.find_first_not_of(". ");
  return number == std::string::npos ? std::nan("") : std::strtod(rest.c_str() + number, nullptr);
}

std::string run_summary(const std::filesystem::path& dir, const char* project) {
  const e2e_result result = run_torva({.args = {project}}, dir.string());
  EXPECT_EQ(result.status, 0) << dir << "\n" << result.out;
  return read_file(dir / "summary.txt");
}

double global_total(const std::string& summary, const std::string& label) {
  const double x = summary_number(summary, "GLOBAL MASS BALANCE CALCULATIONS", label);
  // A missing heading gives 0 too, so a misspelt label looks the same as an absent process.
  return std::isnan(x) ? 0.0 : x;
}

std::string first_precip_events(const std::string& text, int events) {
  std::size_t at = 0;
  // Finds one EVENT more than asked and cuts before it: for 2 events the text ends where the third
  // begins.
  for (int k = 0; k <= events; ++k) {
    at = text.find("EVENT", k == 0 ? 0 : at + 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(0, at);
}

double sum_of_lines(const std::string& block, const std::string& start) {
  // The closing newline is only looked at, so it can open the match of the next line; a last line
  // without one is not counted. The lazy skip keeps 12.34 whole, where a greedy one would leave
  // 2.34. `start` is read as a regular expression and must hold no group of its own, since the
  // number is taken from group 2.
  const std::regex line("(^|\n)" + start + R"([^\n]*?(-?[0-9]+\.[0-9]+)[ \t]*(?=\n))");
  double s = 0.0;
  for (auto it = std::sregex_iterator(block.begin(), block.end(), line); it != std::sregex_iterator(); ++it)
    s += std::strtod((*it)[2].str().c_str(), nullptr);
  return s;
}

e2e_case setup_refusal(std::string name, std::string fixture, std::vector<std::string> args,
                       std::vector<std::pair<std::string, text_edits>> edits, std::vector<std::string> messages) {
  return {.name = std::move(name),
          .fixture = std::move(fixture),
          .args = std::move(args),
          .exit_status = 1,
          .stdout_has = std::move(messages),
          .stdout_lacks = {"Running....", "finished event"},
          .edits = std::move(edits)};
}

}  // namespace torva_test
