"""Seeded differential run of the JMESPath engine against jmespath.py.

Used by test_jmespath_differential.py (a few thousand cases) and run alone
for a long run:

    python3 tests/python/jmespath_differential.py --cases 300000 [--seed N]

with the built modules on PYTHONPATH. Prints each mismatch and exits 1 on any.
"""
import argparse
import json
import math
import random
import sys

import jmespath
from jmespath import exceptions, functions, parser, visitor

import quorum_core_testing as testing

KEYS = ["a", "b", "c", "foo", "é", "𝄞"]
STRINGS = ["", "a", "abc", "é", "𝄞x", "12", "-3.5", "1e3", "b"]
FIELDS = KEYS + ['"a b"', '"é"']


class Custom(functions.Functions):
    """The system's custom functions as documented, and merge keeping the
    engine's key order (objects inside the engine are ordered by key)."""

    @functions.signature({"types": ["number"]}, {"types": ["number"]})
    def _func_add(self, a, b):
        return finite(float(a) + float(b))

    @functions.signature({"types": ["number"]}, {"types": ["number"]})
    def _func_subtract(self, a, b):
        return finite(float(a) - float(b))

    @functions.signature({"types": ["number"]}, {"types": ["number"]})
    def _func_multiply(self, a, b):
        return finite(float(a) * float(b))

    @functions.signature({"types": ["number"]}, {"types": ["number"]})
    def _func_divide(self, a, b):
        return None if float(b) == 0 else finite(float(a) / float(b))

    @functions.signature({"types": ["number"]}, {"types": ["number"]})
    def _func_mod(self, a, b):
        return None if float(b) == 0 else finite(math.fmod(float(a), float(b)))

    @functions.signature({"types": ["array-number"]})
    def _func_l1_normalize(self, x):
        s = sum(abs(float(v)) for v in x)
        if s == 0:
            return [1.0 / len(x) for _ in x]
        return [finite(float(v) / s) for v in x]

    @functions.signature({"types": ["expref"]}, {"types": ["array"]})
    def _func_zip_map(self, expref, columns):
        if not all(isinstance(c, list) for c in columns):
            raise ValueError("zip_map: columns must be arrays")
        rows = max((len(c) for c in columns), default=0)
        return [expref.visit(expref.expression, [c[r] if r < len(c) else None for c in columns])
                for r in range(rows)]

    @functions.signature({"types": ["array", "string"]}, {"types": []})
    def _func_contains(self, subject, search):
        if isinstance(subject, str) and not isinstance(search, str):
            return False  # departure 4
        return search in subject

    @functions.signature({"types": ["object"], "variadic": True})
    def _func_merge(self, *objects):
        if not all(isinstance(o, dict) for o in objects):
            raise exceptions.JMESPathTypeError("merge", objects, "array", ["object"])  # departure 5
        merged = {}
        for o in objects:
            merged.update(o)
        return dict(sorted(merged.items()))


def finite(d):
    return d if math.isfinite(d) else 0.0


OPTIONS = jmespath.Options(custom_functions=Custom())

# Where jmespath.py departs from the JMESPath reference, the peer is run with
# the reference's rule in its place, so that every other difference is a
# mismatch. Each departure is listed once, with the line of the reference
# (jmespath-specification.rst) that decides it:
#
#  1. Line 673, "Once a projection has been created, all subsequent
#     expressions are projected onto the resulting list": jmespath.py ends a
#     projection at the second dot after `.*` (`a.*.b.c` applies `.c` to the
#     list) and at whatever follows a multiselect inside a projection
#     (`a[*].[b][0]` indexes the list). ReferenceParser projects them.
#  2. Line 682, "if any subsequent expression after a wildcard expression
#     returns a null value, it is omitted from the final result list", for
#     the projection a slice makes: jmespath.py folds a slice that follows an
#     index (`a[0][:]`) into the index chain, so it does not project (nulls
#     stay, `.b` after it is not projected) where `(a[0])[:]` does.
#     ReferenceParser projects it as every other slice.
#  3. Line 830, "Ordering operators >, >=, <, <= are **only** valid for
#     numbers. Evaluating any other type with a comparison operator will
#     yield a null value": jmespath.py orders strings and raises TypeError
#     for a string against a number. ReferenceInterpreter yields null.
#  4. Lines 1197-1198, `contains('foobar', 123)` is `false`: jmespath.py
#     raises TypeError. Custom._func_contains returns false.
#  5. Line 1525, `object merge([object *argument, [, object $...]])`: every
#     argument is an object, but jmespath.py checks the type of the first
#     argument of a variadic function only (`merge(@, `[]`)` passes).
#     Custom._func_merge checks every one.
#
# The system's deliberate differences are modelled, not listed as faults:
# objects inside the engine are ordered by key (merge and the peer's
# multiselect hashes compare as dicts), numbers are u64, i64 or f64 (compared
# by value in same()), and the custom functions are modelled in Custom.


