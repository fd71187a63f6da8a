#include "base/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/error_record.h"
#include "base/file_handle.h"

std::string beside_name(const std::string& name) { return name + ".writing"; }

namespace {

namespace fs = std::filesystem;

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
    (fs::exists(planned_file_name(f.name, true), ec) ? there : absent).push_back(f.name);
  }
  std::string text = "The " + what + " was not written whole: ";
  if (!there.empty())
    text += "the earlier " + listed(there) + (there.size() > 1 ? " are kept as they were" : " is kept as it was");
  if (!there.empty() && !absent.empty()) text += "; ";
  if (!absent.empty()) text += "nothing is written as " + listed(absent);
  return text + " (what was written beside is removed).";
}

// How a file of the set went in place: under a name that was free, trading
// names with the earlier file (which then waits under the written name), or
// over the earlier file kept in memory (where the file system cannot trade).
struct placing {
  std::string from, to;
  enum { fresh, traded, copied } how = fresh;
  std::string earlier;
};

std::optional<std::string> text_of(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The system's rename that can trade two names: the names are given whole
// (absolute), so that no folder handle is needed.
int rename_as(const std::string& from, const std::string& to, unsigned int how) {
  std::error_code ec;
  const fs::path a = fs::absolute(from, ec), b = fs::absolute(to, ec);
  return ::renameat2(-1, a.c_str(), -1, b.c_str(), how);
}

// Puts `p.from` in place as `p.to`; an empty text, or why not.
std::string place(placing& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p.to, ec);
  if (!fs::exists(st)) {
    if (rename_as(p.from, p.to, RENAME_NOREPLACE) == 0 ||
        ((errno == EINVAL || errno == ENOSYS) && std::rename(p.from.c_str(), p.to.c_str()) == 0)) {
      p.how = placing::fresh;
      return {};
    }
    return std::strerror(errno);
  }
  if (!fs::is_regular_file(st) && !fs::is_symlink(st)) return "a folder or other non-file stands under that name";
  if (rename_as(p.from, p.to, RENAME_EXCHANGE) == 0) {
    p.how = placing::traded;
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return std::strerror(errno);
  const std::optional<std::string> earlier = text_of(p.to);
  if (!earlier) return "the earlier file could not be read to be kept";
  if (std::rename(p.from.c_str(), p.to.c_str()) != 0) return std::strerror(errno);
  p.how = placing::copied;
  p.earlier = *earlier;
  return {};
}

// Puts back what `place` did.
void undo(const placing& p) {
  if (p.how == placing::traded) {
    rename_as(p.from, p.to, RENAME_EXCHANGE);
  } else if (p.how == placing::fresh) {
    std::rename(p.to.c_str(), p.from.c_str());
  } else {
    std::ofstream out(p.to, std::ios::binary | std::ios::trunc);
    out.write(p.earlier.data(), static_cast<std::streamsize>(p.earlier.size()));
  }
}

}  // namespace

bool put_in_place(const std::vector<replacing_file>& set, const std::string& what, bool go_on, std::string& kept) {
  bool whole = go_on;
  for (const replacing_file& f : set) whole = whole && f.whole;
  std::vector<placing> done;
  if (whole) {
    for (const replacing_file& f : set) {
      placing p{planned_file_name(f.written, true), planned_file_name(f.name, true), placing::fresh, {}};
      const std::string why = place(p);
      if (why.empty()) {
        done.push_back(std::move(p));
        continue;
      }
      print_message(summary_log, "Error: could not put " + p.from + " in place as " + p.to + ": " + why + ".\n");
      whole = false;
      break;
    }
  }
  // The earlier files waited under the written names: removed once the
  // whole set is in place, traded back otherwise.
  if (whole) {
    for (const placing& p : done) {
      std::error_code ec;
      if (p.how == placing::traded) fs::remove(p.from, ec);
    }
    kept.clear();
    return true;
  }
  for (auto p = done.rbegin(); p != done.rend(); ++p) undo(*p);
  // Only a file this run wrote goes, never a folder standing in its way.
  for (const replacing_file& f : set) {
    const std::string written = planned_file_name(f.written, true);
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(written, ec))) fs::remove(written, ec);
  }
  kept = kept_text(set, what);
  return false;
}
