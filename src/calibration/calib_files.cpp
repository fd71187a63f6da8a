#include "calibration/calib_files.h"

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
  std::vector<calibration_files::output> written = files.written;
  written.push_back({"cost log", process_file_name(fixed_file::cost_log, run_record.msg_process)});
  written.push_back({"observation log", process_file_name(fixed_file::obs_log, run_record.msg_process)});
  for (const calibration_files::output& out : written)
    list.push_back(
        {.who = std::string("the ") + files.mode + " calibration's " + out.what, .name = out.name, .written = true,
         .path = out.path});
  return list;
}

void report_refused_calibration(const char* what, int booked) {
  output_printf("\nThe %s stopped: the set-up of its trial %d refused the files above; no further trial runs and no "
                "best file is written.\n",
                what, booked + 1);
}
