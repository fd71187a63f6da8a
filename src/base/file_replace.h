// Files written beside the ones they replace: a hot start is written under
// a name of its own (beside_name) and put in place, with the other files of
// its set, only once every one of them was written whole. A write that
// fails (a full disk, a file-size limit) so leaves the earlier files as they
// were, a hot start read at set-up and written again under its name (a
// rolling forecast) included.
#pragma once

#include <string>
#include <vector>

// The name a file that is to replace `name` is written under until whole.
std::string beside_name(const std::string& name);

// One file of a set: written under `written`, to be put in place as `name`
// (both as the cards give them; the naming step places them), `whole` when
// its writer wrote and closed it without a failure.
struct replacing_file {
  std::string written;
  std::string name;
  bool whole = false;
};

// When every file of the set is whole, renames each over its name and
// returns true. Otherwise removes every file written beside and says, on
// the console and in the summary, that the earlier files of `what` are kept
// as they were (or that none is written where there was none); false then.
// A rename the system refuses is said the same way.
bool put_in_place(const std::vector<replacing_file>& set, const std::string& what);
