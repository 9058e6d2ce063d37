/*
 * Turns JSON text into engine Values by running json::Reader with LiteralBuilder, which the reader
 * calls back to charge and build each value in turn. enter_value and take_text spend the caller's
 * LiteralBudget as the reader goes, so a literal is refused the moment it passes what remains
 * rather than after it is built. A failed read becomes a LiteralError: budget or meter failures
 * are flagged as limits with no message, and syntax failures get a short text from
 * literal_message. parse_json_number reads a bare number through the same number mapping, without
 * any budget.
 */
#include "lib/jmespath/literal.hpp"

#include <utility>

#include "lib/json/reader.hpp"

namespace jmespath {
namespace {

// The reader has already chosen the kind, so 5 arrives as kU64 and -5 as kI64; kF64, and any kind
// not listed, falls through to the f64 return.
Value number_value(const json::Number& n) {
  switch (n.kind) {
    case json::Number::Kind::kU64:
      return Value::u64(n.u);
    case json::Number::Kind::kI64:
      return Value::i64(n.i);
    case json::Number::Kind::kF64:
      break;
  }
  return Value::f64(n.f);
}

// The callback set json::Reader is instantiated with: the Node, Items and Members aliases name the
// types it builds, and each method writes a finished value into the slot the reader hands it.
class LiteralBuilder {
 public:
  using Node = Value;
  using Items = Array;
  using Members = jmespath::Members;

  explicit LiteralBuilder(LiteralBudget& budget) : budget_(budget) {}

  // Runs before each value is built: spends one node, so with 3 nodes left the fourth value is
  // refused. With a meter attached, each value is also charged as one item, and a refusal there
  // ends the read the same way.
  bool enter_value() {
    if (budget_.nodes == 0) return false;
    --budget_.nodes;
    return budget_.meter == nullptr || budget_.meter->items(1);
  }
  // Spends the bytes of a string or key; refuses without spending when more is asked than remains,
  // e.g. 10 bytes against 8 left.
  bool take_text(size_t bytes) {
    if (bytes > budget_.bytes) return false;
    budget_.bytes -= bytes;
    return true;
  }
  void null(Value& out) { out = Value(); }
  void boolean(Value& out, bool b) { out = Value::boolean(b); }
  void number(Value& out, const json::Number& n) { out = number_value(n); }
  void string(Value& out, std::string&& s) { out = Value::string(std::move(s)); }
  // Give the reader a member's key and value fields so it fills them in place.
  static std::string& key(Member& m) { return m.key; }
  static Value& value(Member& m) { return m.value; }
  void array(Value& out, Array&& items) { out = Value::array(std::move(items)); }
  void object(Value& out, Members&& members) { out = Value::object(std::move(members)); }

 private:
  // Held by reference, so spending here lowers the caller's budget and several literals read with
  // one budget share its limits.
  LiteralBudget& budget_;
};

// The literal's own texts for the parser's failures, which the engine's
// errors quote after "Invalid JSON literal: ".
std::string literal_message(json::ParseErrorCode code) {
  using C = json::ParseErrorCode;
  // Each kEnd... code reads the same as its kExpected... partner, so running out of input and
  // meeting a wrong byte give one message.
  switch (code) {
    case C::kTrailing:
      return "unexpected text after the JSON value";
    case C::kNesting:
      return "literal nested too deeply";
    case C::kEndExpectedKey:
    case C::kExpectedKey:
      return "expected a string key";
    case C::kEndExpectedColon:
    case C::kExpectedColon:
      return "expected ':'";
    case C::kEndExpectedCommaOrBracket:
    case C::kExpectedCommaOrBracket:
      return "expected ',' or ']'";
    case C::kEndExpectedCommaOrBrace:
    case C::kExpectedCommaOrBrace:
      return "expected ',' or '}'";
    case C::kUnterminatedString:
      return "unterminated string";
    case C::kNumberOutOfRange:
      return "number out of range";
    default:
      break;
  }
  // Codes for bad content inside a string read "invalid string"; every other code reads "expected
  // a JSON value".
  return json::is_string_content_error(code) ? "invalid string" : "expected a JSON value";
}

}  // namespace

base::Result<Value, LiteralError> parse_json(std::string_view text, LiteralBudget& budget) {
  LiteralBuilder builder(budget);
  json::Reader<LiteralBuilder> reader(text, builder, kMaxLiteralDepth);
  Value v;
  if (reader.read(v)) return v;
  const json::ReadFailure& f = reader.failure();
  // Budget and meter failures come back with limit set and an empty message, so the caller can
  // report them as limit errors; the offset is where reading stopped.
  if (f.code == json::ParseErrorCode::kLimit) return base::err(LiteralError{{}, f.offset, true});
  return base::err(LiteralError{literal_message(f.code), f.offset, false});
}

// Charges no budget; the text must be a number and nothing else, and its kind maps as for
// literals.
std::optional<Value> parse_json_number(std::string_view text) {
  auto n = json::parse_number(text);
  if (!n) return std::nullopt;
  return number_value(*n);
}

}  // namespace jmespath
