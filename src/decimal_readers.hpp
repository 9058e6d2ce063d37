// decimal_readers: the three readers through which every record reads its
// exact decimals, as field policies of the record framework:
//
//   record::field<&Usage::cost, decimal_readers::NumericDecimalVisitor>("cost")
//
// Reading accepts numbers only: an integer of at most 64 bits (either sign)
// stays exact, a float goes through decimal::Decimal::from_f64 (its refusal
// fails with "Error while converting to Decimal"), and anything else (a
// boolean, a numeric string, null, a container, an integer wider than 64
// bits) fails with the invalid-type text expecting "a number". Lists fail with
// their first failing element's error; a value that is not a list fails
// expecting "an array of numbers" ("an array of arrays of numbers" for the
// outer list of VecVecDecimalVisitor).
//
// Writing: every decimal is written as the float of decimal::Decimal::to_f64,
// never as an integer or text (the decimal 3 is written 3.0).
//
// The same readers serve as record::Traits of decimal::Decimal and of its
// lists, so a decimal may also stand where the framework names a type rather
// than a field (an alternative of an untagged union, an optional value).
#pragma once

#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/record/record.hpp"

namespace decimal_readers {

using DecimalVec = std::vector<decimal::Decimal>;
using DecimalVecVec = std::vector<DecimalVec>;

struct NumericDecimalVisitor {
  static record::Result<decimal::Decimal> read(record::Source& s);
  static void write(const decimal::Decimal& d, record::Sink& s);
};

struct VecDecimalVisitor {
  static record::Result<DecimalVec> read(record::Source& s);
  static void write(const DecimalVec& v, record::Sink& s);
};

struct VecVecDecimalVisitor {
  static record::Result<DecimalVecVec> read(record::Source& s);
  static void write(const DecimalVecVec& v, record::Sink& s);
};

}  // namespace decimal_readers

template <>
struct record::Traits<decimal::Decimal> : decimal_readers::NumericDecimalVisitor {};
template <>
struct record::Traits<decimal_readers::DecimalVec> : decimal_readers::VecDecimalVisitor {};
template <>
struct record::Traits<decimal_readers::DecimalVecVec> : decimal_readers::VecVecDecimalVisitor {};
