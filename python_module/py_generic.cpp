/*
 * Entry points over read_generic: a free JSON value built in a tree, or compact JSON text appended
 * to a caller's string.
 */
#include "python_module/py_generic.hpp"

namespace pymod {

record::Result<json::Value> json_from_py(PyObject* o, int depth, ReadBudget& budget) {
  record::ContainerStack<record::JsonTree> tree;
  QUORUM_CHECK(read_generic(o, depth, budget, tree));
  return tree.take();
}

// A fresh budget at depth zero: this read is whole, not part of another.
record::Status compact_json_from_py(PyObject* o, std::string& out) {
  ReadBudget budget;
  JsonTextBuilder text(out);
  return read_generic(o, 0, budget, text);
}

// Charges the source's own budget at its depth, so the part counts toward the enclosing read.
record::Result<json::Value> PySource::read_json_value() {
  return json_from_py(obj_, depth_, *budget_);
}

}  // namespace pymod
