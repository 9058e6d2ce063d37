"""Fuzzes the Python boundary of quorum_core and quorum_core_testing.

Builds hostile Python values from the fuzzer's bytes (deep containers,
surrogates, huge ints, NaN, dataclasses, lying mappings and sequences,
cycles) and hands them to every entry that reads Python values. Only
ValueError, TypeError, OverflowError, NotImplementedError and MemoryError
are clean outcomes; anything else (quorum_core.NativeFault above all) is a
finding and stops the run.

Not part of the test suite. Run with a sanitizer build:

  LD_PRELOAD=$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so) \
  ASAN_OPTIONS=detect_leaks=0 \
  PYTHONPATH=<build>/python_module:<build>/testing_module \
  python3 tests/fuzz/fuzz_python_boundary.py -max_total_time=600 -timeout=20

Under a preloaded sanitizer runtime libFuzzer gets no coverage; replay and
mutate a corpus made by a run without sanitizers instead:

  ... python3 tests/fuzz/fuzz_python_boundary.py --mutate CORPUS_DIR SECONDS

or, to watch memory on a loop of mostly failing calls (no sanitizers):

  PYTHONPATH=... python3 tests/fuzz/fuzz_python_boundary.py --rss [ROUNDS [CORPUS_DIR]]
"""
import collections.abc
import dataclasses
import os
import random
import sys

import atheris

import quorum_core
import quorum_core_testing as testing

CLEAN = (ValueError, TypeError, OverflowError, NotImplementedError, MemoryError)
MAX_DEPTH = 200

KEYS = [
    "role", "content", "type", "text", "image_url", "url", "detail", "name", "code", "message",
    "remote", "owner", "repository", "commit", "weight", "invert", "$jmespath", "$starlark",
    "$special", "items", "context", "anyOf", "properties", "required", "minimum", "maximum",
    "enum", "minItems", "maxItems", "file", "file_data", "file_id", "filename", "file_url",
    "input_audio", "data", "format", "video_url", "tool_calls", "function", "arguments", "id",
    "reasoning", "refusal", "tool_call_id", "enabled", "tags", "color", "shape", "radius",
    "side", "filled", "extra", "flag", "count", "error", "description", "output", "input",
    "a", "b", "list",
]
WORDS = [
    "user", "system", "developer", "assistant", "tool", "text", "image_url", "input_audio",
    "input_video", "video_url", "file", "integer", "number", "string", "boolean", "object",
    "array", "image", "audio", "video", "low", "high", "auto", "github", "filesystem", "mock",
    "circle", "square", "red", "green", "input", "output", "task_output_l1_normalized",
    "task_output_weighted_sum", "input_items_output_length",
    "input_items_optional_context_split", "input_items_optional_context_merge", "function",
    "wav", "mp3", "", "\ud800", "a\x00b", "\U0001f600", "9" * 40, "-0", "1e999", "NaN",
]
JMES = [
    "input", "@", "input.list", "input.*", "[0]", "[-1]", "[::-1]", "[::0]", "[]", "[*]",
    "length(@)", "keys(@)", "values(@)", "sort(@)", "to_string(@)", "to_number(@)", "sum(@)",
    "max(@)", "min(@)", "avg(@)", "join(',', @)", "`1`", "`\"a\"`", "`[1,2]`", "`{}`",
    "`1e400`", "`-0`", "`18446744073709551616`", "a || b", "a && b", "!a", "[?a > `1`]",
    "{x: a, y: b}", "[a, b]", "sort_by(@, &a)", "map(&a, @)", "not_null(a)", "abs(@)",
    "ceil(@)", "floor(@)", "reverse(@)", "contains(@, `1`)", "starts_with(@, 'a')",
    "merge(@, @)", "type(@)", "to_array(@)", "max_by(@, &a)", "add(@, `1`)",
    "subtract(@, @)", "multiply(`2`, @)", "divide(@, `0`)", "mod(@, `0`)", "zip_map(@, @)",
    "pairs(@)", "range(`0`, `100000`)", "number(@)", "object(@)", "'x'", "\"q\"", "(", ")",
    "[", "]", "{", "|", ".", "&", "foo(", "`", "\ud800",
]
STAR = [
    "input", "1", "0", "-1", "None", "True", "len(input)", "[x for x in range(10)]",
    "range(100000000)", "'a' * 100", "{'a': 1}", "input['a']", "1/0", "1//0", "1 % 0",
    "str(input)", "sorted(input)", "list(input)", "dict(a=1)", "max(1, 2)", "9" * 30,
    "float('nan')", "float('inf')", "-0.0", "lambda x: x", "(lambda: 1)()", "[1, 2][5]",
    "'%s' % 1", "'{}'.format(1)", "x", "input.get('a')", "{'type': 'text', 'text': 'hi'}",
    "[None]", "(1,)", "1 << 64", "1 << 100000", "'\\ud800'", "repr(input)", "hash('a')",
    "enumerate(input)", "zip(input, input)", "reversed(input)", "type(input)", "fail('x')",
    "getattr(input, 'get')", "int('1' * 200)", "round(1.5)", "abs(-9223372036854775808)",
    "chr(1114112)", "ord('')", "[[[[[[[[[[1]]]]]]]]]]", "(", ")", ":", "def", "\n", "\t",
    "9223372036854775807", "-9223372036854775808", "range(-9223372036854775808, 9223372036854775807, 3)",
    "range(5)", "'abc'", "(1, 2, 3)", "[-1]", "[1::9223372036854775807]", "[::-9223372036854775808]",
    "[-9223372036854775808:9223372036854775807:2]", "[1:]", "[::-1]",
]
JOIN = [" + ", " * ", " - ", " / ", " // ", " % ", " == ", " < ", " and ", " or ", " if 1 else ",
        " in ", ", ", " | ", "", " not in ", "[", "]"]


