// The compact JSON writer: the exact bytes the system writes for every value.
//
// No blanks between tokens; keys in the value's own order; strings escape only
// '"', '\\' and bytes below 0x20 (\b \t \n \f \r, else \u00xx in lower-case hex),
// every other byte is copied unchanged (raw UTF-8, 0x7F and '/' included).
// Floats use the shortest round-trip digits: plain notation with at least one
// fraction digit when the decimal exponent E of the first digit is in
// [-5, 15], otherwise d[.ddd]e(+|-)E; zero is 0.0, negative zero -0.0, and a
// non-finite float is null.
//
// Writers append to the caller's buffer so that one buffer can be reused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/json/value.hpp"

namespace json {

void write_null(std::string& out);
void write_bool(bool b, std::string& out);
void write_i64(int64_t i, std::string& out);
void write_u64(uint64_t u, std::string& out);
void write_f64(double d, std::string& out);
// The string with its quotes and escapes.
void write_string(std::string_view s, std::string& out);
void write_compact(const Value& v, std::string& out);

// Convenience for tests and small callers.
std::string to_compact(const Value& v);

}  // namespace json