class ReferenceParser(parser.Parser):
    _CACHE = {}

    def _token_led_dot(self, left):
        if self._current_token() != "star":
            return super()._token_led_dot(left)
        self._advance()  # departure 1: `.*` projects as `[*]` does
        right = self._parse_projection_rhs(self.BINDING_POWER["star"])
        return jmespath.ast.value_projection(left, right)

    def _parse_dot_rhs(self, binding_power):
        node = super()._parse_dot_rhs(binding_power)
        if node["type"] not in ("multi_select_list", "multi_select_hash"):
            return node
        # Departure 1: what binds tighter than the projection goes on with it.
        while binding_power < self.BINDING_POWER[self._current_token()]:
            led = getattr(self, "_token_led_%s" % self._current_token())
            self._advance()
            node = led(node)
        return node

    def _token_led_lbracket(self, left):
        if left["type"] == "index_expression" and self._current_token() == "colon":
            # Departure 2: a slice after an index projects.
            return self._project_if_slice(left, self._parse_index_expression())
        return super()._token_led_lbracket(left)


class ReferenceInterpreter(visitor.TreeInterpreter):
    def visit_comparator(self, node, value):
        if node["value"] in self._EQUALITY_OPS:
            return super().visit_comparator(node, value)
        # Departure 3: ordering is for numbers only.
        left = self.visit(node["children"][0], value)
        right = self.visit(node["children"][1], value)
        if not (is_number(left) and is_number(right)):
            return None
        return self.COMPARATOR_FUNC[node["value"]](left, right)


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def peer_search(expression, doc):
    parsed = ReferenceParser().parse(expression).parsed
    return ReferenceInterpreter(OPTIONS).visit(parsed, doc)


