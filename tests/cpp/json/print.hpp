// Prints json::Value in GoogleTest failure messages as its compact JSON.
#pragma once

#include <ostream>

#include "lib/json/value.hpp"
#include "lib/json/write.hpp"

namespace json {

inline void PrintTo(const Value& v, std::ostream* os) { *os << to_compact(v); }

}  // namespace json
