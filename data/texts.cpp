/* The library's texts: looked up in the program's catalogue, their blanks filled here rather than
 * by printf, console lines on standard output, status lines in the system's error log.
 *
 * A translation comes from a catalogue file, which is outside data: were it used as a printf
 * format, a translated "%d" or "%n" would read or write through arguments that are not there. So
 * the only conversions are the blanks "%s", "%u" and "%d", also numbered ("%N$s": a translator may
 * reorder them); each value is made a text by its conversion in the original, both the original
 * and the translation are read into segments, and the translation is used only when it fills the
 * same values, by the same conversions, as the original.
 */
#include "data/texts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/dataAccessInternal.h"
#include "system/translations.h"
#include "system/errorLog.h"

namespace zda {

namespace {

/* More values than any text of the library has; "%N$s" with a larger N is no blank of ours. */
constexpr int maxValues = 9;

/* A stretch of literal text, or (value > 0) the blank filled with value number `value`. */
struct Segment {
  std::string literal;
  int value;
  char conversion; /* 's', 'u' or 'd' for a blank */
};

bool IsConversion(char c) { return c == 's' || c == 'u' || c == 'd'; }

/* The text cut into segments, each blank checked against the `count` values there are; nothing
   when a "%" starts anything but a blank or "%%", when a blank names a value that is not there,
   or when plain and numbered blanks are mixed (their order would be a guess). */
std::optional<std::vector<Segment>> ReadBlanks(const char * text, int count) {
  std::vector<Segment> segments;
  std::string literal;
  int next = 0;
  bool plain = false, numbered = false;
  for (const char * c = text; *c; c++) {
    if (*c != '%') {
      literal += *c;
      continue;
    }
    c++;
    if (*c == '%') {
      literal += '%';
      continue;
    }
    int value = 0;
    if (IsConversion(*c)) {
      value = ++next;
      plain = true;
    } else if (*c >= '1' && *c <= '9' && c[1] == '$' && IsConversion(c[2])) {
      value = *c - '0';
      c += 2;
      numbered = true;
    }
    if (!value || value > count || (plain && numbered)) return std::nullopt;
    if (!literal.empty()) segments.push_back({std::move(literal), 0, 0});
    literal.clear();
    segments.push_back({std::string(), value, *c});
  }
  if (!literal.empty()) segments.push_back({std::move(literal), 0, 0});
  return segments;
}

/* The values the segments fill with their conversions, each as often as it is filled, in value
   order. */
std::vector<std::pair<int, char>> ValuesFilled(const std::vector<Segment> & segments) {
  std::vector<std::pair<int, char>> values;
  for (const Segment & segment : segments)
    if (segment.value) values.push_back({segment.value, segment.conversion});
  std::sort(values.begin(), values.end());
  return values;
}

/* The conversion of each value the original's blanks fill, value 1 first, up to the highest. */
std::vector<char> ValuesNeeded(const char * original) {
  std::optional<std::vector<Segment>> segments = ReadBlanks(original, maxValues);
  std::vector<char> conversions;
  if (!segments) return conversions;
  for (const auto & [value, conversion] : ValuesFilled(*segments)) {
    if ((int)conversions.size() < value) conversions.resize((size_t)value, 's');
    conversions[(size_t)value - 1] = conversion;
  }
  return conversions;
}

}  // namespace

const char * DataText(const char * text) {
  Module * library = LibraryModule();
  return zovra::GetTranslatedString(library ? library->module.application : nullptr, text, nullptr);
}

std::string FillDataText(const char * original, const char * translation, const char * const * values, int count) {
  std::optional<std::vector<Segment>> segments = ReadBlanks(original, count);
  /* An original that is no text of blanks is shown as it is, unfilled. */
  if (!segments) return original;
  if (translation && translation != original) {
    std::optional<std::vector<Segment>> translated = ReadBlanks(translation, count);
    if (translated && ValuesFilled(*translated) == ValuesFilled(*segments)) segments = std::move(translated);
  }
  std::string text;
  for (const Segment & segment : *segments) {
    if (!segment.value)
      text += segment.literal;
    else
      text += values[segment.value - 1] ? values[segment.value - 1] : "(null)";
  }
  return text;
}

/* The translated text filled from the arguments the original's blanks name, each taken as its
   conversion in the original says (the compiler checked the arguments against it). */
static std::string FilledFromArguments(const char * text, va_list args) {
  const std::vector<char> conversions = ValuesNeeded(text);
  std::string numbers[maxValues];
  const char * values[maxValues];
  for (size_t i = 0; i < conversions.size(); i++) {
    if (conversions[i] == 'u') {
      numbers[i] = std::to_string(va_arg(args, unsigned));
      values[i] = numbers[i].c_str();
    } else if (conversions[i] == 'd') {
      numbers[i] = std::to_string(va_arg(args, int));
      values[i] = numbers[i].c_str();
    } else {
      values[i] = va_arg(args, const char *);
    }
  }
  return FillDataText(text, DataText(text), values, (int)conversions.size());
}

std::string DataTextf(const char * text, ...) {
  va_list args;
  va_start(args, text);
  std::string filled = FilledFromArguments(text, args);
  va_end(args);
  return filled;
}

void PrintDataText(const char * text, ...) {
  va_list args;
  va_start(args, text);
  const std::string line = FilledFromArguments(text, args);
  va_end(args);
  fputs(line.c_str(), stdout);
  fflush(stdout);
}

void LogDataText(const char * text) { zovra::sys::Log(DataText(text)); }

void LogDataTextf(const char * text, ...) {
  va_list args;
  va_start(args, text);
  const std::string line = FilledFromArguments(text, args);
  va_end(args);
  zovra::sys::Log(line.c_str());
}

}  // namespace zda
