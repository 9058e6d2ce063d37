// The bounds every evaluation runs under.
//
// A program is hostile until proven otherwise: it may loop for a very long
// time, build huge values or nest its syntax without end while the caller
// holds the interpreter lock. Each bound below ends the evaluation with an
// ordinary error whose text names the bound that was hit. The values are far
// beyond what an expression program of this system needs (a few hundred
// items, a few thousand steps), and small enough that reaching any of them
// costs well under a second and a bounded amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/work_meter.hpp"

namespace starlark {

// Evaluation steps: one per statement, expression node, loop iteration and
// call, plus a charge proportional to the work of bulk operations: copying,
// repeating, sorting, joining and formatting, and the work that reads without
// allocating (searching, comparing, hashing, scanning strings for code
// points, big int arithmetic) at the rates of base::WorkMeter. Error text:
// "step limit".
inline constexpr uint64_t kMaxSteps = 10'000'000;

// The bulk work worth one step (about the 25 ns a step of the evaluator
// takes): 64 bytes read or compared, 16 bytes searched, 4 items visited. A
// step spends 25 units of the call's budget (base::CallBudget).
inline constexpr base::WorkMeter::Rates kWorkRates{1, 4, 16, 25};

// Bytes the evaluation's heap may hold: every string, list, tuple, dict, big
// int, closure and cell the program creates, plus the converted globals.
// Nothing is freed before the evaluation ends. Error text: "memory limit".
inline constexpr size_t kMaxHeapBytes = size_t{64} << 20;

// Bits of the magnitude of one int. Bigger ints are refused before they are
// computed, as part of the memory limit (a 2^65536 int prints 19,729 digits).
inline constexpr size_t kMaxIntBits = 65'536;

// Bytes of one program's text, checked before it is parsed: no string
// literal longer than the heap can be evaluated, and a call's work budget
// affords about half this much parsing. The parse tree and the literals'
// decoded text live in an arena of twice this size. Error text: "program
// size limit".
inline constexpr size_t kMaxProgramBytes = size_t{64} << 20;

// Nesting of brackets, unary operators, conditional expressions, lambdas and
// indented blocks while parsing. Error text: "nesting limit".
inline constexpr int kMaxParseDepth = 200;

// Height of an expression tree (a chain `a + b + c ...` of n terms has height
// n), so that resolving and evaluating it recurse a bounded number of times.
inline constexpr int kMaxExpressionHeight = 1'000;

// Syntax tree nodes of one program; a program of a million statements stops
// here, at parse time. Error text: "program size limit".
inline constexpr size_t kMaxNodes = 500'000;

// Starlark calls in progress (recursion is allowed up to this depth). Error
// text: "call depth limit".
inline constexpr int kMaxCallDepth = 200;

// Native recursion of the evaluator across calls: expression and statement
// nesting summed over every active call. Error text: "nesting limit".
inline constexpr int kMaxEvalDepth = 3'000;

// Nesting followed when printing, comparing, hashing or converting values.
// Error text: "nesting limit".
inline constexpr int kMaxValueDepth = 1'000;

}  // namespace starlark
