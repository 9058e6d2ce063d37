#include "lib/json/parse.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "lib/json/reader.hpp"

namespace json {
namespace {

// Objects up to this size find duplicate keys by comparing every pair; larger
// ones sort, so that a hostile object with many keys stays O(n log n).
constexpr size_t kPairwiseDedupLimit = 16;

// Keeps the last value of each repeated key at the position of its first
// occurrence, preserving the order of first occurrences.
void dedup_members(std::vector<Member>& members) {
  const size_t n = members.size();
  std::vector<bool> dropped(n, false);
  bool any = false;
  if (n <= kPairwiseDedupLimit) {
    for (size_t i = 1; i < n; ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (!dropped[j] && members[j].first == members[i].first) {
          members[j].second = std::move(members[i].second);
          dropped[i] = true;
          any = true;
          break;
        }
      }
    }
  } else {
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].first < members[b].first; });
    for (size_t run = 0; run < n;) {
      size_t next = run + 1;
      while (next < n && members[order[next]].first == members[order[run]].first) ++next;
      if (next - run > 1) {
        // Stable sort keeps each run in text order: the first index keeps the
        // slot, the last one supplies the value.
        members[order[run]].second = std::move(members[order[next - 1]].second);
        for (size_t k = run + 1; k < next; ++k) dropped[order[k]] = true;
        any = true;
      }
      run = next;
    }
  }
  if (!any) return;
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    if (out != i) members[out] = std::move(members[i]);
    ++out;
  }
  members.resize(out);
}

class ValueBuilder {
 public:
  using Node = Value;
  using Items = Array;
  using Members = std::vector<Member>;

  explicit ValueBuilder(ParseOptions options) : options_(options) {}

  bool enter_value() { return true; }
  bool take_text(size_t) { return true; }
  void null(Value& out) { out = Value(); }
  void boolean(Value& out, bool b) { out = Value(b); }
  void number(Value& out, const Number& n) {
    switch (n.kind) {
      case Number::Kind::kU64:
        out = Value(n.u);
        break;
      case Number::Kind::kI64:
        out = Value(n.i);
        break;
      case Number::Kind::kF64:
        out = Value(n.f);
        break;
    }
  }
  void string(Value& out, std::string&& s) { out = Value(std::move(s)); }
  static std::string& key(Member& m) { return m.first; }
  static Value& value(Member& m) { return m.second; }
  void array(Value& out, Array&& items) { out = Value(std::move(items)); }
  void object(Value& out, Members&& members) {
    if (!options_.keep_repeated_keys) dedup_members(members);
    Object obj;
    obj.reserve(members.size());
    for (Member& m : members) obj.push_back(std::move(m.first), std::move(m.second));
    out = Value(std::move(obj));
  }

 private:
  ParseOptions options_;
};

}  // namespace

base::Result<Value, ParseError> parse(std::string_view text, ParseOptions options) {
  ValueBuilder builder(options);
  Reader<ValueBuilder> reader(text, builder, kMaxDepth);
  Value v;
  if (!reader.read(v)) {
    const ReadFailure& f = reader.failure();
    return base::err(ParseError{std::string(parse_error_message(f.code)), f.offset});
  }
  return v;
}

}  // namespace json
