// error::response_error::ResponseError: the error a service response carries,
// a numeric code and a message of any JSON shape.
//
// Forms: {"code": n, "message": value}, keys in that order, to Python and to
// JSON alike. Read from a map (keys "code" and "message", or their positions
// 0 and 1 in buffered content; other keys skipped) or, from buffered content
// only, from the list [code, message]. `code` must be an integer 0..65535;
// `message` is any JSON value, null included. Both are required.
//
// The record owns its message; copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/json/value.hpp"
#include "lib/record/record.hpp"

namespace error::response_error {

struct ResponseError {
  uint16_t code = 0;
  json::Value message;

  static constexpr std::string_view record_name = "ResponseError";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(record::field<&ResponseError::code>("code"),
                                                record::field<&ResponseError::message>("message"));

  friend bool operator==(const ResponseError&, const ResponseError&) = default;
};

}  // namespace error::response_error
