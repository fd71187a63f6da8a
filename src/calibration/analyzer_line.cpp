/*
 * Takes one analyzer line apart from left to right, each step removing the tokens it uses. The
 * kind comes off the caller's line first; the rest is parsed from a private copy. The when letters
 * and output letters become bit masks, and these masks decide whether an interval and a file name
 * are expected further on.
 */
#include "calibration/analyzer_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "calibration/analyzer_ops.h"
#include "input/text_reader.h"

namespace {

}  // namespace

int parse_analyzer_kind(std::string& line, std::string& token) {
  token.clear();
  if (next_token(line, token) == 0) return kind_unknown;
  const std::string_view t = token;
  static constexpr struct {
    std::string_view word;
    int code;
  } kinds[] = {{"2DG", kind_2dg},       {"1DS", kind_1ds},       {"2DS", kind_2ds},
               {"VOK_OV", kind_vok_ov}, {"VOK_ST", kind_vok_st}, {"VOK_SL", kind_vok_sl}};
  for (const auto& k : kinds)
    if (t.starts_with(k.word)) return k.code;
  return kind_unknown;
}

// Case matters, since E and e, and S and s, are different events. "tEc" gives 1 + 2 + 32 = 35.
int parse_when_letters(std::string_view letters) {
  int bits = 0;
  for (char c : letters) switch (c) {
      case 't': bits |= analyzer_step; break;
      case 'E': bits |= analyzer_event_start; break;
      case 'e': bits |= analyzer_event_end; break;
      case 'S': bits |= analyzer_setup_done; break;
      case 's': bits |= analyzer_normal_end; break;
      case 'c': bits |= analyzer_error_end; break;
      default: break;
    }
  return bits;
}

// For t and v the later letter wins: "tvd" gives 2 + 32 = 34, "vtd" gives 1 + 32 = 33.
int parse_output_letters(std::string_view letters) {
  int bits = 0;
  for (char c : letters) switch (c) {
      case 't': bits = (bits | out_list_passed) & ~out_per_link; break;
      case 'v': bits = (bits | out_per_link) & ~out_list_passed; break;
      case 's': bits |= out_console; break;
      case 'f': bits |= out_file; break;
      case 'c': bits |= out_count; break;
      case 'd': bits |= out_values; break;
      default: break;
    }
  return bits;
}

// On failure the fields read so far stay in `f`, so use it only after true. "Q E > 0.5 fc out.txt"
// gives when 2, op_gt, threshold 0.5, output 24 and the file name.
bool parse_analyzer_fields(std::string rest, analyzer_fields& f, std::string& why) {
  std::string token;
  auto take = [&](const char* what) {
    if (next_token(rest, token) == 1 && !token.empty()) return true;
    why = std::string("the line ends before its ") + what;
    return false;
  };
  if (!take("array")) return false;
  f.array_token = token;
  if (!take("when letters")) return false;
  f.when = parse_when_letters(token);
  if (!take("operator")) return false;
  f.op_word = token;
  f.op_code = parse_operator(token);
  if (f.op_code == op_none) {
    why = "unknown operator \"" + token + "\" (one of < > == <= >= + - * \\)";
    return false;
  }
  if (!take("threshold")) return false;
  if (!real_of(token, f.threshold)) {
    why = "the threshold \"" + token + "\" is not a number";
    return false;
  }
  if (!take("output letters")) return false;
  f.output = parse_output_letters(token);
  f.interval_seconds = 0;
  // Without the when letter t no interval token is consumed, so the token after the output letters
  // is already the file name.
  if (f.when & analyzer_step) {
    if (!take("interval (seconds)")) return false;
    if (!whole_of(token, f.interval_seconds) || f.interval_seconds < 0) {
      why = "the interval \"" + token + "\" is not a whole number of seconds at least 0";
      return false;
    }
  }
  f.file_name.clear();
  if (f.output & out_file) {
    if (!take("output file name")) return false;
    f.file_name = token;
  }
  return true;
}
