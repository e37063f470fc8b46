#include "ui/long_lines.h"

#include "util/utf8.h"

namespace twinnow {

namespace {

// The length of the longest head of `text` that fits in `width`, at least one character, and
// never half of a surrogate pair where a whole character can be had.
std::size_t fittingLength(std::u16string_view text, int width, const MeasureText& measure) {
  std::size_t low = 1;
  std::size_t high = text.size();
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (measure(text.substr(0, middle)) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  if (partsSurrogatePair(text, low)) low = low > 1 ? low - 1 : low + 1;
  return low;
}

// Appends one line of `text` (no line end in it), broken where it is too wide.
void wrapLine(std::u16string_view line, std::u16string_view lineBreak, int width,
              const MeasureText& measure, std::u16string& out) {
  std::u16string current;
  std::size_t start = 0;
  bool first = true;
  const auto emit = [&](std::u16string_view piece) {
    if (!first) out.append(lineBreak);
    out.append(piece);
    first = false;
  };
  while (start < line.size()) {
    // The next piece runs up to and including a separator or a blank, or to the end.
    std::size_t end = line.find_first_of(u"/\\ ", start);
    end = end == std::u16string_view::npos ? line.size() : end + 1;
    std::u16string_view piece = line.substr(start, end - start);
    start = end;
    if (measure(current + std::u16string(piece)) <= width) {
      current.append(piece);
      continue;
    }
    if (!current.empty()) emit(current);
    // A name wider than a whole line is cut where the width runs out.
    while (piece.size() > 1 && measure(piece) > width) {
      const std::size_t fits = fittingLength(piece, width, measure);
      emit(piece.substr(0, fits));
      piece.remove_prefix(fits);
    }
    current.assign(piece);
  }
  if (!current.empty() || first) emit(current);
}

}  // namespace

std::u16string wrapLongLines(std::u16string_view text, std::u16string_view lineBreak, int width,
                             const MeasureText& measure) {
  std::u16string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    wrapLine(text.substr(start, end == std::u16string_view::npos ? text.npos : end - start),
             lineBreak, width, measure, out);
    if (end == std::u16string_view::npos) break;
    const std::size_t next = text.substr(end, 2) == u"\r\n" ? end + 2 : end + 1;
    out.append(text.substr(end, next - end));
    start = next;
  }
  return out;
}

}  // namespace twinnow
