// search_json: one JMESPath evaluation over JSON values, start to finish.
//
// Parses `expression` with the shared runtime, converts `data` into the
// engine's values, searches, and converts the result back (see convert.hpp).
// On failure the error is the complete display text of Error::to_string():
// "Parse error: ..." or "Runtime error: ..." with line, column and caret line.
#pragma once

#include <string>
#include <string_view>

#include "lib/base/result.hpp"
#include "lib/jmespath/value.hpp"
#include "lib/json/value.hpp"

namespace jmespath {

base::Result<json::Value, std::string> search_json(std::string_view expression,
                                                   const json::Value& data);

// As search_json, for a document already built as engine values (straight
// from a host's objects or a record, in one conversion); the result stays an
// engine value.
base::Result<Value, std::string> search_value(std::string_view expression, const Value& data);

}  // namespace jmespath
