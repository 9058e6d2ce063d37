// The result of a function check: success, or the first failure as one coded
// message ("XX00: text", a four-character code first). The message is the
// check's own text, so it is built where the failure is found and passed
// through unchanged by any check that calls another.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "lib/base/result.hpp"

namespace functions::check {

struct CheckError {
  std::string message;
};

template <class T = base::Unit>
using CheckResult = base::Result<T, CheckError>;

// `pattern` with each "{}" replaced, in order, by the next of `values`; a
// "{}" beyond the values is kept as it stands.
std::string format_message(std::string_view pattern,
                           std::initializer_list<std::string_view> values);

// A failure whose message is `pattern` filled with `values`.
inline base::Err<CheckError> fail(std::string_view pattern,
                                  std::initializer_list<std::string_view> values = {}) {
  return base::err(CheckError{format_message(pattern, values)});
}

inline CheckResult<> passed() { return base::Unit{}; }

}  // namespace functions::check
