// Reading records from JSON text, for the {input, expected} tables of the
// C++ suites: the text is parsed, buffered and read with the strict rules
// of buffered content.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lib/json/parse.hpp"
#include "lib/record/record.hpp"

namespace record_tables {

struct Case {
  std::string_view input;
  std::string_view expected;
};

inline record::Content content(std::string_view json_text) {
  auto v = json::parse(json_text);
  EXPECT_TRUE(v.ok()) << json_text;
  if (!v.ok()) return record::Content();
  return record::content_from_json(v.value());
}

// The value read from `json_text` and written back as compact JSON, or
// "error: " and the reading failure's text.
template <class T>
std::string round_trip(std::string_view json_text) {
  auto r = record::from_content<T>(content(json_text));
  if (!r.ok()) return "error: " + r.error().message;
  return record::to_json(r.value());
}

// The value read from `json_text`; a reading failure fails the test.
template <class T>
T read(std::string_view json_text) {
  auto r = record::from_content<T>(content(json_text));
  EXPECT_TRUE(r.ok()) << json_text << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(r).value() : T{};
}

}  // namespace record_tables
