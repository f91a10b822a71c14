#pragma once
// One JSON type for the whole native side: records keep their keys in the order they are written.
#include <nlohmann/json.hpp>

namespace qv {
using Json = nlohmann::ordered_json;
}  // namespace qv
