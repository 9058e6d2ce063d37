// The parsed form of one expression: a flat vector of nodes plus side pools.
//
// Nodes refer to each other by index into `nodes`; a parse allocates a handful
// of vectors, never one object per node, and the whole tree is dropped at once.
//
// Invariants:
//  1. A node's children have smaller indices than the node itself (children are
//     built first), so `root` is the last node and no index points forward.
//  2. Every string range (start, length) lies inside `strings`, whose first
//     `text_size` bytes are the expression text itself: unquoted names are
//     ranges of the text, decoded quoted names are appended after it.
//  3. `offset` of every node is a byte offset into the expression text, used
//     only to place error carets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/jmespath/value.hpp"

namespace jmespath {

// ORDER NodeKind: the payload of each kind, by field.
enum class NodeKind : uint8_t {
  kCurrent,           // @, or the implied current node of a projection: no payload
  kField,             // a: name start in strings, b: name length
  kLiteral,           // a: index into literals
  kIndex,             // a: index into ints (one entry)
  kSlice,             // a: index into ints (start, stop, step); op: bits 1/2/4 = part present
  kSubexpr,           // a: lhs, b: rhs evaluated on the lhs result (also index chains)
  kPipe,              // a: lhs, b: rhs evaluated on the lhs result, projections stop
  kProjection,        // a: lhs, b: rhs applied to each element of the lhs array
  kValueProjection,   // a: lhs, b: rhs applied to each value of the lhs object
  kFilterProjection,  // a: lhs, b: rhs, c: condition; rhs over the elements passing c
  kFlatten,           // a: child whose array result is flattened one level
  kOr,                // a, b
  kAnd,               // a, b
  kNot,               // a
  kCompare,           // op: Comparator, a: lhs, b: rhs
  kMultiList,         // a: start in lists, b: count of child nodes
  kMultiHash,         // a: start in lists, b: count of (key start, key length, node) triples
  kFunction,  // a: runtime function index or kNoFunction, b: start in lists, c: argument count
  kExpref,    // a: the referenced expression
};

enum class Comparator : uint8_t { kEq, kNe, kLt, kLte, kGt, kGte };

struct Node {
  NodeKind kind = NodeKind::kCurrent;
  uint8_t op = 0;
  uint32_t offset = 0;
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
};

struct Ast {
  std::vector<Node> nodes;
  std::vector<uint32_t> lists;
  std::vector<int64_t> ints;
  std::vector<Value> literals;
  std::string strings;
  uint32_t text_size = 0;
  uint32_t root = 0;

  std::string_view text() const { return std::string_view(strings).substr(0, text_size); }
  std::string_view string(uint32_t start, uint32_t length) const {
    return std::string_view(strings).substr(start, length);
  }
};

}  // namespace jmespath
