#include "src/functions/expression/context_cache.hpp"

#include <algorithm>
#include <functional>

#include "lib/starlark/copy.hpp"
#include "lib/starlark/value_ops.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/jmespath_document.hpp"
#include "src/functions/expression/starlark/eval.hpp"
#include "src/functions/expression/starlark/hosted_input.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"

namespace functions::expression::context_cache {
namespace {

using input_value::InputValue;

// Deeper trees are not indexed: their values are converted as any other.
constexpr int kMaxIndexedDepth = 256;

struct Indexed {
  bool exact;  // converting the Starlark value back gives the input value
  int height;
};

// Walks `input` beside `v`, the Starlark value it was converted into, and
// records every dict and list whose tree converts back exactly.
Indexed index_input(const InputValue& input, ::starlark::Value v, int depth,
                    std::vector<std::pair<const void*, ContextCache::InputNode>>& nodes) {
  if (depth > kMaxIndexedDepth) return {false, 0};
  int height = 0;
  bool exact = true;
  const void* object = nullptr;
  switch (input.kind()) {
    case InputValue::Kind::kObject: {
      const auto& entries = std::get<InputValue::Object>(input.value).entries;
      if (!v.is_dict() || v.as_dict()->count != entries.size()) return {false, 0};
      object = v.as_dict();
      size_t i = 0;
      ::starlark::dict_for_each(v.as_dict(), [&](const auto& e) {
        const auto& [key, item] = entries[i++];
        // A map with a "type" key may read back as a content part.
        if (key == "type" || !e.key.is_string() || e.key.str() != key) exact = false;
        const Indexed sub = index_input(item, e.value, depth + 1, nodes);
        exact = exact && sub.exact;
        height = std::max(height, sub.height + 1);
      });
      break;
    }
    case InputValue::Kind::kArray: {
      const auto& items = std::get<InputValue::Array>(input.value);
      const ::starlark::Value* values = nullptr;
      uint32_t size = 0;
      if (!starlark::list_items(v, values, size) || size != items.size()) return {false, 0};
      object = v.as_list();
      for (uint32_t i = 0; i < size; ++i) {
        const Indexed sub = index_input(items[i], values[i], depth + 1, nodes);
        exact = exact && sub.exact;
        height = std::max(height, sub.height + 1);
      }
      break;
    }
    case InputValue::Kind::kRichContentPart:
      return {false, 0};
    case InputValue::Kind::kString:
    case InputValue::Kind::kInteger:
    case InputValue::Kind::kNumber:
    case InputValue::Kind::kBoolean:
      return {true, 0};
  }
  if (exact) nodes.emplace_back(object, ContextCache::InputNode{&input, height});
  return {exact, height};
}

// The height of a plain tree as index_input counts it (0 for a scalar or an
// empty container, else one more than its highest item), and its values (at
// least kKeptFrom for a kept tree). Trees of kKeptFrom values or more keep
// their height in `kept`, so that asking for many nested parts of one large
// input walks each of its values about once.
struct Height {
  int height;
  uint64_t values;
};
Height tree_height(const InputValue& input, std::unordered_map<const InputValue*, int>& kept) {
  constexpr uint64_t kKeptFrom = jmespath_document::InputHost::kKeptFrom;
  const auto* object = std::get_if<InputValue::Object>(&input.value);
  const auto* array = std::get_if<InputValue::Array>(&input.value);
  if (!object && !array) return {0, 1};
  if (!kept.empty()) {
    if (auto found = kept.find(&input); found != kept.end()) return {found->second, kKeptFrom};
  }
  Height out{0, 1};
  auto add = [&](const InputValue& item) {
    const Height sub = tree_height(item, kept);
    out.height = std::max(out.height, sub.height + 1);
    out.values += sub.values;
  };
  if (object) {
    for (const auto& entry : object->entries) add(entry.second);
  } else {
    for (const InputValue& item : *array) add(item);
  }
  if (out.values >= kKeptFrom) kept.emplace(&input, out.height);
  return out;
}

}  // namespace

ContextCache::ContextCache(std::optional<input_value::PlainSize> plain) : plain_(plain) {}
ContextCache::~ContextCache() = default;

jmespath::Value ContextCache::document(const params::Params& params) {
  // A task output is only ever in a context of its own, never cached.
  if (params.output) return jmespath_document::document(params);
  if (!input_document_) {
    // Searches read the input in place, converting what they reach.
    jmespath_host_ = std::make_unique<jmespath_document::InputHost>(*params.input);
    std::optional<jmespath::Metrics> known;
    if (plain_) known = jmespath::Metrics{plain_->height, plain_->values, plain_->bytes};
    input_document_ = jmespath_host_->value(known ? &*known : nullptr);
  }
  if (!have_document_ || document_map_ != params.map) {
    document_ = jmespath_document::document(params, *input_document_);
    document_map_ = params.map;
    have_document_ = true;
  }
  return document_;
}

base::Result<const jmespath::Expression*, jmespath::Error> ContextCache::jmespath_expression(
    std::string_view text) {
  if (text.size() > kMaxCachedJmespathText) {
    uncached_.reset();
    auto parsed = jmespath::Expression::parse(text, jmespath::shared_runtime());
    if (!parsed.ok()) return base::err(std::move(parsed).error());
    uncached_.emplace(std::move(parsed).value());
    return &*uncached_;
  }
  if (auto found = parsed_.find(text); found != parsed_.end()) return &found->second;
  auto parsed = jmespath::Expression::parse(text, jmespath::shared_runtime());
  if (!parsed.ok()) return base::err(std::move(parsed).error());
  auto [at, inserted] = parsed_.emplace(std::string(text), std::move(parsed).value());
  return &at->second;
}

base::Result<std::shared_ptr<const ::starlark::PreparedProgram>, ::starlark::Failure>
ContextCache::starlark_program(std::string_view text, std::span<const std::string_view> names) {
  if (auto found = programs_.find(text); found != programs_.end()) return found->second;
  auto prepared = ::starlark::PreparedProgram::prepare(text, names);
  if (!prepared.ok()) return base::err(std::move(prepared).error());
  programs_.emplace(std::string(text), prepared.value());
  return std::move(prepared).value();
}

std::optional<::starlark::Value> ContextCache::starlark_input(
    const input_value::InputValue& input) {
  if (!starlark_tried_ && plain_ && starlark::HostedInput::fits_one_heap(*plain_)) {
    starlark_tried_ = true;
    hosted_input_ = std::make_unique<starlark::HostedInput>(input);
    starlark_input_ = hosted_input_->value();
  }
  if (!starlark_tried_) {
    starlark_tried_ = true;
    starlark_holder_ = std::make_unique<::starlark::Evaluation>("");
    ::starlark::Value v = starlark::input_to_starlark(*starlark_holder_, input);
    if (!v.is_error() && !starlark_holder_->thread().failed()) {
      ::starlark::freeze(v);
      starlark_input_ = v;
      index_input(input, v, 0, starlark_input_nodes_);
      std::sort(starlark_input_nodes_.begin(), starlark_input_nodes_.end(),
                [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    }
  }
  return starlark_input_;
}

const InputValue* ContextCache::starlark_input_source(::starlark::Value v, int max_height) const {
  if (hosted_input_) {
    // A plain input converts back exactly; no part of it is higher than
    // the whole.
    const InputValue* node = starlark::HostedInput::node_of(v);
    if (!node) return nullptr;
    if (static_cast<int64_t>(plain_->height) <= max_height) return node;
    return tree_height(*node, heights_).height <= max_height ? node : nullptr;
  }
  // Only frozen values can be the input's.
  const void* object = nullptr;
  if (v.is_dict() && v.as_dict()->frozen) object = v.as_dict();
  if (v.is_list() && v.as_list()->frozen) object = v.as_list();
  if (!object) return nullptr;
  auto found = std::lower_bound(
      starlark_input_nodes_.begin(), starlark_input_nodes_.end(), object,
      [](const auto& entry, const void* key) { return std::less<>()(entry.first, key); });
  if (found == starlark_input_nodes_.end() || found->first != object) return nullptr;
  return found->second.height <= max_height ? found->second.value : nullptr;
}

}  // namespace functions::expression::context_cache
