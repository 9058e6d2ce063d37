// Buffered content for the shared-record suites, built from JSON text
// (non-negative integers become u64, negative ones i64).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/json/parse.hpp"
#include "lib/record/record.hpp"

namespace shared_records_test {

inline record::Content content(std::string_view json_text) {
  auto v = json::parse(json_text);
  EXPECT_TRUE(v.ok()) << json_text;
  return v.ok() ? record::content_from_json(v.value()) : record::Content();
}

// A map with the given entries, repeated keys kept (JSON text cannot say that).
inline record::Content map_of(std::vector<std::pair<std::string, record::Content>> entries) {
  record::ContentMap m;
  for (auto& [k, v] : entries) m.emplace_back(record::Content(k), std::move(v));
  return record::Content(std::move(m));
}

// The reading error's text, or "ok".
template <class T>
std::string read_error(const record::Content& c) {
  auto r = record::from_content<T>(c);
  return r.ok() ? std::string("ok") : r.error().message;
}

}  // namespace shared_records_test