class Boom(Exception):
    pass


def raiser(kind):
    def f(*a, **k):
        raise [Boom("boom"), KeyError("k"), IndexError(5), RecursionError("r"),
               MemoryError(), StopIteration(), ZeroDivisionError()][kind % 7]
    return f


class Hostile(collections.abc.Mapping):
    """A mapping whose every method may raise or lie."""

    def __init__(self, d, mode, lie):
        self._d = d
        self._mode = mode
        self._lie = lie

    def __getitem__(self, key):
        if self._mode & 1:
            raiser(self._mode >> 4)()
        if self._mode & 16:
            self._d.clear()  # mutates while being read
        return self._d[key]

    def __iter__(self):
        if self._mode & 2:
            raiser(self._mode >> 3)()
        if self._mode & 4:
            return iter(list(self._d) + [1, None, b"k"])
        if self._mode & 8:
            def endless():
                i = 0
                while True:
                    yield "k%d" % i
                    i += 1
            return endless()
        return iter(self._d)

    def __len__(self):
        return self._lie


class DictSub(dict):
    def __getitem__(self, key):
        raise Boom("dict subclass")

    def __iter__(self):
        raise Boom("iter")

    def __len__(self):
        return 1 << 40


class ListSub(list):
    def __len__(self):
        return 1 << 40

    def __getitem__(self, i):
        raise Boom("list subclass")


class LyingSeq:
    def __init__(self, items, lie, mode):
        self._items = items
        self._lie = lie
        self._mode = mode

    def __len__(self):
        if self._mode == 1:
            raise Boom("len")
        return self._lie

    def __getitem__(self, i):
        if self._mode == 2:
            raise Boom("getitem")
        if self._mode == 3:
            return i  # never ends
        if self._mode == 4 and self._items:
            self._items.pop()
        return self._items[i]


class Scalar:
    """An object with the numeric and truth hooks, each of which may raise
    or lie about its type."""

    def __init__(self, mode, v):
        self._mode = mode
        self._v = v

    def __bool__(self):
        if self._mode & 1:
            raise Boom("bool")
        return bool(self._mode & 2)

    def __index__(self):
        if self._mode & 4:
            raise Boom("index")
        return self._v if isinstance(self._v, int) else "not an int"

    def __float__(self):
        if self._mode & 8:
            raise Boom("float")
        return self._v if self._mode & 16 else "not a float"

    def __len__(self):
        if self._mode & 32:
            raise Boom("len")
        return -1 if self._mode & 64 else 3

    def __str__(self):
        raise Boom("str")

    __repr__ = __str__


class StrSub(str):
    def __len__(self):
        return 1 << 50

    def __getitem__(self, i):
        raise Boom("str getitem")


class IntSub(int):
    def __index__(self):
        raise Boom("int index")


class FloatSub(float):
    def __float__(self):
        raise Boom("float sub")