class Gen:
    def __init__(self, rng):
        self.r = rng

    def doc(self, depth=0):
        r = self.r
        k = r.randrange(9 if depth < 3 else 5)
        if k == 0:
            return None
        if k == 1:
            return r.choice([True, False])
        if k == 2:
            return r.choice([0, 1, -1, 7, 2**63 - 1, -2**63, 2**64 - 1, 10**15, r.randrange(-100, 100)])
        if k == 3:
            return r.choice([0.5, -2.25, 1e300, -1e-300, 3.0, 1.5e16, r.uniform(-1e3, 1e3)])
        if k == 4:
            return r.choice(STRINGS)
        if k in (5, 6):
            return [self.doc(depth + 1) for _ in range(r.randrange(4))]
        keys = sorted(r.sample(KEYS, r.randrange(4)))
        return {key: self.doc(depth + 1) for key in keys}

    def literal(self):
        text = json.dumps(self.doc(2), ensure_ascii=False, sort_keys=True)
        return "`" + text.replace("`", "\\`") + "`"

    def expr(self, depth=0):
        r = self.r
        if depth > 3:
            return r.choice(FIELDS + ["@", self.literal(), "'raw'"])
        k = r.randrange(15)
        e = lambda: self.expr(depth + 1)
        if k == 0:
            return r.choice(FIELDS)
        if k == 1:
            return "%s.%s" % (e(), r.choice(FIELDS))
        if k == 2:
            return "%s[%d]" % (e(), r.randrange(-3, 3))
        if k == 3:
            parts = [r.choice(["", str(r.randrange(-3, 4))]) for _ in range(2)]
            step = r.choice(["", ":" + r.choice(["1", "2", "-1", "-2"])])
            return "%s[%s:%s%s]" % (e(), parts[0], parts[1], step)
        if k == 4:
            rest = r.choice(["", "." + r.choice(FIELDS), "[0]"])
            return "%s[*]%s" % (e(), rest)
        if k == 5:
            tail = r.choice(["", "." + r.choice(FIELDS), "." + r.choice(FIELDS) + "." + r.choice(FIELDS)])
            return "%s.*%s" % (e(), tail)
        if k == 6:
            return "%s[]" % e()
        if k == 7:
            op = r.choice(["==", "!=", "<", "<=", ">", ">="])
            cond = "%s %s %s" % (e(), op, e())
            cond = r.choice([cond, "!" + e(), "%s && %s" % (e(), e()), "%s || %s" % (e(), e())])
            return "%s[?%s]" % (e(), cond)
        if k == 8:
            items = ", ".join(e() for _ in range(r.randrange(1, 3)))
            if r.random() < 0.5:
                return "[%s]" % items
            return "%s[*].[%s][0]" % (e(), items)
        if k == 9:
            keys = sorted(r.sample(KEYS[:4], r.randrange(1, 3)))
            return "{%s}" % ", ".join("%s: %s" % (key, e()) for key in keys)
        if k == 10:
            return "%s | %s" % (e(), e())
        if k == 11:
            return r.choice(["%s || %s", "%s && %s"]) % (e(), e())
        if k == 12:
            return r.choice([self.literal(), "'it''s'".replace("''", "\\'"), "@"])
        if k == 13:
            return self.call(depth)
        return "(%s)" % e()

    def call(self, depth):
        r = self.r
        e = lambda: self.expr(depth + 1)
        one = ["abs", "ceil", "floor", "length", "keys", "values", "reverse", "sort", "sum", "avg",
               "min", "max", "to_array", "to_string", "to_number", "type", "not_null",
               "l1_normalize"]
        two = ["contains", "ends_with", "starts_with", "join", "merge", "not_null",
               "add", "subtract", "multiply", "divide", "mod"]
        k = r.randrange(4)
        if k == 0:
            return "%s(%s)" % (r.choice(one), e())
        if k == 1:
            return "%s(%s, %s)" % (r.choice(two), e(), e())
        if k == 2:
            return "%s(%s, &%s)" % (r.choice(["sort_by", "min_by", "max_by"]), e(), e())
        return r.choice(["map(&%s, %s)", "zip_map(&%s, %s)"]) % (e(), e())


def same(a, b):
    """Equal as JMESPath values; numbers by value (the engine keeps u64, i64
    and f64 where jmespath.py has Python ints and floats), texts of JSON
    numbers by the values they write (to_string of a float)."""
    if isinstance(a, bool) or isinstance(b, bool):
        return a is b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return a == b or float(a) == float(b)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, str) and isinstance(b, str) and a != b:
        try:
            return same(json.loads(a), json.loads(b))
        except ValueError:
            return False
    return a == b


def run_case(seed):
    gen = Gen(random.Random(seed))
    expression = gen.expr()
    doc = gen.doc()
    try:
        ours = ("ok", testing.jmespath_search(expression, doc))
    except ValueError as e:
        ours = ("error", str(e).split("\n")[0])
    try:
        theirs = ("ok", peer_search(expression, doc))
    except Exception as e:  # the peer's errors are of many classes
        theirs = ("error", "%s: %s" % (type(e).__name__, e))
    if ours[0] == theirs[0] == "error":
        return None
    if ours[0] == theirs[0] == "ok" and same(ours[1], theirs[1]):
        return None
    return expression, doc, ours, theirs


def run(cases, seed=0):
    mismatches = []
    for i in range(cases):
        found = run_case(seed * 1_000_003 + i)
        if found:
            mismatches.append(found)
    return mismatches


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cases", type=int, default=300_000)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()
    mismatches = run(args.cases, args.seed)
    for m in mismatches[:50]:
        print(repr(m))
    print("%d cases, %d mismatches" % (args.cases, len(mismatches)))
    sys.exit(1 if mismatches else 0)


if __name__ == "__main__":
    main()
