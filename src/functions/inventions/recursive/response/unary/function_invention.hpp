// functions::inventions::recursive::response::unary::function_invention::
// FunctionInvention: one invention of a final recursive invention, its
// `index` followed by a final function invention held flattened; read and
// written as the chunk's entry is.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/inventions/response/unary/function_invention.hpp"

namespace functions::inventions::recursive::response::unary::function_invention {

struct FunctionInvention {
  uint64_t index = 0;
  inventions::response::unary::function_invention::FunctionInvention inner;

  static constexpr std::string_view record_name = "FunctionInvention";
  static constexpr auto fields =
      record::fields(record::field<&FunctionInvention::index>("index"),
                     record::field<&FunctionInvention::inner>("inner").flatten());
};

}  // namespace functions::inventions::recursive::response::unary::function_invention
