// Conversions between jmespath::Value and json::Value.
//
// Into the engine: integers keep their kind (u64 or i64), floats stay f64,
// object members are sorted by key (a repeated key keeps its last value).
// Out of the engine: non-negative integers become u64, negative ones i64,
// finite floats f64 (3.0 stays a float), non-finite floats null; objects keep
// the engine's sorted key order.
#pragma once

#include "lib/base/result.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/value.hpp"
#include "lib/json/value.hpp"

namespace jmespath {

// Fails (a runtime error at offset 0, code kLimit) when `v` nests deeper
// than kMaxValueDepth, or than the thread's stack lets it be walked
// (base::NativeStack).
base::Result<Value, Error> from_json(const json::Value& v);

// Fails as from_json where the thread's stack runs short.
base::Result<json::Value, Error> to_json(const Value& v);

}  // namespace jmespath
