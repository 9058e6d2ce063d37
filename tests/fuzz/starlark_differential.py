"""Differential run of the Starlark engine against starlark-rust (the
starlark-pyo3 package, a test-only peer): seeded small programs (arithmetic
with big ints and negative floor division, string methods, slicing,
comprehensions, dict order, % and format, conversions, runtime errors) run on
both engines, which must agree on the value or both fail.

Each program ends with `repr(...)` of its result, so both engines give one
string. The dialect's deliberate differences and the peer's departures from
the Starlark language definition are listed once, in DIFFERENCES; the
generator leaves those constructs out, except the repr escapes, which are
compared after decoding.

The long run (a short one runs in tests/python/test_starlark_differential.py)
prints the mismatches it finds; 300,000 cases from seed 1 find about a
hundred, each one of the peer's departures listed in DIFFERENCES (most are
programs that compute with repr text):

    PYTHONPATH=build/dev/python_module:build/dev/testing_module \\
        python3 tests/fuzz/starlark_differential.py --cases 300000
"""
import argparse
import random
import re
import sys
import time

import starlark as peer

import quorum_core_testing as testing

# What the generator leaves out, and why. "dialect": this system's Starlark
# differs from the peer's on purpose; "peer": the peer departs from the
# language definition and our engine follows it.
DIFFERENCES = [
    ("dialect", "abs, float, sum, round",
     "native functions of this system: abs and float take only ints and floats and return a "
     "float, sum and round are added (the peer has neither, and its abs(-3) is 3)"),
    ("dialect", "while, set, print, struct, and the peer's other extra globals",
     "this dialect has none of them"),
    ("dialect", "string.codepoints, elem_ords, codepoint_ords",
     "not in this dialect; the language definition has them only as a TODO"),
    ("dialect", "len, slicing and indexing of strings beyond ASCII in the peer's UTF-8 sense",
     "strings are sequences of code points here, as both engines do; no difference remains"),
    ("dialect", "top-level if and for, re-binding globals",
     "allowed here, as in the peer; the language definition refuses them"),
    ("peer", "repr of non-ASCII text: the peer writes \\xe9 for é",
     "\"When applied to a string containing valid text, repr returns a string literal that "
     "denotes that string\"; \\xe9 is no valid literal (\"non-ASCII hex escape\"). Escapes are "
     "decoded before comparing; what a program computes from repr text (its length, slices, "
     "counts, case) still differs, and the long run reports it"),
    ("peer", "ordering lists and tuples whose items are equal but have no order ([{}] <= [{}], "
     "sorted([(None,), (None,)]))",
     "sequences compare lexicographically and equal items are passed over; the peer fails "
     "on the items' types"),
    ("peer", "%f of -0.0 (\"-0.000000\" here) and %G of an infinity (\"+INF\" here)",
     "the peer drops the sign of zero and keeps inf in lower case; the language definition "
     "leaves both to the float format"),
    ("peer", "S.elems(): the peer's value has type and repr \"iterator\"",
     "\"Its type is \"string.elems\", and its string representation is of the form "
     "\"...\".elems()\"; only list(S.elems()) is compared"),
    ("dialect", "the %i conversion",
     "accepted here, as the Go engine does; not in the language definition's table of "
     "conversions, and the peer refuses it"),
    ("peer", "ints beyond 32 bits as indices, slice bounds, counts and range bounds",
     "the peer refuses them (\"too big to fit in i32\"); the language definition has one int "
     "type, and x[i] fails only when i is out of range"),
    ("peer", "int(\"1_0\")", "\"x is interpreted as a sequence of digits\"; the peer accepts the "
     "underscore"),
    ("peer", "S.replace(old, new, count) with a negative count",
     "\"If the optional argument count ... is non-negative, it specifies a maximum number of "
     "occurrences to replace\": a negative count replaces all; the peer fails"),
    ("peer", "str and repr of floats: the peer writes 7 significant digits",
     "\"The compact form %g is also used by str(float). Its result uses the least precision "
     "required to accurately represent the value\"; floats are compared to a relative 1e-6, "
     "and the peer's wrong carries (1.0 - 1e10 as -9e+09, 7e+300 as 6e+300) remain"),
    ("peer", "x << n of ints that fit 32 bits, where the result does not",
     "the peer wraps (3 << 30 is -1073741824); ints are exact in the language definition. "
     "Shifts are made only from big ints or to the right"),
    ("peer", "int(\"0x1f\") without a base",
     "\"If x is a string, it is interpreted as a sequence of digits in the specified base, "
     "decimal by default\"; a prefix is permitted only with its base or base 0"),
    ("peer", "a float whose 7-digit rounding carries (1.0 - 1e10 prints as -9e+09)",
     "a wrong value, see the float entry above; floats near powers of ten are not drawn"),
    ("peer", "the final sigma in S.title() and S.capitalize()",
     "both lower letters as lower() does, and the peer's lower() makes the final sigma while "
     "its title() and capitalize() do not; capital sigma is not drawn for them"),
    ("peer", "%x, %X and %o of ints beyond 64 bits", "the peer prints them as floats"),
    ("peer", "s[i:i:1] with an explicit step", "the peer gives the whole string, not \"\""),
    ("peer", "unpacking S.elems() into variables", "the peer's iterator has no length to unpack"),
    ("peer", "S.title() of a code point whose titlecase differs from its uppercase "
     "(ǅ, ﬁ, ß, ᾳ): the peer upper-cases it",
     "\"S.title() returns a copy of the string S with letters converted to titlecase\""),
]

