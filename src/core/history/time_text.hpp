#pragma once
// Times as people write them on the command line and read them in messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::history {

// The local time `seconds` after the Unix epoch, written with strftime's `format`: every text
// of a local time the history writes (messages, the export's times, file names) comes from here.
std::string format_local_time(int64_t seconds, const char* format);

// "2026-12-15 14:03:12" in the local time zone, from milliseconds since the Unix epoch.
std::string local_time_text(int64_t ms);

// Milliseconds since the Unix epoch from what --from and --to accept:
//   epoch seconds              "1765807392" (digits only; a fraction is allowed: "1765807392.5")
//   ISO 8601, local time       "2026-12-15T14:03", "2026-12-15T14:03:12", "2026-12-15 14:03:12",
//                              "2026-12-15" (midnight)
//   ISO 8601 with a zone       the same followed by "Z" or "+01:00" / "-0500"
// Nothing for anything else.
std::optional<int64_t> parse_time_argument(std::string_view text);

}  // namespace qv::history
