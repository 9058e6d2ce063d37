#include "src/functions/expression/context_cache.hpp"

#include <cstring>

#include "lib/starlark/copy.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/jmespath_document.hpp"
#include "src/functions/expression/starlark/to_starlark.hpp"

namespace functions::expression::context_cache {

ContextCache::ContextCache() = default;
ContextCache::~ContextCache() = default;

jmespath::Value ContextCache::document(const params::Params& params) {
  // A task output is only ever in a context of its own, never cached.
  if (params.output) return jmespath_document::document(params);
  if (!input_document_) input_document_ = jmespath_document::input_document(*params.input);
  if (!have_document_ || document_map_ != params.map) {
    document_ = jmespath_document::document(params, *input_document_);
    document_map_ = params.map;
    have_document_ = true;
  }
  return document_;
}

base::Result<const jmespath::Expression*, jmespath::Error> ContextCache::jmespath_expression(
    std::string_view text) {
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

std::string ContextCache::remembered_key(const void* type, char kind, std::optional<uint64_t> map,
                                         std::string_view text) {
  // Fixed-size head (type, kind, map) then the text, so no two keys collide.
  const uint64_t index = map ? *map : 0;
  std::string key(sizeof type + 2 + sizeof index, '\0');
  std::memcpy(key.data(), &type, sizeof type);
  key[sizeof type] = kind;
  key[sizeof type + 1] = map ? 1 : 0;
  std::memcpy(key.data() + sizeof type + 2, &index, sizeof index);
  key.append(text);
  return key;
}

std::optional<::starlark::Value> ContextCache::starlark_input(
    const input_value::InputValue& input) {
  if (!starlark_tried_) {
    starlark_tried_ = true;
    starlark_holder_ = std::make_unique<::starlark::Evaluation>("");
    ::starlark::Value v = starlark::to_starlark(*starlark_holder_, input);
    if (!v.is_error() && !starlark_holder_->thread().failed()) {
      ::starlark::freeze(v);
      starlark_input_ = v;
    }
  }
  return starlark_input_;
}

}  // namespace functions::expression::context_cache
