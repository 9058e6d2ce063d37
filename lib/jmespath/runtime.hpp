// jmespath::Runtime: the table of functions an expression may call.
//
// A runtime is filled once and then only read; expressions are bound to it at
// parse time (each call site keeps the index of its function) and a runtime
// must outlive every expression parsed with it. shared_runtime() is the
// process-wide runtime with the standard functions and the system's custom
// ones, built on first use and never changed or destroyed.
//
// Signatures are written as text, one parameter type per comma:
//   "number, number"      two numbers
//   "array|string, any"   alternatives joined by '|'
//   "array[number]"       a typed array (element types number, string, array)
//   "object..."           the last parameter repeats: one or more objects
// Types: any (every JSON type, not expref), null, string, number, boolean,
// object, array, expref. A call is checked against its signature before the
// function body runs: the argument count first, then each argument in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/value.hpp"

namespace jmespath {

class Interpreter;

// The function index of a name the runtime does not hold.
inline constexpr uint32_t kNoFunction = 0xFFFFFFFF;

// What a function body may ask of the search that calls it.
class CallContext {
 public:
  // Evaluates the expression reference `ref` with `current` as the current
  // node, within the calling search (its limits and error positions).
  // Requires: ref.is_expref().
  base::Result<Value, Error> call(const Value& ref, const Value& current);

  // A runtime error placed at the function call.
  Error error(ErrorCode code, std::string reason) const;

  // Charges bulk work to the search's step budget at base::WorkMeter's
  // rates: items visited, bytes read or compared, bytes a substring search
  // passes over. The step-limit error once the budget is spent.
  base::Result<base::Unit, Error> charge_items(uint64_t n);
  base::Result<base::Unit, Error> charge_bytes(uint64_t n);
  base::Result<base::Unit, Error> charge_searched(uint64_t n);

  // Builders that refuse values beyond the kMaxValue* limits.
  base::Result<Value, Error> make_array(Array items) const;
  base::Result<Value, Error> make_object(Members members) const;  // sorts, last key wins
  base::Result<Value, Error> make_string(std::string s) const;

 private:
  friend class Interpreter;
  CallContext(Interpreter& interp, uint32_t offset, uint32_t depth)
      : interp_(interp), offset_(offset), depth_(depth) {}

  Interpreter& interp_;
  uint32_t offset_;
  uint32_t depth_;
};

using FunctionImpl = base::Result<Value, Error> (*)(CallContext& ctx, std::span<const Value> args);

// ORDER ArgKind: kArgKindNames in runtime.cpp follows this order.
enum class ArgKind : uint8_t {
  kAny,
  kNull,
  kString,
  kNumber,
  kBoolean,
  kObject,
  kArray,
  kExpref,
  kArrayOfNumber,
  kArrayOfString,
  kArrayOfArray,
};

// One parameter type: up to four alternatives.
struct ArgType {
  std::array<ArgKind, 4> alts{};
  uint8_t count = 0;

  bool accepts(const Value& v) const;
  // Whether accepting an array reads its items (a typed array).
  bool checks_items() const;
  // As written in messages: "number", "array[number]|array[string]".
  std::string name() const;
  // Parses one parameter type such as "array|string"; nullopt if malformed.
  static std::optional<ArgType> parse(std::string_view text);
};

struct Function {
  std::string name;
  std::vector<ArgType> params;
  bool variadic = false;  // the last parameter repeats
  FunctionImpl impl = nullptr;
};

class Runtime {
 public:
  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  Runtime(Runtime&&) = default;
  Runtime& operator=(Runtime&&) = default;

  // Adds a function. Requires: `name` not yet registered and `signature`
  // well formed (a program fault otherwise).
  void register_function(std::string_view name, std::string_view signature, FunctionImpl impl);

  // The index of `name`, or kNoFunction.
  uint32_t find(std::string_view name) const;
  // Requires: index < size().
  const Function& function(uint32_t index) const { return functions_[index]; }
  size_t size() const { return functions_.size(); }

 private:
  std::vector<Function> functions_;
  std::vector<std::pair<std::string, uint32_t>> by_name_;  // sorted by name
};

// The 26 functions of the JMESPath specification.
void register_standard_functions(Runtime& runtime);
// "add", "subtract", "multiply", "divide", "mod", "zip_map", "l1_normalize".
void register_custom_functions(Runtime& runtime);

// The shared runtime: standard functions, then the custom ones. Built on first
// use under a one-time initialisation; immutable afterwards.
const Runtime& shared_runtime();

}  // namespace jmespath