# Letters and marks that exercise the case tables: full mappings (ß, İ, ŉ,
# ﬁ), the final sigma (Σ and a combining acute accent), titlecase digraphs
# are left out of title() (DIFFERENCES).
ALPHABET = "abcxyzABCXYZ019 _-.,'é" + "ßİΣσΑΩ\u0301ŉ😿\t\n"
TITLE_SAFE = "abcxyzABCXYZ019 _-.,'éσΑΩ\u0301😿\t\n"


class Gen:
    """Expressions of one type each, over a few variables bound in the
    program's first lines."""

    def __init__(self, rng):
        self.r = rng

    def pick(self, *xs):
        return self.r.choice(xs)

    # --- literals -----------------------------------------------------------
    def str_lit(self, alphabet=ALPHABET, n=None):
        n = self.r.randint(0, 6) if n is None else n
        s = "".join(self.r.choice(alphabet) for _ in range(n))
        return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") \
            .replace("\t", "\\t") + '"'

    def int_lit(self):
        r = self.r.random()
        if r < 0.6:
            return str(self.r.randint(-12, 12))
        if r < 0.8:
            return self.pick("2147483647", "2147483648", "-2147483649", "9223372036854775807",
                             "-9223372036854775808", "9223372036854775808", "0x7f", "0o17")
        return "(%d << %d)" % (self.r.choice([1, -1, 3, -7]), self.r.randint(64, 130))

    def small(self, d=0):
        """An int where the peer takes only 32 bits (DIFFERENCES)."""
        return self.pick(str(self.r.randint(-8, 8)), "len(s)", "len(l)")

    def float_lit(self):
        return self.pick("0.5", "-2.25", "3.0", "4.5e9", "-0.0", "0.1", "1e300", "2.5e-3", "7.0")

    # --- typed expressions ---------------------------------------------------
    def int_(self, d=2):
        if d <= 0:
            return self.pick(self.int_lit(), "i", "len(s)")
        c = self.r.randint(0, 11)
        if c <= 3:
            op = self.pick("+", "-", "*", "//", "%", "&", "|", "^", "//", "%")
            return "(%s %s %s)" % (self.int_(d - 1), op, self.int_(d - 1))
        if c == 4:
            return "(%s >> %d)" % (self.int_(d - 1), self.r.randint(0, 70))
        if c == 5:
            return "len(%s)" % self.pick(self.str_(d - 1), self.list_(d - 1))
        if c == 6:
            m = self.pick("find", "rfind", "count", "index", "rindex")
            return "%s.%s(%s)" % (self.str_(d - 1), m, self.str_(0))
        if c == 7:
            return "int(%s)" % self.pick(self.float_(0), self.str_lit("0123456789-", 3),
                                         '"%s"' % self.pick("-42", "007", "+5", " 12"))
        if c == 8:
            return "-%s" % self.int_(d - 1)
        if c == 9:
            # An int list: an item of another type times a big int would make
            # the peer, which has no memory bound, allocate gigabytes.
            return "%s[%s]" % (self.int_list(d - 1), self.small())
        if c == 10:
            return "ord(%s)" % self.str_lit(ALPHABET.replace("\u0301", ""), 1)
        return self.int_lit()

    def float_(self, d=2):
        if d <= 0:
            return self.pick(self.float_lit(), "f")
        c = self.r.randint(0, 3)
        if c == 0:
            op = self.pick("+", "-", "*", "/", "//", "%")
            return "(%s %s %s)" % (self.float_(d - 1), op,
                                   self.pick(self.float_(d - 1), self.int_(d - 1)))
        if c == 1:
            return "(%s / %s)" % (self.int_(d - 1), self.int_(d - 1))
        if c == 2:
            return "float(%s)" % self.int_(d - 1)
        return self.float_lit()

    def str_(self, d=2):
        if d <= 0:
            return self.pick(self.str_lit(), "s")
        c = self.r.randint(0, 14)
        if c == 0:
            return "(%s + %s)" % (self.str_(d - 1), self.str_(d - 1))
        if c == 1:
            return "(%s * %d)" % (self.str_(d - 1), self.r.randint(-1, 3))
        if c == 2:
            return "%s[%s]" % (self.str_(d - 1), self.slice_())
        if c == 3:
            return "%s[%s]" % (self.str_(d - 1), self.small())
        if c == 4:
            m = self.pick("lower", "upper", "strip", "lstrip", "rstrip")
            return "%s.%s()" % (self.str_(d - 1), m)
        if c == 5:
            return "%s.%s()" % (self.str_lit(TITLE_SAFE), self.pick("title", "capitalize"))
        if c == 6:
            m = self.pick("strip", "lstrip", "rstrip", "removeprefix", "removesuffix")
            return "%s.%s(%s)" % (self.str_(d - 1), m, self.str_(0))
        if c == 7:
            return "%s.replace(%s, %s%s)" % (self.str_(d - 1), self.str_(0), self.str_(0),
                                             self.pick("", ", %d" % self.r.randint(0, 3)))
        if c == 8:
            return "%s.join(%s)" % (self.str_(0), self.pick(self.str_list(d - 1),
                                                              "%s.elems()" % self.str_(0)))
        if c == 9:
            return self.percent(d)
        if c == 10:
            return self.format(d)
        if c == 11:
            return "%s(%s)" % (self.pick("str", "repr"), self.any_(d - 1))
        if c == 12:
            return "chr(%d)" % self.pick(65, 233, 931, 0x1F63F, 0x10FFFF, 0x110000, -1)
        if c == 13:
            return "(%s if %s else %s)" % (self.str_(d - 1), self.bool_(d - 1), self.str_(d - 1))
        return self.str_lit()

    def percent(self, d):
        convs = [("d", self.int_), ("x", self.small), ("X", self.small),
                 ("o", self.small), ("s", self.any_), ("r", self.any_), ("e", self.float_),
                 ("f", self.float_), ("g", self.float_), ("E", self.float_), ("G", self.float_)]
        chosen = [self.r.choice(convs) for _ in range(self.r.randint(1, 3))]
        fmt = "-".join("%" + c for c, _ in chosen) + self.pick("", "%%")
        args = [f(d - 1) for _, f in chosen]
        if len(args) == 1 and self.r.random() < 0.5:
            return '("%s" %% %s)' % (fmt, args[0])
        return '("%s" %% (%s,))' % (fmt, ", ".join(args))

    def format(self, d):
        n = self.r.randint(0, 3)
        fields = self.pick("{}", "{!r}", "{!s}")
        if self.r.random() < 0.5:
            text = "{} " * n + self.pick("", "{{}}", "x")
        else:
            text = " ".join("{%d}" % self.r.randint(0, n) for _ in range(n)) + fields * 0
        args = [self.any_(d - 1) for _ in range(n)]
        return '"%s".format(%s)' % (text, ", ".join(args))

    def bool_(self, d=2):
        if d <= 0:
            return self.pick("True", "False", "b")
        c = self.r.randint(0, 7)
        if c == 0:
            op = self.pick("==", "!=", "<", "<=", ">", ">=")
            t = self.pick(self.int_, self.str_, self.float_, self.list_)
            return "(%s %s %s)" % (t(d - 1), op, t(d - 1))
        if c == 1:
            return "(%s %s %s)" % (self.str_(0), self.pick("in", "not in"), self.str_(d - 1))
        if c == 2:
            return "(%s in %s)" % (self.small(), self.pick(self.list_(d - 1), self.dict_(d - 1)))
        if c == 3:
            m = self.pick("isalnum", "isalpha", "isdigit", "islower", "isupper", "isspace",
                          "istitle")
            return "%s.%s()" % (self.str_(d - 1), m)
        if c == 4:
            m = self.pick("startswith", "endswith")
            return "%s.%s(%s)" % (self.str_(d - 1), m, self.str_(0))
        if c == 5:
            return "(not %s)" % self.bool_(d - 1)
        if c == 6:
            return "(%s %s %s)" % (self.any_(d - 1), self.pick("and", "or"), self.any_(d - 1))
        return "bool(%s)" % self.any_(d - 1)

    def slice_(self):
        def part():
            return self.pick("", self.small())
        if self.r.random() < 0.3:
            # The peer gives the whole string for s[i:i:k] (DIFFERENCES).
            return "::" + str(self.r.choice([-3, -2, -1, 2, 3, 0]))
        return "%s:%s" % (part(), part())

    def str_list(self, d):
        c = self.r.randint(0, 4)
        if c == 0:
            return "%s.split(%s)" % (self.str_(d), self.pick("", self.str_lit(ALPHABET, 1),
                                                            '" "', '"ab"'))
        if c == 1:
            return "%s.rsplit(%s, %d)" % (self.str_(d), self.pick('" "', '"a"', "None"),
                                          self.r.randint(-1, 2))
        if c == 2:
            return "%s.splitlines(%s)" % (self.str_(d), self.pick("", "True", "False"))
        if c == 3:
            return "list(%s.elems())" % self.str_lit()
        return "[%s]" % ", ".join(self.str_(0) for _ in range(self.r.randint(0, 3)))

    def list_(self, d=2):
        if d <= 0:
            return self.pick("l", "[]", "[%s, %s]" % (self.int_(0), self.str_(0)))
        c = self.r.randint(0, 12)
        if c == 0:
            return "[%s]" % ", ".join(self.any_(d - 1) for _ in range(self.r.randint(0, 4)))
        if c == 1:
            return "[%s for x in %s%s]" % (
                self.pick("x", "(x, x)", "str(x)", "x * 2"), self.list_(d - 1),
                self.pick("", " if x", " if type(x) == \"int\""))
        if c == 2:
            return "sorted(%s%s)" % (self.pick(self.list_(d - 1), self.str_list(d - 1),
                                              self.int_list(d - 1)),
                                     self.pick("", ", reverse=True", ", key=str", ", key=repr"))
        if c == 3:
            return "list(range(%s))" % ", ".join(self.small()
                                                for _ in range(self.r.randint(1, 3)))
        if c == 4:
            return "(%s + %s)" % (self.list_(d - 1), self.list_(d - 1))
        if c == 5:
            return "(%s * %s)" % (self.list_(d - 1), self.r.randint(-1, 3))
        if c == 6:
            return "%s[%s]" % (self.list_(d - 1), self.slice_())
        if c == 7:
            return self.str_list(d - 1)
        if c == 8:
            return "list(%s.%s())" % (self.dict_(d - 1), self.pick("keys", "values", "items"))
        if c == 9:
            return "%s(%s)" % (self.pick("enumerate", "reversed", "zip", "list"),
                               self.list_(d - 1))
        if c == 10:
            return "list(%s)" % self.pick(
                "%s.%s(%s)" % (self.str_(d - 1), self.pick("partition", "rpartition"),
                               self.str_lit(ALPHABET, 1)),
                "zip(%s, %s)" % (self.list_(d - 1), self.str_list(d - 1)))
        if c == 11:
            return self.int_list(d - 1)
        return "l"

    def int_list(self, d):
        return "[%s for %s in %s]" % (
            self.pick("i * i", "i // 3", "-i % 5", "i << 40"), "i",
            self.pick("range(%d)" % self.r.randint(0, 6), "range(%d, %d, %d)" % (
                self.r.randint(-5, 5), self.r.randint(-5, 5), self.pick(1, 2, -1, -3))))

    def dict_(self, d=2):
        if d <= 0:
            return self.pick("m", "{}")
        c = self.r.randint(0, 4)
        if c == 0:
            keys = [self.pick(self.int_(0), self.str_(0)) for _ in range(self.r.randint(0, 4))]
            return "{%s}" % ", ".join("%s: %s" % (k, self.any_(0)) for k in keys)
        if c == 1:
            return "{%s: %s for i in %s}" % (self.pick("i", "str(i)", "i % 3"),
                                              self.pick("i", "-i"), self.int_list(d - 1))
        if c == 2:
            return "dict(%s)" % self.pick("zip(%s, %s)" % (self.list_(d - 1), self.list_(d - 1)),
                                          "%s, k=1" % self.dict_(d - 1))
        if c == 3:
            return "(%s | %s)" % (self.dict_(d - 1), self.dict_(d - 1))
        return "m"

    def any_(self, d=2):
        return self.r.choice([self.int_, self.float_, self.str_, self.bool_, self.list_,
                              self.dict_, self.tuple_, lambda d: "None"])(d)

    def tuple_(self, d=2):
        items = [self.any_(d - 1) for _ in range(self.r.randint(0, 3))]
        return "(%s%s)" % (", ".join(items), "," if len(items) == 1 else "")

    # --- programs -----------------------------------------------------------
    def statement(self):
        c = self.r.randint(0, 9)
        if c == 0:
            return "l.%s" % self.pick(
                "append(%s)" % self.any_(1), "extend(%s)" % self.list_(1),
                "insert(%s, %s)" % (self.small(), self.any_(0)), "pop(%s)" % self.small(),
                "pop()", "remove(%s)" % self.any_(0), "clear()")
        if c == 1:
            return "l += %s" % self.pick(self.list_(1), self.tuple_(1), self.dict_(1),
                                         "range(3)", "%s.elems()" % self.str_(0))
        if c == 2:
            return "m[%s] = %s" % (self.pick(self.int_(0), self.str_(0)), self.any_(1))
        if c == 3:
            return "m.%s" % self.pick(
                "pop(%s%s)" % (self.str_(0), self.pick("", ", None")),
                "setdefault(%s, %s)" % (self.int_(0), self.any_(0)),
                "update(%s)" % self.dict_(1), "clear()", "popitem()",
                "get(%s)" % self.str_(0))
        if c == 4:
            return "i %s= %s" % (self.pick("+", "-", "*", "//", "%", "|", "&", "^"), self.int_(1))
        if c == 5:
            return "s %s= %s" % (self.pick("+", "*"), self.pick(self.str_(1), str(self.r.randint(0, 3))))
        if c == 6:
            return "for x in %s:\n  %s" % (self.pick(self.list_(1), "range(%d)" % self.r.randint(0, 5),
                                                    "%s.elems()" % self.str_(0), "m"),
                                           self.pick("l.append(x)", "i += 1",
                                                     "if x:\n    break", "if not x:\n    continue\n  s += str(x)"))
        if c == 7:
            return "def g(a, b=%s, *args, **kw):\n  return [a, b, args, kw]\nr = g(%s)" % (
                self.any_(0), ", ".join(
                    [self.any_(0) for _ in range(self.r.randint(0, 3))]
                    + self.pick([], ["b=%s" % self.any_(0)], ["z=1"], ["a=1"])))
        if c == 8:
            return "a, b = %s" % self.pick(self.list_(1), self.tuple_(1))
        return "f = %s" % self.float_(1)

    def program(self):
        lines = [
            "i = %s" % self.int_lit(),
            "f = %s" % self.float_lit(),
            "s = %s" % self.str_lit(),
            "b = %s" % self.pick("True", "False"),
            "l = [%s]" % ", ".join(self.any_(0) for _ in range(self.r.randint(0, 3))),
            "m = {%s}" % ", ".join('"k%d": %s' % (k, self.any_(0))
                                   for k in range(self.r.randint(0, 3))),
        ]
        for _ in range(self.r.randint(0, 3)):
            lines.append(self.statement())
        result = self.pick(self.int_, self.float_, self.str_, self.bool_, self.list_,
                           self.dict_, self.tuple_)(self.r.randint(1, 3))
        lines.append("repr([%s, l, m, i, s])" % result)
        return "\n".join(lines)


