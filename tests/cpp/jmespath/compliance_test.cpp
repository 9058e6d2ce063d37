// Runs every case of the JMESPath compliance suite as it stands: results must
// be equal as JSON values (numbers by value, object member order ignored),
// errors must be of the named class (syntax errors at parse time).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/jmespath/convert.hpp"
#include "lib/jmespath/expression.hpp"
#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"
#include "tests/cpp/test_data.hpp"

namespace jmespath {
namespace {

// The compliance files sit in a directory under the test data root that the build provides through
// QUORUM_TEST_DATA_DIR.
const char* const kSuiteDir = QUORUM_TEST_DATA_DIR "/jmespath";

// Numbers are compared by value across kinds: if either side is a float, both are compared as
// doubles, so 1 and 1.0 are equal. Two integers of the same kind are compared exactly.
bool json_equal(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_f64() || b.is_f64()) return a.number_as_f64() == b.number_as_f64();
    if (a.is_i64() && b.is_i64()) return a.as_i64() == b.as_i64();
    if (a.is_u64() && b.is_u64()) return a.as_u64() == b.as_u64();
    return false;  // one negative, one non-negative
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case json::Kind::kArray: {
      if (a.as_array().size() != b.as_array().size()) return false;
      for (size_t i = 0; i < a.as_array().size(); ++i) {
        if (!json_equal(a.as_array()[i], b.as_array()[i])) return false;
      }
      return true;
    }
    // Member order is ignored: with equal sizes, each key of `a` must be found in `b` and its
    // values must be equal.
    case json::Kind::kObject: {
      if (a.as_object().size() != b.as_object().size()) return false;
      for (const json::Member& m : a.as_object()) {
        const json::Value* other = b.as_object().find(m.first);
        if (!other || !json_equal(m.second, *other)) return false;
      }
      return true;
    }
    default:
      // Null, booleans and strings have no kind mixing, so the value's own equality decides.
      return a == b;
  }
}

// Maps the suite's error names onto the engine's error kind and code. "syntax" must fail at parse
// time, and the other names must be runtime errors with the matching code. An unrecognised name
// matches nothing, so that case fails.
bool error_matches(const Error& e, const std::string& kind) {
  if (kind == "syntax") return e.kind == ErrorKind::kParse;
  if (e.kind != ErrorKind::kRuntime) return false;
  if (kind == "invalid-type") return e.code == ErrorCode::kInvalidType;
  if (kind == "invalid-arity") return e.code == ErrorCode::kInvalidArity;
  if (kind == "unknown-function") return e.code == ErrorCode::kUnknownFunction;
  if (kind == "invalid-value") return e.code == ErrorCode::kInvalidValue;
  return false;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ComplianceTest, EveryCaseOfEveryFile) {
  QUORUM_NEEDS_TEST_DATA(kSuiteDir);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kSuiteDir)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified, so the files are sorted to make the run and its failure output
  // the same each time.
  std::sort(files.begin(), files.end());
  // Pins the file count, so a lost or extra file fails the test.
  ASSERT_EQ(files.size(), 16u);
  size_t cases = 0;
  for (const auto& file : files) {
    auto doc = json::parse(read_file(file));
    ASSERT_TRUE(doc.ok()) << file;
    // Each file is an array of suites, and each suite has one "given" document shared by all of
    // its "cases".
    for (const json::Value& suite : doc->as_array()) {
      // The document is converted to an engine value once per suite and reused for every case in
      // it.
      auto given = from_json(*suite.as_object().find("given"));
      ASSERT_TRUE(given.ok());
      for (const json::Value& c : suite.as_object().find("cases")->as_array()) {
        const json::Object& tc = c.as_object();
        const std::string& text = tc.find("expression")->as_string();
        SCOPED_TRACE(file.filename().string() + ": " + text);
        ++cases;
        auto expr = Expression::parse(text);
        // An error case passes whether it fails at parse or at search, as long as the class
        // matches. A search that succeeds instead stops the test and prints the result it got.
        if (const json::Value* err = tc.find("error")) {
          if (!expr.ok()) {
            EXPECT_TRUE(error_matches(expr.error(), err->as_string())) << expr.error().to_string();
            continue;
          }
          auto r = expr->search(*given);
          ASSERT_FALSE(r.ok()) << "expected error " << err->as_string() << ", got "
                               << json::to_compact(*to_json(*r));
          EXPECT_TRUE(error_matches(r.error(), err->as_string())) << r.error().to_string();
          continue;
        }
        ASSERT_TRUE(expr.ok()) << expr.error().to_string();
        const json::Value* expected = tc.find("result");
        if (!expected) continue;  // a parse-only benchmark case
        auto r = expr->search(*given);
        ASSERT_TRUE(r.ok()) << r.error().to_string();
        json::Value got = *to_json(*r);
        EXPECT_TRUE(json_equal(got, *expected))
            << "got " << json::to_compact(got) << ", expected " << json::to_compact(*expected);
      }
    }
  }
  // Pins the total case count across all files, so a case skipped by a changed loop is noticed.
  EXPECT_EQ(cases, 908u);
}

}  // namespace
}  // namespace jmespath
