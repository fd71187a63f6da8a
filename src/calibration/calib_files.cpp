/*
 * Lists the files a calibration reads and writes, checks that a written one is not also a read
 * one, and words the stop when a trial's set-up was refused. The list marks outputs as written and
 * gives a path where the place is already known; calibration_files_apart compares entries with a
 * path. The refusal flags are read from the shared carryover record, so they speak of the latest
 * trial.
 */
#include "calibration/calib_files.h"

#include <filesystem>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"

std::vector<mode_file> calibration_mode_files(const calibration_files& files) {
  const std::string of = std::string(" of the ") + files.mode + " " + files.input_kind + " " + files.input;
  // The input file and the observations are read before the first trial,
  // where they are found now; each trial reads the list anew.
  std::vector<mode_file> list = {
      {.who = std::string("the ") + files.mode + " " + files.input_kind + " " + files.input,
       .name = files.input,
       .path = planned_file_name(files.input, false)},
      {.who = "the replacement parameter list" + of, .name = files.list},
      {.who = "the observed data file" + of, .name = files.obs, .path = planned_file_name(files.obs, false)},
  };
  // A copy, because the caller's record is const and the two logs named by process number are
  // added.
  std::vector<calibration_files::output> written = files.written;
  written.push_back({"cost log", process_file_name(fixed_file::cost_log, run_record.msg_process)});
  written.push_back({"observation log", process_file_name(fixed_file::obs_log, run_record.msg_process)});
  for (const calibration_files::output& out : written)
    list.push_back(
        {.who = std::string("the ") + files.mode + " calibration's " + out.what, .name = out.name, .written = true,
         .path = out.path});
  return list;
}

bool trial_refused() { return carryover().files_collided || carryover().setup_refused; }

void report_refused_calibration(const char* what, int booked) {
  // The collision is tested first, so it decides the message when both flags are set. With 4
  // trials booked, the refused one is number 5.
  if (carryover().files_collided)
    output_printf("\nThe %s stopped: the set-up of its trial %d refused the files above; no further trial runs and "
                  "no best file is written.\n",
                  what, booked + 1);
  else
    output_printf("\nThe %s stopped: the set-up of its trial %d refused the project (said above); every further "
                  "trial would be refused alike, so none runs and no file of the calibration is written.\n",
                  what, booked + 1);
}

bool calibration_files_apart(const std::vector<mode_file>& files) {
  namespace fs = std::filesystem;
  // The canonical paths match different spellings, "./a.out" and "a.out", even before the file
  // exists; fs::equivalent adds hard links, and needs both files to be there.
  const auto same = [](const std::string& a, const std::string& b) {
    std::error_code ec;
    const fs::path pa = fs::weakly_canonical(a, ec);
    std::error_code ec2;
    const fs::path pb = fs::weakly_canonical(b, ec2);
    if (!ec && !ec2 && pa == pb) return true;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec) && !ec;
  };
  for (const mode_file& w : files) {
    // Entries without a path are passed over, among them the replacement list and the two logs.
    if (!w.written || w.path.empty()) continue;
    for (const mode_file& r : files) {
      if (r.written || r.path.empty() || !same(w.path, r.path)) continue;
      print_message(summary_log, reader_text(reader_msg::file_written_over_input, {w.who, w.name, r.path, r.who}));
      return false;
    }
  }
  return true;
}
