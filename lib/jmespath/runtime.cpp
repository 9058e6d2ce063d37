/*
 * Checks call arguments against parameter types and keeps a runtime's function table.
 * ArgType::parse reads one parameter type from text into up to four ArgKind alternatives;
 * register_function splits a whole signature on commas into such types and files the function both
 * by position in functions_ and in the name-sorted by_name_. find looks names up in by_name_ by
 * binary search. ArgType::accepts, checks_items and name serve call checks and their messages,
 * through accepts_kind.
 */
#include "lib/jmespath/runtime.hpp"

#include <algorithm>

#include "lib/base/fault.hpp"

namespace jmespath {
namespace {

// ORDER ArgKind
constexpr std::string_view kArgKindNames[] = {
    "any",   "null",   "string",        "number",        "boolean",      "object",
    "array", "expref", "array[number]", "array[string]", "array[array]",
};

// Each element must be one of up to three types, with kNull marking an unused slot, so null can't
// be asked for as an element type; an empty array always passes.
bool all_elements(const Value& v, Type a, Type b = Type::kNull, Type c = Type::kNull) {
  for (const Value& e : v.as_array()) {
    Type t = e.type();
    if (t != a && (b == Type::kNull || t != b) && (c == Type::kNull || t != c)) return false;
  }
  return true;
}

bool accepts_kind(ArgKind kind, const Value& v) {
  switch (kind) {
    case ArgKind::kAny:
      // "any" takes every value except an expression reference.
      return !v.is_expref();
    case ArgKind::kNull:
      return v.is_null();
    case ArgKind::kString:
      return v.is_string();
    case ArgKind::kNumber:
      return v.is_number();
    case ArgKind::kBoolean:
      return v.is_bool();
    case ArgKind::kObject:
      return v.is_object();
    case ArgKind::kArray:
      return v.is_array();
    case ArgKind::kExpref:
      return v.is_expref();
    case ArgKind::kArrayOfNumber:
      // A number element may be any of the three number kinds.
      return v.is_array() && all_elements(v, Type::kI64, Type::kU64, Type::kF64);
    case ArgKind::kArrayOfString:
      return v.is_array() && all_elements(v, Type::kString);
    case ArgKind::kArrayOfArray:
      return v.is_array() && all_elements(v, Type::kArray);
  }
  return false;
}

// Strips only spaces, not tabs or newlines.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool ArgType::checks_items() const {
  for (uint8_t i = 0; i < count; ++i) {
    // ORDER ArgKind: the typed arrays come last.
    if (alts[i] >= ArgKind::kArrayOfNumber) return true;
  }
  return false;
}

bool ArgType::accepts(const Value& v) const {
  for (uint8_t i = 0; i < count; ++i) {
    if (accepts_kind(alts[i], v)) return true;
  }
  return false;
}

std::string ArgType::name() const {
  std::string out;
  for (uint8_t i = 0; i < count; ++i) {
    if (i) out += '|';
    out += kArgKindNames[static_cast<size_t>(alts[i])];
  }
  return out;
}

// Each part between bars is trimmed, so "array | string" gives two alternatives. Unknown names, a
// fifth alternative, a trailing bar such as "array|", and empty text all give nullopt.
std::optional<ArgType> ArgType::parse(std::string_view text) {
  ArgType t;
  text = trim(text);
  while (!text.empty()) {
    size_t bar = text.find('|');
    std::string_view part = trim(text.substr(0, bar));
    auto it = std::find(std::begin(kArgKindNames), std::end(kArgKindNames), part);
    if (it == std::end(kArgKindNames) || t.count == t.alts.size()) return std::nullopt;
    t.alts[t.count++] = static_cast<ArgKind>(it - std::begin(kArgKindNames));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
    if (trim(text).empty()) return std::nullopt;
  }
  if (t.count == 0) return std::nullopt;
  return t;
}

void Runtime::register_function(std::string_view name, std::string_view signature,
                                FunctionImpl impl) {
  if (impl == nullptr || name.empty()) QUORUM_FAULT("jmespath: bad function registration");
  if (find(name) != kNoFunction) QUORUM_FAULT("jmespath: function registered twice");
  Function f;
  f.name = std::string(name);
  f.impl = impl;
  signature = trim(signature);
  // A trailing "..." marks the last parameter as repeating and is removed before the types are
  // read, so "object..." is one object parameter, variadic.
  if (signature.size() >= 3 && signature.substr(signature.size() - 3) == "...") {
    f.variadic = true;
    signature.remove_suffix(3);
  }
  // An empty or blank signature leaves params empty: a function with no arguments.
  while (!trim(signature).empty()) {
    size_t comma = signature.find(',');
    auto type = ArgType::parse(signature.substr(0, comma));
    if (!type) QUORUM_FAULT("jmespath: malformed function signature");
    f.params.push_back(*type);
    if (comma == std::string_view::npos) break;
    signature.remove_prefix(comma + 1);
  }
  if (f.variadic && f.params.empty()) QUORUM_FAULT("jmespath: variadic function without types");
  // The index is the function's position in functions_, which only grows, so indices kept by
  // parsed calls stay valid; by_name_ stays sorted by inserting at lower_bound.
  auto index = static_cast<uint32_t>(functions_.size());
  functions_.push_back(std::move(f));
  auto pos = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                              [](const auto& e, std::string_view n) { return e.first < n; });
  by_name_.insert(pos, {std::string(name), index});
}

uint32_t Runtime::find(std::string_view name) const {
  auto pos = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                              [](const auto& e, std::string_view n) { return e.first < n; });
  // lower_bound finds the first name not below `name`; only an exact match counts.
  if (pos == by_name_.end() || pos->first != name) return kNoFunction;
  return pos->second;
}

const Runtime& shared_runtime() {
  // Built once (C++ guarantees a thread-safe one-time initialisation of a
  // function-local static) and deliberately never destroyed.
  static const Runtime* const runtime = [] {
    auto* r = new Runtime;
    register_standard_functions(*r);
    register_custom_functions(*r);
    return r;
  }();
  return *runtime;
}

}  // namespace jmespath
