#pragma once
// One JSON type for the whole native side: records keep their keys in the order they are written.
#include <nlohmann/json.hpp>
#include <optional>

namespace qv {
using Json = nlohmann::ordered_json;

// The value, or null when there is none: how every record writes an absent field.
template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}
}  // namespace qv
