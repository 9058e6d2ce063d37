#include "lib/jmespath/convert.hpp"

#include <cmath>

#include "lib/base/fault.hpp"

namespace jmespath {
namespace {

bool from_json_at(const json::Value& v, uint32_t depth, Value& out) {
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
      if (depth >= kMaxValueDepth) return false;
      Array items(v.as_array().size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (!from_json_at(v.as_array()[i], depth + 1, items[i])) return false;
      }
      out = Value::array(std::move(items));
      return true;
    }
    case json::Kind::kObject: {
      if (depth >= kMaxValueDepth) return false;
      Members members;
      members.reserve(v.as_object().size());
      for (const json::Member& m : v.as_object()) {
        members.push_back(Member{m.first, Value()});
        if (!from_json_at(m.second, depth + 1, members.back().value)) return false;
      }
      out = Value::object(std::move(members));
      return true;
    }
  }
  return false;
}

json::Value to_json_at(const Value& v) {
  switch (v.type()) {
    case Type::kNull:
    case Type::kExpref:
      return json::Value();
    case Type::kBool:
      return json::Value(v.as_bool());
    case Type::kI64:
      if (v.as_i64() >= 0) return json::Value(static_cast<uint64_t>(v.as_i64()));
      return json::Value(v.as_i64());
    case Type::kU64:
      return json::Value(v.as_u64());
    case Type::kF64:
      if (!std::isfinite(v.as_f64())) return json::Value();
      return json::Value(v.as_f64());
    case Type::kString:
      return json::Value(v.as_string());
    case Type::kArray: {
      json::Array items;
      items.reserve(v.as_array().size());
      for (const Value& e : v.as_array()) items.push_back(to_json_at(e));
      return json::Value(std::move(items));
    }
    case Type::kObject: {
      json::Object obj;
      obj.reserve(v.as_object().size());
      for (const Member& m : v.as_object()) obj.push_back(m.key, to_json_at(m.value));
      return json::Value(std::move(obj));
    }
  }
  return json::Value();
}

}  // namespace

base::Result<Value, Error> from_json(const json::Value& v) {
  Value out;
  if (!from_json_at(v, 0, out))
    return base::err(Error::runtime(ErrorCode::kLimit, "Value nested too deeply", 0));
  return out;
}

json::Value to_json(const Value& v) {
  if (v.depth() > kMaxValueDepth) QUORUM_FAULT("jmespath::to_json: value nested too deeply");
  return to_json_at(v);
}

}  // namespace jmespath
