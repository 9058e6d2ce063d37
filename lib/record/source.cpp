/*
 * Supplies default bodies for the reading interfaces. SeqAccess and MapAccess loop over next()
 * until it reports nothing left, and return the first failure. Each default Visitor visit fails
 * with an invalid-type message that pairs the value met with expecting(), so a visitor overrides
 * only the kinds it takes.
 */
#include "lib/record/source.hpp"

namespace record {

Status SeqAccess::for_each(base::FunctionRef<Status(Source&)> item) {
  for (;;) {
    auto more = next(item);
    // An error from next() or from the callback passes on unchanged and ends the loop at once.
    if (!more.ok()) return base::err(std::move(more).error());
    if (!more.value()) return ok();
  }
}

Status MapAccess::for_each(base::FunctionRef<Status(const Key&, Source&)> entry) {
  for (;;) {
    auto more = next(entry);
    if (!more.ok()) return base::err(std::move(more).error());
    if (!more.value()) return ok();
  }
}

Status Visitor::invalid(Unexpected unexpected) const {
  return fail(Message::invalid_type(std::move(unexpected), expecting()));
}

// Unit, byte-string and container values are named by fixed text rather than by their contents.
Status Visitor::visit_none() { return invalid(Unexpected::text("unit value")); }
Status Visitor::visit_bool(bool v) { return invalid(Unexpected::boolean(v)); }
Status Visitor::visit_i64(int64_t v) { return invalid(Unexpected::i64(v)); }
Status Visitor::visit_u64(uint64_t v) { return invalid(Unexpected::u64(v)); }
Status Visitor::visit_i128(__int128 v) { return invalid(Unexpected::i128(v)); }
Status Visitor::visit_u128(unsigned __int128 v) { return invalid(Unexpected::u128(v)); }
Status Visitor::visit_f64(double v) { return invalid(Unexpected::f64(v)); }
Status Visitor::visit_str(std::string_view v) { return invalid(Unexpected::str(v)); }
Status Visitor::visit_bytes(std::string_view) { return invalid(Unexpected::text("byte array")); }
Status Visitor::visit_seq(SeqAccess&) { return invalid(Unexpected::text("sequence")); }
Status Visitor::visit_map(MapAccess&) { return invalid(Unexpected::text("map")); }

}  // namespace record
