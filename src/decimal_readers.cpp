/*
 * Reads and writes exact decimals for records: NumberVisitor turns one numeric value into a
 * Decimal, ListVisitor and read_list build vectors item by item from a source's sequence, and each
 * public reader delegates to the reader of its item type, so a list of lists reads through
 * VecDecimalVisitor and then NumericDecimalVisitor. Every write emits floats.
 */
#include "src/decimal_readers.hpp"

#include <string>
#include <utility>

namespace decimal_readers {
namespace {

using decimal::Decimal;
using record::Result;
using record::Status;

class NumberVisitor final : public record::Visitor {
 public:
  record::Expected expecting() const override { return "a number"; }
  // Only the three numeric visits are overridden here.
  Status visit_u64(uint64_t v) override {
    out = Decimal::from_u64(v);
    return record::ok();
  }
  Status visit_i64(int64_t v) override {
    out = Decimal::from_i64(v);
    return record::ok();
  }
  Status visit_f64(double v) override {
    auto d = Decimal::from_f64(v);
    // from_f64 can refuse a float; its error text becomes the read's failure.
    if (!d.ok()) [[unlikely]] {
      return refused(d.error());
    }
    out = *d;
    return record::ok();
  }

  Decimal out;

 private:
  // Kept out of line: the message's making would otherwise weigh on every
  // float read.
  [[gnu::noinline, gnu::cold]] static Status refused(decimal::Error e) {
    return record::fail(std::string(decimal::error_text(e)));
  }
};

// A list whose items are read by Item::read. Buffered content states its
// length truthfully, so the list is reserved at once; a Python sequence's
// length is its own claim, so that list grows as items arrive.
template <class Item, class T>
class ListVisitor final : public record::Visitor {
 public:
  ListVisitor(std::vector<T>& out, const char* expecting, bool reserve)
      : out_(out), expecting_(expecting), reserve_(reserve) {}
  record::Expected expecting() const override { return expecting_; }
  Status visit_seq(record::SeqAccess& seq) override {
    // seq.size() is used for reserving only when reserve_ is set, which read_list does for sources
    // that are not lenient.
    if (reserve_) out_.reserve(seq.size());
    for (;;) {
      // next yields false once the sequence is exhausted; the first item error ends the loop and
      // is returned as the list's error.
      auto more = seq.next([&](record::Source& item) -> Status {
        auto r = Item::read(item);
        if (!r.ok()) return base::err(std::move(r).error());
        out_.push_back(std::move(r).value());
        return record::ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) return record::ok();
    }
  }

 private:
  std::vector<T>& out_;
  const char* expecting_;
  bool reserve_;
};

template <class Item, class T>
Result<std::vector<T>> read_list(record::Source& s, const char* expecting) {
  std::vector<T> out;
  ListVisitor<Item, T> v(out, expecting, !s.lenient());
  // A failed read discards the partly filled list.
  auto st = s.read_seq(v);
  if (!st.ok()) return base::err(std::move(st).error());
  return out;
}

}  // namespace

// read_any hands the value to NumberVisitor, whose result is taken only when the read succeeds.
Result<Decimal> NumericDecimalVisitor::read(record::Source& s) {
  NumberVisitor v;
  auto st = s.read_any(v);
  if (!st.ok()) return base::err(std::move(st).error());
  return v.out;
}

void NumericDecimalVisitor::write(const Decimal& d, record::Sink& s) { s.f64(d.to_f64()); }

Result<DecimalVec> VecDecimalVisitor::read(record::Source& s) {
  return read_list<NumericDecimalVisitor, Decimal>(s, "an array of numbers");
}

void VecDecimalVisitor::write(const DecimalVec& v, record::Sink& s) {
  s.begin_seq(v.size());
  // Writes each item inline rather than through NumericDecimalVisitor::write; both emit the same
  // float.
  for (const Decimal& d : v) s.f64(d.to_f64());
  s.end_seq();
}

Result<DecimalVecVec> VecVecDecimalVisitor::read(record::Source& s) {
  return read_list<VecDecimalVisitor, DecimalVec>(s, "an array of arrays of numbers");
}

void VecVecDecimalVisitor::write(const DecimalVecVec& v, record::Sink& s) {
  s.begin_seq(v.size());
  // Each inner list is written as its own nested sequence.
  for (const DecimalVec& inner : v) VecDecimalVisitor::write(inner, s);
  s.end_seq();
}

}  // namespace decimal_readers
