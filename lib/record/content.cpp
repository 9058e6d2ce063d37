/*
 * Turns each kind of buffered Content into the Unexpected used in invalid-type texts: scalars keep
 * their value so the text can quote it, while the unit value, bytes and containers are named by
 * fixed text.
 */
#include "lib/record/content.hpp"

#include "lib/record/errors.hpp"

namespace record {

Unexpected describe(const Content& c) {
  switch (c.kind()) {
    case Content::Kind::kNone:
      return Unexpected::text("unit value");
    case Content::Kind::kBool:
      return Unexpected::boolean(c.as_bool());
    case Content::Kind::kU64:
      return Unexpected::u64(c.as_u64());
    case Content::Kind::kI64:
      return Unexpected::i64(c.as_i64());
    case Content::Kind::kF64:
      return Unexpected::f64(c.as_f64());
    case Content::Kind::kString:
      return Unexpected::str(c.as_string());
    case Content::Kind::kBytes:
      return Unexpected::text("byte array");
    case Content::Kind::kSeq:
      return Unexpected::text("sequence");
    case Content::Kind::kMap:
      return Unexpected::text("map");
  }
  // Reached only when kind() gives no listed Kind, because every listed one returns above.
  return Unexpected::text("value");
}

}  // namespace record
