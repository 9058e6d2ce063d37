/*
 * Builds the globals a Starlark program reads on the evaluation's heap: `input` recursively, one
 * kind at a time, and `output` through its record writer, except that an error output is given as
 * its error value alone.
 */
#include "src/functions/expression/starlark/to_starlark.hpp"

#include <limits>

#include "lib/base/fault.hpp"
#include "lib/starlark/convert.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::expression::starlark {

::starlark::Value input_to_starlark(::starlark::Evaluation& ev,
                                    const input_value::InputValue& input) {
  // The plain kinds are built directly, as StarlarkSink builds them from the
  // value's writer (a key before its value, items before their container); a
  // content part goes through its record's writer.
  using input_value::InputValue;
  switch (input.kind()) {
    case InputValue::Kind::kRichContentPart:
      return to_starlark(ev, input);
    case InputValue::Kind::kObject: {
      const auto& entries = std::get<InputValue::Object>(input.value).entries;
      std::vector<std::pair<::starlark::Value, ::starlark::Value>> pairs;
      pairs.reserve(entries.size());
      for (const auto& [key, item] : entries) {
        // The key's string is made before its value is converted, so the heap sees each key before
        // its value, in the same order to_starlark would build them.
        const ::starlark::Value k = ev.string(key);
        pairs.emplace_back(k, input_to_starlark(ev, item));
      }
      // Entries keep the input object's order, so the dict's iteration order matches the input's.
      return ev.dict(pairs);
    }
    case InputValue::Kind::kArray: {
      const auto& items = std::get<InputValue::Array>(input.value);
      std::vector<::starlark::Value> values;
      values.reserve(items.size());
      // Every item is converted before the list is made, so a nested container is on the heap
      // before its parent.
      for (const InputValue& item : items) values.push_back(input_to_starlark(ev, item));
      return ev.list(values);
    }
    case InputValue::Kind::kString:
      return ev.string(std::get<std::string>(input.value));
    case InputValue::Kind::kInteger:
      return ev.integer(std::get<int64_t>(input.value));
    case InputValue::Kind::kNumber:
      return ev.floating(std::get<double>(input.value));
    case InputValue::Kind::kBoolean:
      return ::starlark::Value::boolean(std::get<bool>(input.value));
  }
  // Reached only for a kind outside the enumerators.
  QUORUM_FAULT("input_to_starlark: kind out of range");
}

::starlark::Value task_output_to_starlark(::starlark::Evaluation& ev,
                                          const params::TaskOutputOwned& out) {
  // An error output skips the record writer, so the program sees the error's JSON value and no
  // {"error": ...} wrapper around it.
  if (out.kind() == params::TaskOutputOwned::kErr) {
    return ::starlark::json_to_starlark(ev,
                                        std::get<params::TaskOutputOwned::kErr>(out.value).error);
  }
  return to_starlark(ev, out);
}

}  // namespace functions::expression::starlark
