// End-to-end cases: a fixture folder from tests/data is copied into a fresh
// temporary folder, the real torva binary runs there, and its standard
// output, exit status and written files are checked. Cases are table rows.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace torva_test {

struct e2e_case {
  std::string name{};
  std::string fixture{};                 // folder under tests/data; empty for none
  std::vector<std::string> args{};       // arguments after the program name
  int exit_status = 0;
  std::vector<std::string> stdout_has{};        // texts standard output must contain
  std::vector<std::string> stdout_lacks{};      // texts it must not contain
  std::vector<std::string> files_exist{};       // files the run must leave
  std::vector<std::string> files_absent{};      // files it must not leave
  std::vector<std::pair<std::string, std::string>> file_has{};  // file, text it contains
  std::vector<std::pair<std::string, std::string>> env{};       // variables set for the run
  // Edits of the copied fixture's files before the run; a file the fixture
  // lacks starts empty (an edit with an empty first text writes it).
  std::vector<std::pair<std::string, text_edits>> edits{};
  std::vector<std::string> env_unset{};                         // variables removed for the run
  std::string stdin_text{};
  std::string program_path{};  // run through a link at this relative path (for web mode)
  std::string stdout_is{};     // when set, standard output must be exactly this
  bool check_stdout_is = false;
  // Shell commands run before the binary in its own subshell (`ulimit -f 1`,
  // `mkdir sub`); standard output then reaches .stdout through a pipe, so
  // that a limit on file sizes does not cut it.
  std::string limits{};
  // When set, this signal (TERM, INT) is sent to the run once its standard
  // output holds `signal_when` (the run should flush its console).
  std::string signal{};
  std::string signal_when{};
};

// What a run left behind.
struct e2e_result {
  int status = -1;
  std::string out;
  std::string err;
};

// A project file's text with `cards` (card lines, each ended by a newline)
// set in it: the line of a card the text already gives is replaced, so a
// card is never given twice with two values; a card the text lacks, or one
// the card table lets stand on several lines (a list of files), is appended.
std::string with_cards(std::string project, const std::string& cards);
// The same for a project file on disk.
void set_cards(const std::filesystem::path& project, const std::string& cards);

// Runs the case in `dir` (already holding the fixture) and returns the result.
e2e_result run_torva(const e2e_case& c, const std::string& dir);
// Copies the fixture folder `fixture` of tests/data into `dir`, applies the
// edits to its project file, writes `files` (name, text) and runs the project there.
e2e_result run_fixture_project(const std::filesystem::path& dir, const std::string& fixture, const std::string& project,
                               const text_edits& edits,
                               const std::vector<std::pair<std::string, std::string>>& files = {});
// Copies the fixture, runs the case and checks every expectation with gtest.
void check_case(const e2e_case& c);
// Runs the case in `dir` (already holding the fixture and any edited inputs)
// and checks every expectation with gtest.
void check_case_in(const e2e_case& c, const std::string& dir);
// The progress lines ("event  1 elapsed time ... Qout=") of a run's output,
// without their estimate of the time left.
std::string progress_lines(const std::string& out);
// The number at the end of the first line holding `label` after the first
// `from` in a summary text ("Label ......   12.34"), or NaN.
double summary_number(const std::string& text, const std::string& from, const std::string& label);
// Runs `project` in `dir` (exit 0 expected) and returns its summary.txt.
std::string run_summary(const std::filesystem::path& dir, const char* project);
// The run's total or store of `label` in the summary's global balance, 0
// where the summary has no such line (a process the run lacks).
double global_total(const std::string& summary, const std::string& label);
// A precipitation file's text cut after its first `events` events (the
// whole text when it holds no more).
std::string first_precip_events(const std::string& text, int events);
// The sum of the numbers that end the lines of `block` starting with `start`
// ("Initial volume on surface=  12.34" and the others of a balance block).
double sum_of_lines(const std::string& block, const std::string& start);

// A refusal at set-up: exit 1, `messages` on the console, no time step run
// ("Running....", "finished event" absent), after `edits` of the fixture.
e2e_case setup_refusal(std::string name, std::string fixture, std::vector<std::string> args,
                       std::vector<std::pair<std::string, text_edits>> edits, std::vector<std::string> messages);

// Every file and folder under `dir` but the harness's own (.stdout and the
// like), by its relative name, with its text ("(folder)" for a folder).
std::map<std::string, std::string> files_of(const std::filesystem::path& dir);

inline void PrintTo(const e2e_case& c, std::ostream* os) { *os << c.name; }

}  // namespace torva_test