@dataclasses.dataclass
class DC:
    role: object = None
    content: object = None
    type: object = None
    text: object = None


@dataclasses.dataclass
class DCRaising:
    a: object = None

    def __getattribute__(self, name):
        if name == "a":
            raise Boom("dataclass field")
        return object.__getattribute__(self, name)


class Gen:
    def __init__(self, fdp):
        self.fdp = fdp
        self.budget = 4000

    def n(self, k):
        return self.fdp.ConsumeIntInRange(0, k - 1)

    def string(self):
        c = self.n(6)
        if c == 0:
            return self.fdp.ConsumeUnicode(self.n(40))
        if c == 1:
            return self.fdp.ConsumeUnicodeNoSurrogates(self.n(40))
        if c == 2:
            # Surrogates, lone or paired.
            return "".join(chr(0xD800 + self.n(0x800)) if self.n(2) else chr(self.n(0x110000))
                           for _ in range(self.n(6)))
        if c == 3:
            return KEYS[self.n(len(KEYS))]
        return WORDS[self.n(len(WORDS))]

    def integer(self):
        c = self.n(8)
        if c == 0:
            return self.fdp.ConsumeBool()
        if c == 1:
            return self.fdp.ConsumeInt(self.n(64) + 1)
        if c == 2:
            b = [0, 1, 7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 129, 1000, 100000][self.n(15)]
            return (1 << b) - self.n(3) + 1
        if c == 3:
            b = [7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 129, 4000][self.n(12)]
            return -(1 << b) - self.n(3) + 1
        if c == 4:
            return IntSub(self.n(100))
        return self.n(20) - 5

    def floating(self):
        c = self.n(6)
        if c == 0:
            return [float("nan"), float("inf"), float("-inf"), -0.0, 0.0, 5e-324, 1.7976931348623157e308,
                    1e16, 9007199254740993.0, -1e300, 0.1, 1.5][self.n(12)]
        if c == 1:
            return FloatSub(self.fdp.ConsumeRegularFloat())
        return self.fdp.ConsumeFloat()

    def scalar(self):
        c = self.n(9)
        if c == 0:
            return None
        if c == 1:
            return self.integer()
        if c == 2:
            return self.floating()
        if c == 3:
            return self.fdp.ConsumeBytes(self.n(30))
        if c == 4 and self.n(4) == 0:
            return Scalar(self.n(128), self.integer() if self.n(2) else self.floating())
        if c == 5 and self.n(6) == 0:
            return StrSub(self.string())
        return self.string()

    def expression(self):
        c = self.n(4)
        if c == 0:
            parts = [JMES[self.n(len(JMES))] for _ in range(self.n(4) + 1)]
            text = "".join(p + (JOIN[self.n(len(JOIN))] if i + 1 < len(parts) else "")
                           for i, p in enumerate(parts))
            return {"$jmespath": text}
        if c == 1:
            parts = [STAR[self.n(len(STAR))] for _ in range(self.n(4) + 1)]
            text = "".join(p + (JOIN[self.n(len(JOIN))] if i + 1 < len(parts) else "")
                           for i, p in enumerate(parts))
            return {"$starlark": text}
        if c == 2:
            return {"$special": WORDS[self.n(len(WORDS))]}
        return {["$jmespath", "$starlark", "$special"][self.n(3)]: self.value(2)}

    def value(self, depth=0):
        self.budget -= 1
        if self.budget <= 0 or depth >= MAX_DEPTH or self.fdp.remaining_bytes() == 0:
            return self.scalar()
        c = self.n(16)
        if c < 5:
            return self.scalar()
        if c == 5:
            # A deep chain, cheaply.
            v = self.scalar()
            kind = self.n(4)
            for _ in range(self.n(MAX_DEPTH + 60)):
                v = [v] if kind == 0 else {"a": v} if kind == 1 else (v,) if kind == 2 else \
                    {"content": v, "role": "user"}
            return v
        if c == 6:
            return self.expression()
        if c == 7:
            # Self-reference.
            if self.n(2):
                lst = [self.value(depth + 1)]
                lst.append(lst)
                return lst
            d = {"a": self.value(depth + 1)}
            d[KEYS[self.n(len(KEYS))]] = d
            return d
        if c == 8:
            d = {self.string(): self.value(depth + 1) for _ in range(self.n(4))}
            w = self.n(9)
            if w == 0:
                return Hostile(d, self.n(64), self.n(4) if self.n(2) else len(d))
            if w == 1:
                return DictSub(d)
            if w == 2:
                return DC(*[self.value(depth + 1) for _ in range(self.n(5))])
            if w == 3:
                return DCRaising()
            if w == 4:
                return collections.OrderedDict(d)
            if w == 5:
                # Non-str keys.
                d[[None, 1, b"k", (1,), 1.5][self.n(5)]] = None
            return d
        if c == 9:
            items = [self.value(depth + 1) for _ in range(self.n(5))]
            w = self.n(8)
            if w == 0:
                # An endless item access under a huge length claim only ends
                # when memory does, as Python's own list() would: not tried.
                mode = self.n(5)
                huge = self.n(2) and mode != 3
                return LyingSeq(items, (1 << 40) if huge else self.n(8), mode)
            if w == 1:
                return ListSub(items)
            if w == 2:
                try:
                    return set(items) if self.n(2) else frozenset(items)
                except TypeError:
                    return items
            if w == 3:
                return tuple(items)
            return items
        if c == 10:
            return {"role": WORDS[self.n(5)], "content": self.value(depth + 1)}
        if c == 11:
            return {"type": WORDS[self.n(len(WORDS))], KEYS[self.n(len(KEYS))]: self.value(depth + 1)}
        if c == 12:
            return [WORDS[self.n(len(WORDS))], self.value(depth + 1)]
        d = {}
        for _ in range(self.n(5)):
            d[KEYS[self.n(len(KEYS))]] = self.value(depth + 1)
        return d


