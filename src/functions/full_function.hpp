// Stored function definitions of every form.
//
// AlphaRemoteFunction: an alpha scalar function, else an alpha vector one.
// FullRemoteFunction: an alpha function, else an ordinary remote function.
// Neither has a tag of its own (the inner definition carries its "type"; the
// tags of the forms never overlap); each is read from the whole value, a
// failure being only "data did not match any variant of untagged enum
// FullRemoteFunction", and written as the inner definition.
//
// to_remote_function() gives the ordinary remote function a stored
// definition stands for: an ordinary one copied, an alpha one translated.
#pragma once

#include <variant>

#include "lib/record/record.hpp"
#include "src/functions/alpha_scalar/function.hpp"
#include "src/functions/alpha_vector/function.hpp"
#include "src/functions/function.hpp"

namespace functions::full_function {

struct AlphaRemoteFunction {
  std::variant<alpha_scalar::function::RemoteFunction, alpha_vector::function::RemoteFunction>
      value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form = record::untagged<2>("AlphaRemoteFunction");
};

struct FullRemoteFunction {
  std::variant<AlphaRemoteFunction, function::RemoteFunction> value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form = record::untagged<2>("FullRemoteFunction");

  bool is_alpha() const { return value.index() == 0; }

  // A deep copy (definitions are plain trees; this names the intent).
  FullRemoteFunction clone() const { return *this; }

  function::RemoteFunction to_remote_function() const;
};

}  // namespace functions::full_function
