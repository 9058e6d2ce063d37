/*
 * Converts between json::Value trees and engine Values by recursive descent; each helper writes
 * into an out parameter and returns false to abandon the whole walk. from_json bounds its
 * recursion by kMaxValueDepth and by the room base::NativeStack reports above a floor taken once
 * at entry, while to_json checks only that stack room. Either failure becomes one kLimit runtime
 * error at offset 0.
 */
#include "lib/jmespath/convert.hpp"

#include <cmath>

#include "lib/base/native_stack.hpp"

namespace jmespath {
namespace {

// depth counts the containers entered so far and is checked only on entering an array or object,
// so a scalar leaf adds no depth.
bool from_json_at(const json::Value& v, uint32_t depth, uintptr_t floor, Value& out) {
  switch (v.kind()) {
    case json::Kind::kNull:
      out = Value();
      return true;
    case json::Kind::kBool:
      out = Value::boolean(v.as_bool());
      return true;
    case json::Kind::kI64:
      out = Value::i64(v.as_i64());
      return true;
    case json::Kind::kU64:
      out = Value::u64(v.as_u64());
      return true;
    case json::Kind::kF64:
      out = Value::f64(v.as_f64());
      return true;
    case json::Kind::kString:
      out = Value::string(v.as_string());
      return true;
    case json::Kind::kArray: {
      if (depth >= kMaxValueDepth || !base::NativeStack::has_room(floor)) return false;
      // The array is sized up front and each slot is filled in place by the recursive call.
      Array items(v.as_array().size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (!from_json_at(v.as_array()[i], depth + 1, floor, items[i])) return false;
      }
      out = Value::array(std::move(items));
      return true;
    }
    case json::Kind::kObject: {
      if (depth >= kMaxValueDepth || !base::NativeStack::has_room(floor)) return false;
      Members members;
      members.reserve(v.as_object().size());
      for (const json::Member& m : v.as_object()) {
        // The member goes in with a null value first, and the recursion then fills that value
        // where it already sits; the reserve above keeps pushes from moving earlier members.
        members.push_back(Member{m.first, Value()});
        if (!from_json_at(m.second, depth + 1, floor, members.back().value)) return false;
      }
      out = Value::object(std::move(members));
      return true;
    }
  }
  // Reached only by a kind the cases above do not list, which makes from_json fail.
  return false;
}

// False where the thread's stack runs short.
bool to_json_at(const Value& v, uintptr_t floor, json::Value& out) {
  switch (v.type()) {
    case Type::kNull:
    // An expression reference has no JSON form and comes out as null.
    case Type::kExpref:
      out = json::Value();
      return true;
    case Type::kBool:
      out = json::Value(v.as_bool());
      return true;
    case Type::kI64:
      // The sign picks the kind: 5 becomes u64 5, while -5 stays i64 -5.
      if (v.as_i64() >= 0) {
        out = json::Value(static_cast<uint64_t>(v.as_i64()));
      } else {
        out = json::Value(v.as_i64());
      }
      return true;
    case Type::kU64:
      out = json::Value(v.as_u64());
      return true;
    case Type::kF64:
      // NaN and the infinities have no JSON form, so they become null.
      out = std::isfinite(v.as_f64()) ? json::Value(v.as_f64()) : json::Value();
      return true;
    case Type::kString:
      out = json::Value(v.as_string());
      return true;
    case Type::kArray: {
      if (!base::NativeStack::has_room(floor)) return false;
      json::Array items(v.as_array().size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (!to_json_at(v.as_array()[i], floor, items[i])) return false;
      }
      out = json::Value(std::move(items));
      return true;
    }
    case Type::kObject: {
      if (!base::NativeStack::has_room(floor)) return false;
      json::Object obj;
      obj.reserve(v.as_object().size());
      for (const Member& m : v.as_object()) {
        json::Value item;
        if (!to_json_at(m.value, floor, item)) return false;
        obj.push_back(m.key, std::move(item));
      }
      out = json::Value(std::move(obj));
      return true;
    }
  }
  return true;
}

}  // namespace

base::Result<Value, Error> from_json(const json::Value& v) {
  Value out;
  // The floor is taken from this frame, and every nested call measures its remaining stack against
  // it.
  if (!from_json_at(v, 0, base::NativeStack::floor(), out))
    return base::err(Error::runtime(ErrorCode::kLimit, "Value nested too deeply", 0));
  return out;
}

base::Result<json::Value, Error> to_json(const Value& v) {
  json::Value out;
  if (!to_json_at(v, base::NativeStack::floor(), out))
    return base::err(Error::runtime(ErrorCode::kLimit, "Value nested too deeply", 0));
  return out;
}

}  // namespace jmespath
