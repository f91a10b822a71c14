#pragma once
// Reading a settings command's `configs` argument into a section record, with the usual
// JSON-decoder descriptions of what is wrong.
#include "settings/config.hpp"
#include "system/json.hpp"

namespace qv {

// Decodes an object holding every field of the record (other keys are ignored) or an array of
// the record's values in field order. Gives nothing on success, else the problem, for example
// "missing field `language`" or "invalid type: string \"2000\", expected u32".
template <class Record>
Failure decode_record(const Json& arg, Record& out);

}  // namespace qv
