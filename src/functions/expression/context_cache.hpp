// What one compiling operation builds once and every evaluation in it
// shares: the JMESPath document of the context, parsed JMESPath
// expressions, parsed Starlark programs, and the input as Starlark sees it.
//
// An operation that evaluates many expressions against one input (a
// function's tasks, each instance of a mapped task) makes one ContextCache
// and points its Params at it; evaluations without a cache build everything
// afresh, with the same results.
//
// One value tree serves both engines: the input as read. The JMESPath
// document is kept for one input and no task output: only its "map" member
// is rebuilt when the index changes, and its "input" is hosted by the input
// (jmespath_document::InputHost), so that a search converts only the
// arrays and objects it reaches, once per cache. Starlark programs share
// the input frozen, hosted the same way when it is plain and sure to fit
// (starlark/hosted_input.hpp), else converted whole once; a program that
// tries to change it is run again on a copy of its own (starlark/eval.cpp),
// so no program sees another's changes. The hosted forms charge the call's
// budget nothing for what they convert, as building the document never
// did: a search or program pays for its own steps, and the compilation's
// grant grows with the input's size.
//
// Evaluations are pure: a program or search sees nothing but the context's
// names and yields the same value each time. So the value an expression
// gives in a context (its kind and text, the map index, the type it is read
// into) is kept once the same expression has been evaluated twice, and
// later evaluations get a copy of it, charging the call's budget what the
// evaluation it stands for charged. The first evaluation keeps nothing, so
// an expression evaluated once (each instance of a mapped task, a search
// that copies a whole input) costs no copy.
//
// Requires: the cache lives no longer than the input it was used with, and
// is used with one input only.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/base/call_budget.hpp"
#include "lib/base/result.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/expression.hpp"
#include "lib/jmespath/value.hpp"
#include "lib/starlark/eval.hpp"
#include "lib/starlark/value.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/params.hpp"
#include "src/functions/expression/plain_size.hpp"

namespace functions::expression::starlark {
class HostedInput;
}
namespace functions::expression::jmespath_document {
class InputHost;
}

namespace functions::expression::context_cache {

// JMESPath texts longer than this are not kept in a cache.
inline constexpr size_t kMaxCachedJmespathText = size_t{1} << 20;

class ContextCache {
 public:
  // `plain`: the input's size when its reader counted it.
  explicit ContextCache(std::optional<input_value::PlainSize> plain = std::nullopt);
  ~ContextCache();
  ContextCache(const ContextCache&) = delete;
  ContextCache& operator=(const ContextCache&) = delete;

  // The document a "$jmespath" expression searches for `params`.
  // Requires: params.input is the cache's input.
  jmespath::Value document(const params::Params& params);

  // `text` parsed with the shared runtime, parsed once per cache; a text that
  // fails to parse is not kept, nor one longer than kMaxCachedJmespathText
  // (its parse costs little beside its reading, and a key would be one more
  // copy of it): that one is parsed at each call and held until the next.
  base::Result<const jmespath::Expression*, jmespath::Error> jmespath_expression(
      std::string_view text);

  // `text` parsed and resolved for the module globals `names`, once per
  // cache; a text that fails is not kept.
  base::Result<std::shared_ptr<const ::starlark::PreparedProgram>, ::starlark::Failure>
  starlark_program(std::string_view text, std::span<const std::string_view> names);

  // The input converted for Starlark on the cache's own heap, frozen;
  // nullopt when the conversion fails (the caller converts per evaluation
  // instead and meets the same failure there). A plain input that surely
  // fits is hosted (starlark/hosted_input.hpp): converted as programs read
  // it.
  std::optional<::starlark::Value> starlark_input(const input_value::InputValue& input);

  // The input value a dict or list of the Starlark input was converted
  // from, when converting it back gives exactly that value (its tree holds
  // no content part and no map with a "type" key) and its tree is at most
  // `max_height` high (0 for an empty one, else one more than its highest
  // item). Null for any other value.
  const input_value::InputValue* starlark_input_source(::starlark::Value v, int max_height) const;

  // An input value with the height of its tree, as above.
  struct InputNode {
    const input_value::InputValue* value;
    int height;
  };

