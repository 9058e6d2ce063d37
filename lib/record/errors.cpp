#include "lib/record/errors.hpp"

#include "lib/json/write.hpp"

namespace record::text {

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string duplicate_field(std::string_view name) {
  return "duplicate field `" + std::string(name) + "`";
}

std::string unknown_variant(std::string_view got, std::span<const std::string_view> names) {
  std::string out = "unknown variant `" + std::string(got) + "`, expected ";
  if (names.empty()) return out + "nothing";
  if (names.size() == 1) return out + "`" + std::string(names[0]) + "`";
  out += "one of ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += "`";
    out += names[i];
    out += "`";
  }
  return out;
}

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return "invalid type: " + std::string(unexpected) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  return "invalid value: " + std::string(unexpected) + ", expected " + std::string(expected);
}

std::string invalid_length(size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string no_untagged_match(std::string_view type_name) {
  return "data did not match any variant of untagged enum " + std::string(type_name);
}

std::string unexpected_i64(int64_t v) { return "integer `" + std::to_string(v) + "`"; }
std::string unexpected_u64(uint64_t v) { return "integer `" + std::to_string(v) + "`"; }

namespace {
std::string digits128(unsigned __int128 v) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return out;
}
}  // namespace

std::string unexpected_i128(__int128 v) {
  // The magnitude as unsigned, so that the most negative value negates cleanly.
  const auto bits = static_cast<unsigned __int128>(v);
  const unsigned __int128 magnitude = v < 0 ? ~bits + 1 : bits;
  return "integer `" + std::string(v < 0 ? "-" : "") + digits128(magnitude) + "` as i128";
}
std::string unexpected_u128(unsigned __int128 v) {
  return "integer `" + digits128(v) + "` as u128";
}
std::string unexpected_f64(double v) {
  std::string digits;
  json::write_f64(v, digits);
  if (digits == "null") digits = v != v ? "NaN" : (v < 0 ? "-inf" : "inf");
  return "floating point `" + digits + "`";
}
std::string unexpected_str(std::string_view s) {
  std::string out = "string ";
  json::write_string(s, out);
  return out;
}
std::string unexpected_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string struct_with_elements(std::string_view expecting, size_t n) {
  return std::string(expecting) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}

std::string elements_in_sequence(size_t n) {
  return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

}  // namespace record::text
