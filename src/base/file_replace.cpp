#include "base/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/error_record.h"
#include "base/file_handle.h"

std::string beside_name(const std::string& name) { return name + ".writing"; }

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return text;
}

// What stays of the set: the earlier files, and the names none is written under.
std::string kept_text(const std::vector<replacing_file>& set, const std::string& what) {
  std::vector<std::string> there, absent;
  for (const replacing_file& f : set) {
    std::error_code ec;
    (std::filesystem::exists(planned_file_name(f.name, true), ec) ? there : absent).push_back(f.name);
  }
  std::string text = "The " + what + " was not written whole: ";
  if (!there.empty())
    text += "the earlier " + listed(there) + (there.size() > 1 ? " are kept as they were" : " is kept as it was");
  if (!there.empty() && !absent.empty()) text += "; ";
  if (!absent.empty()) text += "nothing is written as " + listed(absent);
  return text + " (what was written beside is removed).\n";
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