# An escape of a code point, at any depth of repr of repr (the generated
# strings hold no backslash of their own, so every backslash is an escape's).
_ESCAPE = re.compile(r"\\+(x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8})")


def decode_escapes(text):
    """The repr text with the \\x, \\u and \\U escapes of code points beyond
    ASCII written as the code points themselves."""
    def one(m):
        c = int(m.group(1)[1:], 16)
        return chr(c) if c > 0x7F and not 0xD800 <= c <= 0xDFFF else m.group(0)
    return _ESCAPE.sub(one, text)


_GLOBALS = peer.Globals.standard()


def _dialect():
    # This system's dialect: top-level statements allowed, f-strings and
    # positional-only parameters refused.
    d = peer.Dialect.extended()
    d.enable_top_level_stmt = True
    d.enable_f_strings = False
    d.enable_positional_only_arguments = False
    return d


_DIALECT = _dialect()


def run_peer(program):
    """The peer's result string, or None when the program fails."""
    try:
        module = peer.Module()
        return peer.eval(module, peer.parse("expression", program, _DIALECT), _GLOBALS)
    except peer.StarlarkError:
        return None


def run_ours(program):
    try:
        return testing.starlark_eval(program)
    except ValueError as e:
        if not str(e).startswith("starlark evaluation error"):
            raise AssertionError("%s\n%s" % (program, e))
        return None


