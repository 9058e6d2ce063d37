// FunctionInvention: the final function invention, made from an accumulated
// chunk by `from`: the nine fields of FunctionInventionChunk with final
// agent completions, a required state, the final object tag and a required
// usage. Every key is always written, an absent path, function or error as
// null, to Python and to compact JSON alike (the compact JSON text is the
// sort key of the recursive invention's test form).
//
// A plain value owning its texts, lists and records; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/error/response_error.hpp"
#include "src/functions/full_function.hpp"
#include "src/functions/inventions/response/streaming/function_invention_chunk.hpp"
#include "src/functions/inventions/response/unary/agent_completion.hpp"
#include "src/functions/inventions/response/unary/object.hpp"
#include "src/functions/inventions/state/state.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::inventions::response::unary::function_invention {

struct FunctionInvention {
  std::string id;
  std::vector<agent_completion::AgentCompletion> completions;
  state::State state;
  std::optional<remote::RemotePath> path;
  std::optional<full_function::FullRemoteFunction> function;
  uint64_t created = 0;
  object::Object object = object::Object::kScalar;
  agent::completions::response::usage::Usage usage;
  std::optional<error::response_error::ResponseError> error;

  static constexpr std::string_view record_name = "FunctionInvention";
  static constexpr auto fields =
      record::fields(record::field<&FunctionInvention::id>("id"),
                     record::field<&FunctionInvention::completions>("completions"),
                     record::field<&FunctionInvention::state>("state"),
                     record::field<&FunctionInvention::path>("path").write_null(),
                     record::field<&FunctionInvention::function>("function").write_null(),
                     record::field<&FunctionInvention::created>("created"),
                     record::field<&FunctionInvention::object>("object"),
                     record::field<&FunctionInvention::usage>("usage"),
                     record::field<&FunctionInvention::error>("error").write_null());

  // Consumes the chunk: each completion keeps its index and place and its
  // agent completion chunk becomes the final record; an absent state becomes
  // the default state and an absent usage the all-zero usage; the object tag
  // keeps its kind; every other field is moved unchanged.
  static FunctionInvention from(streaming::function_invention_chunk::FunctionInventionChunk chunk);

  // The canonical test form, in place: id "" and created 0, every agent
  // completion in its test form. Completions are neither sorted nor
  // renumbered; state, path, function, object, usage and error stay.
  void normalize_for_tests();
};

}  // namespace functions::inventions::response::unary::function_invention