  // The value of `evaluate()`, the evaluation of the expression of `kind`
  // and `text` read into T, remembered as above. Contexts with a task
  // output or any name besides the input and the map index are not
  // remembered.
  template <class T, class Evaluate>
  error::Result<T> remembered(const params::Params& params, char kind, std::string_view text,
                              Evaluate&& evaluate) {
    if (params.output || params.tasks_min || params.tasks_max || params.depth || params.name ||
        params.spec) {
      return evaluate();
    }
    static constexpr char kTypeTag = 0;  // one per T: its address names the type
    const KeyView key{&kTypeTag, kind, params.map, text};
    auto found = remembered_.find(key);
    if (found != remembered_.end() && found->second.value) {
      base::CallBudget::charge_current(found->second.work);
      return *static_cast<const T*>(found->second.value.get());
    }
    const uint64_t before = budget_used();
    error::Result<T> r = evaluate();
    if (!r.ok()) return r;
    if (found == remembered_.end()) {
      remembered_.emplace(Key{key.type, key.kind, key.map, std::string(text)}, Remembered{});
    } else {
      found->second.work = budget_used() - before;
      found->second.value = std::make_shared<const T>(r.value());
    }
    return r;
  }

 private:
  // An expression seen before: its value once it has been evaluated twice.
  struct Remembered {
    std::shared_ptr<const void> value;
    uint64_t work = 0;
  };
  // What names a remembered value: the type it was read into (the address
  // of a tag per type), the expression's kind and text, and the map index.
  // Stored keys own their text; a look-up views the caller's, so finding a
  // value allocates nothing.
  template <class Text>
  struct BasicKey {
    const void* type;
    char kind;
    std::optional<uint64_t> map;
    Text text;
  };
  using Key = BasicKey<std::string>;
  using KeyView = BasicKey<std::string_view>;
  struct KeyHash {
    using is_transparent = void;
    template <class Text>
    size_t operator()(const BasicKey<Text>& k) const {
      size_t h = std::hash<std::string_view>()(k.text);
      const uint64_t head[] = {reinterpret_cast<uintptr_t>(k.type), static_cast<uint64_t>(k.kind),
                               k.map ? *k.map + 1 : 0};
      for (uint64_t part : head) h = (h ^ part) * 0x9E3779B97F4A7C15ull;
      return h;
    }
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const BasicKey<A>& a, const BasicKey<B>& b) const {
      return a.type == b.type && a.kind == b.kind && a.map == b.map &&
             std::string_view(a.text) == std::string_view(b.text);
    }
  };
  static uint64_t budget_used() {
    const base::CallBudget* b = base::CallBudget::current();
    return b ? b->used() : 0;
  }

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  std::optional<input_value::PlainSize> plain_;
  // Hosts the input's values below: made before them, dropped after them.
  std::unique_ptr<jmespath_document::InputHost> jmespath_host_;
  std::optional<jmespath::Value> input_document_;
  std::optional<uint64_t> document_map_;
  jmespath::Value document_;
  bool have_document_ = false;
  std::unordered_map<std::string, jmespath::Expression, TextHash, std::equal_to<>> parsed_;
  std::optional<jmespath::Expression> uncached_;
  std::unordered_map<std::string, std::shared_ptr<const ::starlark::PreparedProgram>, TextHash,
                     std::equal_to<>>
      programs_;
  std::unique_ptr<::starlark::Evaluation> starlark_holder_;
  std::unique_ptr<starlark::HostedInput> hosted_input_;
  std::optional<::starlark::Value> starlark_input_;
  bool starlark_tried_ = false;
  // The heights of the hosted Starlark input's trees of InputHost::kKeptFrom
  // values or more, once walked.
  mutable std::unordered_map<const input_value::InputValue*, int> heights_;
  // A converted (not hosted) input's dicts and lists: by the frozen object,
  // sorted once built.
  std::vector<std::pair<const void*, InputNode>> starlark_input_nodes_;
  std::unordered_map<Key, Remembered, KeyHash, KeyEqual> remembered_;
};

}  // namespace functions::expression::context_cache
