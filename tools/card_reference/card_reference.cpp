/*
 * Turns the card table into Markdown tables, one per owner, and places them between two marker
 * lines of a README's text. For each owner in a fixed order the whole card table is scanned and
 * the matching rows formatted. Extracting and replacing the section share one marker search, so
 * both act on the same span. Everything works on strings; file access is left to the caller.
 */
#include "card_reference.h"

#include <array>

#include "input/card_catalogue.h"
#include "run/not_built.h"

namespace {

// The groups in the order the reference gives them.
constexpr std::array<card_owner, 11> owners = {
    card_owner::run,       card_owner::input,  card_owner::surface,   card_owner::channel,
    card_owner::subsurface, card_owner::weather, card_owner::output,  card_owner::transport,
    card_owner::sewer,     card_owner::calibration, card_owner::nobody};

std::string heading(card_owner owner) {
  if (owner == card_owner::nobody) return "### Kept or ignored (read by no process)";
  return "### Read by `" + std::string(owner_name(owner)) + "`";
}

std::string row_line(const card_row& row) {
  std::string what(row.description);
  if (row.repeats && row.kind != card_kind::none) what += " (may be given on several lines)";
  if (find_not_built(row.keyword) != nullptr) what += " (not available in this build)";
  const std::string allowed = range_text(row.range);
  return "| `" + upper_keyword(row.keyword) + "` | " + std::string(row.unit) + " | " +
         (allowed.empty() ? "-" : allowed) + " | " + what + " |\n";
}

}  // namespace

std::string card_reference_markdown() {
  std::string text =
      "\nEvery card of the project file, grouped by the process that reads its value. Unit \"-\" is a flag, a "
      "count, a name or a number without unit; \"Allowed\" is the range a check refuses a value outside of (with a "
      "message naming the card, the value and the range), \"-\" where no check limits it.\n";
  // A card is listed only if its owner stands in `owners`, so a new owner must be added there too.
  for (card_owner owner : owners) {
    std::string rows;
    for (const card_row& row : card_table())
      if (row.owner == owner) rows += row_line(row);
    // An owner without cards gets no heading.
    if (rows.empty()) continue;
    text += '\n';
    text += heading(owner);
    text += "\n\n| Card | Unit | Allowed | What it gives |\n|---|---|---|---|\n";
    text += rows;
  }
  return text + "\n";
}

namespace {

struct marker_span {
  std::size_t inside_begin;
  std::size_t inside_end;
};

std::optional<marker_span> find_markers(const std::string& readme) {
  const std::size_t begin = readme.find(card_reference_begin);
  if (begin == std::string::npos) return std::nullopt;
  const std::size_t inside = begin + card_reference_begin.size();
  // Searching from behind the begin marker means an end marker standing before it is not accepted.
  const std::size_t end = readme.find(card_reference_end, inside);
  if (end == std::string::npos) return std::nullopt;
  return marker_span{inside, end};
}

}  // namespace

std::optional<std::string> readme_card_reference(const std::string& readme) {
  const auto span = find_markers(readme);
  if (!span) return std::nullopt;
  return readme.substr(span->inside_begin, span->inside_end - span->inside_begin);
}

std::optional<std::string> readme_with_card_reference(const std::string& readme) {
  const auto span = find_markers(readme);
  if (!span) return std::nullopt;
  // Both markers are kept, so the result can be processed again; the reference begins and ends
  // with a newline, which keeps them on their own lines.
  return readme.substr(0, span->inside_begin) + card_reference_markdown() + readme.substr(span->inside_end);
}
