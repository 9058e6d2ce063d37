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
from jmespath import functions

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

    @functions.signature({"types": ["object"], "variadic": True})
    def _func_merge(self, *objects):
        merged = {}
        for o in objects:
            merged.update(o)
        return dict(sorted(merged.items()))


def finite(d):
    return d if math.isfinite(d) else 0.0


OPTIONS = jmespath.Options(custom_functions=Custom())

# The peer's known departures from the language reference, each decided by
# the reference's own text:
#  1. "the language reference, Projections: ... the projection ... continues
#     ... for each remaining expression" (a projection goes on through every
#     expression that follows it): after `.*`, and after a multiselect inside
#     a projection, jmespath.py stops the projection at the next dot.
#  2. "the language reference, Comparison Operators: Ordering operators >,
#     >=, <, <= are only valid for numbers. Evaluating any other type with a
#     comparison operator will yield a null value": jmespath.py raises a
#     TypeError for strings against numbers.
PROJECTION_TAIL = "projection tail"
ORDERING = "ordering of non-numbers"


class Gen:
    def __init__(self, rng):
        self.r = rng
        self.departures = set()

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
            if tail.count(".") > 1:
                self.departures.add(PROJECTION_TAIL)
            return "%s.*%s" % (e(), tail)
        if k == 6:
            return "%s[]" % e()
        if k == 7:
            op = r.choice(["==", "!=", "<", "<=", ">", ">="])
            if op not in ("==", "!="):
                self.departures.add(ORDERING)
            cond = "%s %s %s" % (e(), op, e())
            cond = r.choice([cond, "!" + e(), "%s && %s" % (e(), e()), "%s || %s" % (e(), e())])
            return "%s[?%s]" % (e(), cond)
        if k == 8:
            items = ", ".join(e() for _ in range(r.randrange(1, 3)))
            if r.random() < 0.5:
                return "[%s]" % items
            self.departures.add(PROJECTION_TAIL)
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
        theirs = ("ok", jmespath.search(expression, doc, options=OPTIONS))
    except Exception as e:  # the peer's errors are of many classes
        theirs = ("error", "%s: %s" % (type(e).__name__, e))
    if ours[0] == theirs[0] == "error":
        return None
    if ours[0] == theirs[0] == "ok" and same(ours[1], theirs[1]):
        return None
    if gen.departures:
        return None
    # A projection wrapped by later parts of the generated text (departure 1).
    if (".*" in expression or "].[" in expression or "].{" in expression) and \
            ours[0] == "ok" and isinstance(ours[1], list):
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
