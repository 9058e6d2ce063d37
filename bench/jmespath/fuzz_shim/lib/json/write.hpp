// Fuzz-build stand-in for lib/json/write.hpp: the same scalar writer
// declarations without lib/json/value.hpp, which clang cannot compile yet.
// The definitions come from the g++-built quorum_json library (same ABI).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace json {

void write_null(std::string& out);
void write_bool(bool b, std::string& out);
void write_i64(int64_t i, std::string& out);
void write_u64(uint64_t u, std::string& out);
void write_f64(double d, std::string& out);
void write_string(std::string_view s, std::string& out);

}  // namespace json
