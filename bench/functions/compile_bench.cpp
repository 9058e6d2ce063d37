// Where the time of compiling a function's tasks goes inside the library:
// reading the definition and input from buffered content (the Python reader
// is timed by bench_compile.py), building the context once (the JMESPath
// document and the Starlark input, both hosted by the input: what a
// search or program reads is converted within its engine's share), each
// engine over the evaluations one compilation makes, and the whole
// compilation. Writing to Python is the
// rest of the Python call's time.
//
// Usage: python3 bench/functions/compile_case.py > case.json
//        compile_bench case.json [iterations]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/json/parse.hpp"
#include "lib/record/record.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "src/functions/expression/plain_size.hpp"
#include "src/functions/function.hpp"

namespace {

using functions::expression::context_cache::ContextCache;
using functions::expression::expression::Expression;
using functions::expression::input_value::InputValue;
using functions::expression::input_value::InputValueExpression;
using functions::expression::params::Params;
using functions::function::Function;
namespace ex = functions::expression::expression;

// Runs f the given number of times back to back and divides the elapsed steady-clock time, in
// microseconds, by the count. With a count of zero the division gives NaN or infinity, so the
// count must be positive.
template <class F>
double per_iteration_us(int iterations, F&& f) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) f();
  std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - start;
  return d.count() / iterations;
}

// Every expression one compilation evaluates, with its map index (or none).
struct Evaluation {
  const Expression* expression;
  std::optional<uint64_t> map;
};

// For one task, appends its skip and map expressions once each. Then, for each of `instances`, it
// appends the expression slots of its input, or of its messages and responses for a vector
// completion task. Example: a mapped task with an expression input and instances 50 yields the map
// expression plus 50 input evaluations indexed 0 to 49.
void collect(const functions::task::TaskExpression& t, uint64_t instances,
             std::vector<Evaluation>& out) {
  // Only slots holding an expression (alternative 0) are recorded, since a literal slot costs no
  // evaluation.
  auto add_slot = [&](const auto& slot, std::optional<uint64_t> map) {
    if (slot.is_expression()) out.push_back({&std::get<0>(slot.value), map});
  };
  std::visit(
      [&](const auto& kind) {
        using K = std::remove_cvref_t<decltype(kind)>;
        // Skip and map are evaluated once per task rather than per instance, so they carry no map
        // index.
        if (kind.skip) out.push_back({&*kind.skip, std::nullopt});
        if (kind.map) out.push_back({&*kind.map, std::nullopt});
        for (uint64_t i = 0; i < instances; ++i) {
          // The index is attached only when the task has a map; unmapped tasks pass no index even
          // though they pass through the loop.
          std::optional<uint64_t> map = kind.map ? std::optional<uint64_t>(i) : std::nullopt;
          if constexpr (std::is_same_v<K, functions::task::VectorCompletionTaskExpression>) {
            add_slot(kind.messages, map);
            // Literal messages are a list whose elements may each be an expression, so those are
            // collected one by one.
            if (!kind.messages.is_expression()) {
              for (const auto& m : std::get<1>(kind.messages.value)) add_slot(m, map);
            }
            add_slot(kind.responses, map);
          } else {
            add_slot(kind.input, map);
            // A literal input is searched one level deep. Only the direct values of an object are
            // added, so an array, or anything nested deeper, adds nothing.
            if (!kind.input.is_expression()) {
              const auto& tree = std::get<1>(kind.input.value);
              if (tree.kind() == InputValue::Kind::kObject) {
                for (const auto& [k, v] :
                     std::get<InputValueExpression::Object>(tree.value).entries) {
                  add_slot(v, map);
                }
              }
            }
          }
        }
      },
      t.value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: compile_bench case.json [iterations]\n");
    return 2;
  }
  // std::atoi returns 0 for text that is not a number, which makes every average below divide by
  // zero.
  const int iterations = argc > 2 ? std::atoi(argv[2]) : 500;
  std::ifstream file(argv[1]);
  std::stringstream text;
  text << file.rdbuf();
  auto parsed = json::parse(text.str());
  if (!parsed.ok()) {
    std::fprintf(stderr, "case.json does not parse\n");
    return 2;
  }
  const record::Content whole = record::content_from_json(parsed.value());
  // The case is read by position, not by key: the first map entry is the definition and the second
  // the input.
  const record::Content& function_content = whole.as_map()[0].second;
  const record::Content& input_content = whole.as_map()[1].second;

  auto function = record::from_content<Function>(function_content);
  auto input = record::from_content<InputValue>(input_content);
  if (!function.ok() || !input.ok()) {
    std::fprintf(stderr, "the case does not read\n");
    return 2;
  }
  const InputValue& in = input.value();

  // Results are discarded. A read that fails here aborts, because it read once before and a
  // failure now would make the timing meaningless.
  const double read = per_iteration_us(iterations, [&] {
    auto f = record::from_content<Function>(function_content);
    auto i = record::from_content<InputValue>(input_content);
    if (!f.ok() || !i.ok()) std::abort();
  });
  const double total = per_iteration_us(iterations, [&] {
    // Each iteration compiles a fresh clone, so the cost of cloning is counted in the total.
    auto r = function.value().clone().compile_tasks(in);
    if (!r.ok()) std::abort();
  });
  // The plain size is computed once, outside every timed loop, and sizes each cache built below.
  const auto plain = functions::expression::input_value::plain_size(in);
  const double context = per_iteration_us(iterations, [&] {
    ContextCache cache(plain);
    Params params(in);
    cache.document(params);
    cache.starlark_input(in);
  });

  // The evaluations of one compilation, by engine, against a context built
  // once (as the compilation does).
  std::vector<Evaluation> evaluations;
  // std::get throws std::bad_variant_access when the definition is not a RemoteFunction.
  auto& remote = std::get<functions::function::RemoteFunction>(function.value().value);
  for (const auto& t : remote.tasks()) {
    // Mapped tasks count as 50 instances each and unmapped ones as 1.
    std::visit([&](const auto& kind) { collect(t, kind.map ? 50 : 1, evaluations); }, t.value);
  }
  // Builds the cache, params and context once, outside the timed loop, and links params to the
  // cache. The loop then times only the evaluations whose expression is of the given kind.
  auto engine = [&](Expression::Kind kind) {
    ContextCache cache(plain);
    Params params(in);
    params.cache = &cache;
    cache.document(params);
    cache.starlark_input(in);
    return per_iteration_us(iterations, [&] {
      for (const Evaluation& e : evaluations) {
        if (e.expression->kind() != kind) continue;
        // The map index is set before every evaluation, so an unmapped evaluation does not inherit
        // the index of a mapped one before it.
        params.map = e.map;
        // Results are not checked, so a failing expression is timed at whatever its failure costs.
        auto r = ex::compile_one_or_many<json::Value>(*e.expression, params);
        (void)r;
      }
    });
  };
  const double jmespath = engine(Expression::kJmespath);
  const double starlark = engine(Expression::kStarlark);

  std::printf("reading from buffered content  %8.1f us\n", read);
  std::printf("compile_tasks                  %8.1f us\n", total);
  std::printf("  context built once           %8.1f us (%4.1f%%)\n", context,
              100 * context / total);
  std::printf("  JMESPath evaluations         %8.1f us (%4.1f%%)\n", jmespath,
              100 * jmespath / total);
  std::printf("  Starlark evaluations         %8.1f us (%4.1f%%)\n", starlark,
              100 * starlark / total);
  // The rest is a difference of separately timed parts, so noise can make it negative.
  std::printf("  the rest (reading results, building tasks) %8.1f us\n",
              total - context - jmespath - starlark);
  return 0;
}