def calls(g):
    """(name, thunk) pairs for one input."""
    c = g.n(20)
    v = g.value()
    if c == 0:
        return [("prompt_id", lambda: quorum_core.prompt_id(v))]
    if c == 1:
        return [("vector_response_id", lambda: quorum_core.vector_response_id(v))]
    if c == 2:
        names = [n for n in dir(quorum_core) if n.startswith("generate_")]
        name = names[g.n(len(names))]
        seed = [None, 0, 1, -1, 7, 2 ** 63 - 1, -2 ** 63][g.n(7)]
        return [(name, lambda: getattr(quorum_core, name)(seed))]
    if c == 3:
        return [("compact_json", lambda: testing.compact_json(v))]
    if c == 4:
        return [("read_sample", lambda: testing.read_sample(v))]
    if c == 5:
        s = g.value()
        return [("validate_input", lambda: testing.validate_input(s, v))]
    if c in (6, 7):
        slot = g.expression() if g.n(2) else g.value()
        return [("compile_input_expression", lambda: testing.compile_input_expression(slot, v))]
    if c == 8:
        e = g.expression().get("$jmespath") if g.n(3) else g.string()
        if not isinstance(e, str):
            e = g.string()
        return [("jmespath_search", lambda: testing.jmespath_search(e, v))]
    if c == 9:
        e = g.expression()
        p = e.get("$starlark", g.string())
        if not isinstance(p, str):
            p = g.string()
        return [("starlark_eval", lambda: testing.starlark_eval(p, v))]
    if c == 10:
        name = WORDS[g.n(len(WORDS))] if g.n(3) else g.value()
        return [("task_output_special", lambda: testing.task_output_special(name, v))]
    if c == 11:
        whole = g.value() if g.n(4) == 0 else g.fdp.ConsumeBool()
        e = g.expression() if g.n(2) else v
        return [("read_expression", lambda: testing.read_expression(e, whole))]
    if c == 12:
        data = g.fdp.ConsumeBytes(g.n(300)) if g.n(4) else v
        return [("content_id", lambda: testing.content_id(data))]
    if c == 13:
        return [("read_assistant_message", lambda: testing.read_assistant_message(v))]
    if c == 14:
        return [("read_response_error", lambda: testing.read_response_error(v))]
    if c == 15:
        return [("remote_path_key", lambda: testing.remote_path_key(v))]
    if c == 16:
        return [("weights_and_invert", lambda: testing.weights_and_invert(v))]
    # Everything at once on the same value.
    return [
        ("prompt_id", lambda: quorum_core.prompt_id(v)),
        ("vector_response_id", lambda: quorum_core.vector_response_id(v)),
        ("compact_json", lambda: testing.compact_json(v)),
        ("validate_input", lambda: testing.validate_input(v, v)),
        ("compile_input_expression", lambda: testing.compile_input_expression(v, v)),
        ("read_assistant_message", lambda: testing.read_assistant_message(v)),
        ("read_response_error", lambda: testing.read_response_error(v)),
        ("remote_path_key", lambda: testing.remote_path_key(v)),
        ("weights_and_invert", lambda: testing.weights_and_invert(v)),
        ("read_expression", lambda: testing.read_expression(v, True)),
        ("read_expression", lambda: testing.read_expression(v, False)),
        ("task_output_special", lambda: testing.task_output_special("output", v)),
        ("jmespath_search", lambda: testing.jmespath_search("@", v)),
        ("starlark_eval", lambda: testing.starlark_eval("input", v)),
    ]


