// Files written beside the ones they replace: a hot start is written under
// a name of its own (beside_name) and put in place, with the other files of
// its set, only once every one of them was written whole. A write that
// fails (a full disk, a file-size limit, a folder that cannot be written)
// so leaves the earlier files as they were, a hot start read at set-up and
// written again under its name (a rolling forecast) included; a name that
// cannot take its file (a folder of that name) puts back the files of the
// set already in place.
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

// When every file of the set is whole and `go_on`, puts each in place as
// its name and returns true. An earlier file under a name waits under the
// written name (the two trade names) until the whole set is in place, and
// is removed then. Where a name does not take its file (a folder there, a
// rename the system refuses), every file already put in place goes back:
// the earlier file under its name again, none where there was none.
// Otherwise (or then) removes what was written beside and returns false
// with `kept` saying, in a sentence, that the earlier files of `what` are
// kept as they were (or that none is written where there was none); a
// refused rename is said on the console and in the summary.
bool put_in_place(const std::vector<replacing_file>& set, const std::string& what, bool go_on, std::string& kept);
