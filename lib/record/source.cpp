#include "lib/record/source.hpp"

namespace record {

Status Visitor::invalid(std::string_view unexpected) const {
  return fail(text::invalid_type(unexpected, expecting()));
}

Status Visitor::visit_none() { return invalid("unit value"); }
Status Visitor::visit_bool(bool v) { return invalid(text::unexpected_bool(v)); }
Status Visitor::visit_i64(int64_t v) { return invalid(text::unexpected_i64(v)); }
Status Visitor::visit_u64(uint64_t v) { return invalid(text::unexpected_u64(v)); }
Status Visitor::visit_i128(__int128 v) { return invalid(text::unexpected_i128(v)); }
Status Visitor::visit_u128(unsigned __int128 v) { return invalid(text::unexpected_u128(v)); }
Status Visitor::visit_f64(double v) { return invalid(text::unexpected_f64(v)); }
Status Visitor::visit_str(std::string_view v) { return invalid(text::unexpected_str(v)); }
Status Visitor::visit_bytes(std::string_view) { return invalid("byte array"); }
Status Visitor::visit_seq(SeqAccess&) { return invalid("sequence"); }
Status Visitor::visit_map(MapAccess&) { return invalid("map"); }

}  // namespace record