def run_one(data):
    fdp = atheris.FuzzedDataProvider(data)
    g = Gen(fdp)
    try:
        todo = calls(g)
    except RecursionError:
        return
    for name, thunk in todo:
        try:
            thunk()
        except CLEAN:
            pass
        except BaseException as e:  # noqa: B902 - every other outcome is a finding
            sys.stderr.write("FINDING in %s: %s: %r\n" % (name, type(e).__name__, e))
            raise


def rss_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def rss_loop(rounds, corpus=None):
    """Runs the same inputs (a corpus, or random bytes) over and over and
    prints RSS per round; a leak shows as steady growth after the first
    rounds."""
    rnd = random.Random(1234)
    if corpus:
        inputs = [open(os.path.join(corpus, f), "rb").read() for f in sorted(os.listdir(corpus))]
    else:
        inputs = [bytes(rnd.getrandbits(8) for _ in range(rnd.randrange(16, 600)))
                  for _ in range(400)]
    sizes = []
    for r in range(rounds):
        for data in inputs:
            run_one(data)
        sizes.append(rss_kib())
        print("round %d rss %d KiB" % (r, sizes[-1]), flush=True)
    warm = sizes[min(3, len(sizes) - 1)]
    print("growth after warm-up: %d KiB over %d rounds" % (sizes[-1] - warm, rounds - 4))


def mutate_loop(corpus, seconds):
    """Without coverage feedback (a preloaded sanitizer runtime takes the
    coverage hooks from libFuzzer): replays a corpus made by a coverage-guided
    run, then feeds random mutations of it until the time is up."""
    import time
    seeds = [open(os.path.join(corpus, f), "rb").read() for f in sorted(os.listdir(corpus))]
    for data in seeds:
        run_one(data)
    print("replayed %d corpus inputs" % len(seeds), flush=True)
    rnd = random.Random(os.getpid())
    end = time.time() + seconds
    runs = 0
    while time.time() < end:
        data = bytearray(rnd.choice(seeds) if seeds else b"")
        for _ in range(rnd.randrange(1, 8)):
            op = rnd.randrange(4)
            if op == 0 and data:
                data[rnd.randrange(len(data))] = rnd.randrange(256)
            elif op == 1:
                data[rnd.randrange(len(data) + 1):0] = bytes(rnd.getrandbits(8)
                                                             for _ in range(rnd.randrange(1, 64)))
            elif op == 2 and data:
                i = rnd.randrange(len(data))
                del data[i:i + rnd.randrange(1, 32)]
            else:
                other = rnd.choice(seeds) if seeds else b""
                i = rnd.randrange(len(other) + 1)
                data += other[i:i + rnd.randrange(1, 256)]
        runs += 1
        try:
            run_one(bytes(data))
        except BaseException:
            with open("mutate-crash-%d" % os.getpid(), "wb") as f:
                f.write(bytes(data))
            raise
        if runs % 5000 == 0:
            print("#%d runs" % runs, flush=True)
    print("done %d mutated runs" % runs, flush=True)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--rss":
        rss_loop(int(sys.argv[2]) if len(sys.argv) > 2 else 30,
                 sys.argv[3] if len(sys.argv) > 3 else None)
        return
    if len(sys.argv) > 1 and sys.argv[1] == "--mutate":
        sys.setrecursionlimit(5000)
        mutate_loop(sys.argv[2], float(sys.argv[3]))
        return
    sys.setrecursionlimit(5000)
    # The native code has no coverage hooks: coverage comes from this file's
    # own branches, which follow the shapes of the values built.
    atheris.instrument_all()
    atheris.Setup(sys.argv, run_one)
    atheris.Fuzz()


if __name__ == "__main__":
    main()
