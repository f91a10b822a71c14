/*
 * Turns epoch times into local-time text, and parses time arguments into epoch milliseconds. An
 * argument is either epoch seconds or a year-month-day date with an optional time and zone.
 * parse_time_argument checks each field by hand with digits and days_in_month, then hands the
 * fields to timegm for an explicit zone or to mktime for local time.
 */
#include "history/time_text.hpp"

#include <cmath>
#include <ctime>

#include "system/text.hpp"

namespace qv::history {

std::string format_local_time(int64_t seconds, const char* format) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  char text[64];
  // Nothing (an empty text) only for a format longer than any the history uses.
  const size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

std::string local_time_text(int64_t ms) {
  // Dividing by 1000 drops the milliseconds.
  return format_local_time(ms / 1000, "%Y-%m-%d %H:%M:%S");
}

namespace {

// Reads exactly `count` ASCII digits at `at`. It gives nothing when the text is too short or any
// character is not a digit; for example, ("12a4", 0, 2) gives 12.
std::optional<int> digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Applies the Gregorian leap-year rule. month must be 1 to 12; the caller's condition checks that
// before it calls this.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<int64_t> parse_time_argument(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  // Text with no '-', shorter than ten characters, or without '-' at index 4 is read as epoch
  // seconds. For example, "1700000000.25" gives 1700000000250 ms; negatives, non-finite values and
  // values above 1e13 are refused.
  if (text.find('-') == std::string_view::npos || text.size() < 10 || text[4] != '-') {
    // Epoch seconds.
    auto seconds = to_double(text);
    if (!seconds || *seconds < 0 || !std::isfinite(*seconds) || *seconds > 1e13) {
      return std::nullopt;
    }
    return static_cast<int64_t>(std::llround(*seconds * 1000));
  }
  auto year = digits(text, 0, 4);
  auto month = digits(text, 5, 2);
  auto day = digits(text, 8, 2);
  // mktime would carry an impossible day into the next month (31 February as 3 March).
  if (!year || !month || !day || text[7] != '-' || *month < 1 || *month > 12 || *day < 1 ||
      *day > days_in_month(*year, *month)) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  size_t at = 10;
  // The time is optional: 'T' or a space, then HH:MM, then optionally :SS with a second of up to
  // 60.
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
    auto hour = digits(text, at + 1, 2);
    auto minute = digits(text, at + 4, 2);
    if (!hour || !minute || text[at + 3] != ':' || *hour > 23 || *minute > 59) return std::nullopt;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    at += 6;
    if (at < text.size() && text[at] == ':') {
      auto second = digits(text, at + 1, 2);
      if (!second || *second > 60) return std::nullopt;
      tm.tm_sec = *second;
      at += 3;
    }
  }
  std::optional<int64_t> offset_seconds;  // east of UTC; nothing: local time
  // Accepts "Z", ±HH:MM or ±HHMM. For example, "+05:30" is 19800 seconds east, subtracted from
  // timegm's UTC reading of the fields. Anything else after the time is refused.
  if (at < text.size()) {
    std::string_view zone = text.substr(at);
    if (zone == "Z") {
      offset_seconds = 0;
    } else if ((zone[0] == '+' || zone[0] == '-') && (zone.size() == 6 || zone.size() == 5)) {
      auto hours = digits(zone, 1, 2);
      auto minutes = zone.size() == 6 ? digits(zone, 4, 2) : digits(zone, 3, 2);
      if (!hours || !minutes || (zone.size() == 6 && zone[3] != ':') || *hours > 23 ||
          *minutes > 59) {
        return std::nullopt;
      }
      offset_seconds = (*hours * 3600 + *minutes * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
      return std::nullopt;
    }
  }
  std::time_t seconds;
  if (offset_seconds) {
    seconds = timegm(&tm) - *offset_seconds;
  } else {
    tm.tm_isdst = -1;  // the zone's rules decide
    seconds = std::mktime(&tm);
  }
  // A result of -1 from timegm or mktime is treated as a failure.
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(seconds) * 1000;
}

}  // namespace qv::history
