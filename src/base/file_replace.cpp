#include "base/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/error_record.h"
#include "base/file_handle.h"

std::string beside_name(const std::string& name) { return name + ".writing"; }

namespace {

// The earlier files of the set, or the names none is written under.
std::string kept_text(const std::vector<replacing_file>& set, const std::string& what) {
  std::string there, absent;
  for (const replacing_file& f : set) {
    std::error_code ec;
    std::string& list = std::filesystem::exists(planned_file_name(f.name, true), ec) ? there : absent;
    list += (list.empty() ? "" : ", ") + f.name;
  }
  std::string text = "The " + what + " was not written whole: ";
  if (!there.empty()) text += "the earlier " + there + " kept as it was";
  if (!there.empty() && !absent.empty()) text += "; ";
  if (!absent.empty()) text += "nothing written as " + absent;
  return text + " (the files written beside are removed).\n";
}

}  // namespace

bool put_in_place(const std::vector<replacing_file>& set, const std::string& what) {
  bool whole = true;
  for (const replacing_file& f : set) whole = whole && f.whole;
  if (whole) {
    for (const replacing_file& f : set) {
      const std::string from = planned_file_name(f.written, true), to = planned_file_name(f.name, true);
      if (std::rename(from.c_str(), to.c_str()) == 0) continue;
      print_message(summary_log, "Error: could not put " + from + " in place as " + to + ": " +
                                     std::strerror(errno) + ".\n");
      whole = false;
      break;
    }
    if (whole) return true;
  }
  print_message(summary_log, kept_text(set, what));
  for (const replacing_file& f : set) {
    std::error_code ec;
    std::filesystem::remove(planned_file_name(f.written, true), ec);
  }
  if (error_record.code == 0 || is_warning_code(error_record.code)) error_record.set(own_message_code);
  return false;
}