_FLOAT = re.compile(r"-?(?:\d+\.\d*(?:e[+-]?\d+)?|\d+e[+-]?\d+)")


def same(ours, theirs):
    """Equal texts once escapes are decoded, with floats equal to 6
    significant digits."""
    a, b = decode_escapes(ours), decode_escapes(theirs)
    if _FLOAT.split(a) != _FLOAT.split(b):
        return False
    fa, fb = [float(x) for x in _FLOAT.findall(a)], [float(x) for x in _FLOAT.findall(b)]
    return all(x == y or abs(x - y) <= 1e-6 * max(abs(x), abs(y)) for x, y in zip(fa, fb))


def compare(program):
    """(None, whether both failed) when the engines agree, else (a text that
    shows the difference, False)."""
    ours, theirs = run_ours(program), run_peer(program)
    if ours is None and theirs is None:
        return None, True
    if ours is not None and theirs is not None and same(ours, theirs):
        return None, False
    return "program:\n%s\nours:  %r\npeer:  %r" % (program, ours, theirs), False


def run(cases, seed):
    """Runs `cases` programs from `seed`; returns (mismatches, failures)."""
    mismatches, failures = [], 0
    rng = random.Random(seed)
    gen = Gen(rng)
    for _ in range(cases):
        program = gen.program()
        found, failed = compare(program)
        if found:
            mismatches.append(found)
        failures += failed
    return mismatches, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cases", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--show", type=int, default=10, help="mismatches to print")
    args = parser.parse_args()
    start = time.perf_counter()
    mismatches, failures = run(args.cases, args.seed)
    for m in mismatches[:args.show]:
        print(m, end="\n\n")
    print("%d cases (%d failing in both), %d mismatches, %.1f s" % (
        args.cases, failures, len(mismatches), time.perf_counter() - start))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
