#include "lib/record/content.hpp"

#include "lib/record/errors.hpp"

namespace record {

std::string describe(const Content& c) {
  switch (c.kind()) {
    case Content::Kind::kNone:
      return "unit value";
    case Content::Kind::kBool:
      return text::unexpected_bool(c.as_bool());
    case Content::Kind::kU64:
      return text::unexpected_u64(c.as_u64());
    case Content::Kind::kI64:
      return text::unexpected_i64(c.as_i64());
    case Content::Kind::kF64:
      return text::unexpected_f64(c.as_f64());
    case Content::Kind::kString:
      return text::unexpected_str(c.as_string());
    case Content::Kind::kBytes:
      return "byte array";
    case Content::Kind::kSeq:
      return "sequence";
    case Content::Kind::kMap:
      return "map";
  }
  return "value";
}

}  // namespace record
