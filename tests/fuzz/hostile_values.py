"""Hostile Python values for fuzzing the module's boundary.

A generator (Gen) builds values from a provider of choices: either
atheris' FuzzedDataProvider (coverage-guided runs) or RandomProvider below
(seeded, deterministic runs). The values are deep, shared, cyclic, huge,
lying (wrong __len__, raising or mutating hooks, subclasses of dict, list,
str, int and float) and raising (Exception and BaseException subclasses),
and mutate() turns a valid argument into a near-valid one by changing one
place in it.

Every exception that a hostile object raises goes through throw(), which
records it in RAISED, so that a caller can tell an exception that came back
unchanged from one the module made, and notice a KeyboardInterrupt that was
swallowed.
"""
import collections.abc
import copy
import dataclasses
import random
import sys

RAISED = []

MAX_DEPTH = 200


class Boom(Exception):
    pass


class Halt(BaseException):
    """A user BaseException subclass, neither KeyboardInterrupt nor SystemExit."""


class Unprintable(Exception):
    """An exception whose text raises in turn (a KeyboardInterrupt at times)."""

    def __init__(self, kind):
        super().__init__()
        self.kind = kind

    def __str__(self):
        throw(self.kind)

    __repr__ = __str__


def make_exception(kind):
    return [Boom("boom"), KeyError("k"), IndexError(5), RecursionError("r"), MemoryError(),
            StopIteration(), ZeroDivisionError(), TypeError("t"), ValueError("v"),
            KeyboardInterrupt(), SystemExit(3), Halt("halt"), GeneratorExit(),
            Unprintable(kind // 14 + 9)][kind % 14]


def throw(kind):
    e = make_exception(kind)
    RAISED.append(e)
    raise e


def user_base_exceptions():
    """The exceptions raised by user code so far that are not Exceptions."""
    return [e for e in RAISED if not isinstance(e, Exception)]


# Built once: huge values cost nothing to hand over again.
HUGE_STR = "x" * (1 << 24)
HUGE_BYTES = b"\x00" * (1 << 24)
HUGE_INT = 7 ** 40000
HUGE_LIST_OF_ONE = [{"role": "user", "content": "a"}] * 300000
HUGE_RANGE = range(10 ** 12)


class Hostile(collections.abc.Mapping):
    """A mapping whose every method may raise, lie or mutate it."""

    def __init__(self, d, mode, lie):
        self._d = d
        self._mode = mode
        self._lie = lie

    def __getitem__(self, key):
        if self._mode & 1:
            throw(self._mode >> 4)
        if self._mode & 16:
            self._d.clear()  # mutates while being read
        return self._d[key]

    def __iter__(self):
        if self._mode & 2:
            throw(self._mode >> 3)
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
        if self._mode & 32:
            throw(self._mode >> 2)
        return self._lie


class DictSub(dict):
    def __getitem__(self, key):
        throw(0)

    def __iter__(self):
        throw(0)

    def __len__(self):
        return 1 << 40


class PlainDictSub(dict):
    """A dict subclass that behaves like a dict."""


class ListSub(list):
    def __len__(self):
        return 1 << 40

    def __getitem__(self, i):
        throw(0)


class LyingSeq:
    def __init__(self, items, lie, mode):
        self._items = items
        self._lie = lie
        self._mode = mode

    def __len__(self):
        if self._mode == 1:
            throw(0)
        return self._lie

    def __getitem__(self, i):
        if self._mode == 2:
            throw(i)
        if self._mode == 3:
            return i  # never ends
        if self._mode == 4 and self._items:
            self._items.pop()
        if self._mode == 5 and i >= len(self._items):
            raise IndexError(i)  # ends early, before __len__ said
        return self._items[i]

    def __iter__(self):
        if self._mode == 6:
            throw(9)
        return iter(self._items)


class Scalar:
    """An object with the numeric and truth hooks, each of which may raise
    or lie about its type."""

    def __init__(self, mode, v, kind=0):
        self._mode = mode
        self._v = v
        self._kind = kind

    def __bool__(self):
        if self._mode & 1:
            throw(self._kind)
        return bool(self._mode & 2)

    def __index__(self):
        if self._mode & 4:
            throw(self._kind)
        return self._v if isinstance(self._v, int) else "not an int"

    def __float__(self):
        if self._mode & 8:
            throw(self._kind)
        return self._v if self._mode & 16 else "not a float"

    def __len__(self):
        if self._mode & 32:
            throw(self._kind)
        return -1 if self._mode & 64 else 3

    def __str__(self):
        throw(self._kind)

    __repr__ = __str__

    def __eq__(self, other):
        throw(self._kind)

    def __hash__(self):
        throw(self._kind)


class ClassLiar:
    """An object whose __class__ (which isinstance() may consult) raises."""

    def __init__(self, kind):
        self._kind = kind

    @property
    def __class__(self):
        throw(self._kind)


class StrSub(str):
    def __len__(self):
        return 1 << 50

    def __getitem__(self, i):
        throw(0)

    def __str__(self):
        throw(9)

    def __eq__(self, other):
        throw(10)

    def __hash__(self):
        throw(11)


class KeyStr(str):
    """A str subclass that can be a dict key, and whose equality and text
    raise."""

    __hash__ = str.__hash__

    def __eq__(self, other):
        throw(10)

    def __str__(self):
        throw(9)


class IntSub(int):
    def __index__(self):
        throw(0)

    def __int__(self):
        throw(9)


class FloatSub(float):
    def __float__(self):
        throw(0)


class Mutator:
    """Changes the container it sits in whenever any of its hooks runs, so
    that a reader holding borrowed items of that container finds them gone."""

    def __init__(self, target, kind):
        self._target = target
        self._kind = kind

    def _mutate(self):
        t = self._target
        k = self._kind % 4
        if isinstance(t, dict):
            if k == 0:
                t.clear()
            elif k == 1:
                for i in range(64):
                    t["grown%d" % i] = [i]
            elif k == 2 and t:
                t.pop(next(iter(t)))
            else:
                for key in list(t):
                    t[key] = object()
        elif isinstance(t, list):
            if k == 0:
                t.clear()
            elif k == 1:
                t.extend([None] * 64)
            elif k == 2 and t:
                t.pop(0)
            else:
                t[:] = [object() for _ in t]

    def __bool__(self):
        self._mutate()
        return True

    def __index__(self):
        self._mutate()
        return 1

    def __float__(self):
        self._mutate()
        return 1.0

    def __len__(self):
        self._mutate()
        return 1

    def __iter__(self):
        self._mutate()
        return iter(())

    def __getitem__(self, key):
        self._mutate()
        raise KeyError(key)


class Reenter:
    """Calls back into the module from its hooks."""

    def __init__(self, fn, kind):
        self._fn = fn
        self._kind = kind

    def _call(self):
        return self._fn(self)

    def __bool__(self):
        self._call()
        return True

    def __len__(self):
        self._call()
        return 1

    def __getitem__(self, key):
        return self._call()

    def __iter__(self):
        return iter([self._call()])

    def keys(self):
        return ["role", "content"]


@dataclasses.dataclass
class DC:
    role: object = None
    content: object = None
    type: object = None
    text: object = None


@dataclasses.dataclass
class DCRaising:
    a: object = None
    kind: int = 0

    def __getattribute__(self, name):
        if name == "a":
            throw(object.__getattribute__(self, "kind"))
        return object.__getattribute__(self, name)


class RandomProvider:
    """The subset of atheris' FuzzedDataProvider that Gen uses, drawn from a
    seeded generator, with a budget of draws in place of a byte count."""

    def __init__(self, seed, budget=600):
        self._r = random.Random(seed)
        self._budget = budget

    def _spend(self, n=1):
        self._budget = max(0, self._budget - n)

    def remaining_bytes(self):
        return self._budget

    def ConsumeIntInRange(self, lo, hi):
        self._spend()
        return self._r.randint(lo, hi)

    def ConsumeBool(self):
        self._spend()
        return self._r.random() < 0.5

    def ConsumeInt(self, nbytes):
        self._spend(nbytes)
        bits = 8 * nbytes
        return self._r.getrandbits(bits) - (1 << (bits - 1)) if bits else 0

    def ConsumeUnicode(self, n):
        self._spend(n)
        return "".join(chr(self._r.randrange(0x110000)) if self._r.random() < 0.3
                       else chr(self._r.randrange(32, 127)) for _ in range(n))

    def ConsumeUnicodeNoSurrogates(self, n):
        return "".join(c if not 0xD800 <= ord(c) < 0xE000 else "?" for c in self.ConsumeUnicode(n))

    def ConsumeBytes(self, n):
        self._spend(n)
        return bytes(self._r.getrandbits(8) for _ in range(n))

    def ConsumeRegularFloat(self):
        self._spend(8)
        return self._r.choice([self._r.uniform(-1e6, 1e6), self._r.random(), self._r.uniform(-1e308, 1e308)])

    def ConsumeFloat(self):
        if self._r.random() < 0.2:
            return self._r.choice([float("nan"), float("inf"), float("-inf"), -0.0])
        return self.ConsumeRegularFloat()


KEYS = [
    "role", "content", "type", "text", "image_url", "url", "detail", "name", "code", "message",
    "remote", "owner", "repository", "commit", "weight", "invert", "$jmespath", "$starlark",
    "$special", "items", "context", "anyOf", "properties", "required", "minimum", "maximum",
    "enum", "minItems", "maxItems", "file", "file_data", "file_id", "filename", "file_url",
    "input_audio", "data", "format", "video_url", "tool_calls", "function", "arguments", "id",
    "reasoning", "refusal", "tool_call_id", "enabled", "tags", "color", "shape", "radius",
    "side", "filled", "extra", "flag", "count", "error", "description", "output", "input",
    "a", "b", "list", "upstream", "model", "output_mode", "agents", "weights", "tasks",
    "input_schema", "output_length", "input_split", "input_merge", "choices", "delta", "index",
    "usage", "created", "object", "scores", "votes", "responses", "messages", "executions",
]
WORDS = [
    "user", "system", "developer", "assistant", "tool", "text", "image_url", "input_audio",
    "input_video", "video_url", "file", "integer", "number", "string", "boolean", "object",
    "array", "image", "audio", "video", "low", "high", "auto", "github", "filesystem", "mock",
    "circle", "square", "red", "green", "input", "output", "task_output_l1_normalized",
    "task_output_weighted_sum", "input_items_output_length",
    "input_items_optional_context_split", "input_items_optional_context_merge", "function",
    "wav", "mp3", "", "\ud800", "a\x00b", "\U0001f600", "9" * 40, "-0", "1e999", "NaN",
    "openrouter", "instruction", "tool_call", "json_schema", "scalar.function",
    "vector.function", "vector.completion", "alpha.scalar.leaf.function",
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
    "[", "]", "{", "|", ".", "&", "foo(", "`", "\ud800", "input.items", "output",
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
    "[-9223372036854775808:9223372036854775807:2]", "[1:]", "[::-1]", "input['items']",
    "[{'role': 'user', 'content': 'x'}]", "[[{'type': 'text', 'text': 'y'}]] * 3", "output",
]
JOIN = [" + ", " * ", " - ", " / ", " // ", " % ", " == ", " < ", " and ", " or ", " if 1 else ",
        " in ", ", ", " | ", "", " not in ", "[", "]"]


class Gen:
    def __init__(self, fdp, module_fns=()):
        self.fdp = fdp
        self.budget = 4000
        # Module functions that reentering objects call back into.
        self.module_fns = list(module_fns)

    def n(self, k):
        return self.fdp.ConsumeIntInRange(0, k - 1)

    def long_index_matched(self, chunk):
        """`chunk` with every list of index-bearing entries it holds at the top
        or one level down grown to up to 100,000 entries, their indexes drawn
        from a range that makes some repeat and some match the other side's:
        merges that match entries by index must stay linear."""
        count = self.pick([1000, 20_000, 100_000])
        span = max(1, count * self.pick([1, 2, 4]) // self.pick([1, 2, 4]))
        start = self.n(span)

        def grow(value):
            if not isinstance(value, dict):
                return value
            out = dict(value)
            for key, items in value.items():
                if isinstance(items, list) and items and all(
                        isinstance(item, dict) and "index" in item for item in items):
                    out[key] = [dict(items[i % len(items)], index=start + (i * 7919) % span)
                                for i in range(count)]
            return out

        grown = grow(chunk)
        if isinstance(grown, dict):
            for key, items in grown.items():
                if isinstance(items, list) and len(items) < 64:
                    grown[key] = [grow(item) for item in items]
        return grown

    def pick(self, seq):
        return seq[self.n(len(seq))]

    def string(self):
        c = self.n(7)
        if c == 0:
            return self.fdp.ConsumeUnicode(self.n(40))
        if c == 1:
            return self.fdp.ConsumeUnicodeNoSurrogates(self.n(40))
        if c == 2:
            # Surrogates, lone or paired.
            return "".join(chr(0xD800 + self.n(0x800)) if self.n(2) else chr(self.n(0x110000))
                           for _ in range(self.n(6)))
        if c == 3:
            return self.pick(KEYS)
        if c == 4 and self.n(8) == 0:
            return HUGE_STR
        return self.pick(WORDS)

    def integer(self):
        c = self.n(9)
        if c == 0:
            return self.fdp.ConsumeBool()
        if c == 1:
            return self.fdp.ConsumeInt(self.n(64) + 1)
        if c == 2:
            b = self.pick([0, 1, 7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 129, 1000, 100000])
            return (1 << b) - self.n(3) + 1
        if c == 3:
            b = self.pick([7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 129, 4000])
            return -(1 << b) - self.n(3) + 1
        if c == 4:
            return IntSub(self.n(100))
        if c == 5 and self.n(4) == 0:
            return HUGE_INT if self.n(2) else -HUGE_INT
        return self.n(20) - 5

    def floating(self):
        c = self.n(6)
        if c == 0:
            return self.pick([float("nan"), float("inf"), float("-inf"), -0.0, 0.0, 5e-324,
                              1.7976931348623157e308, 1e16, 9007199254740993.0, -1e300, 0.1, 1.5])
        if c == 1:
            return FloatSub(self.fdp.ConsumeRegularFloat())
        return self.fdp.ConsumeFloat()

    def scalar(self):
        c = self.n(10)
        if c == 0:
            return None
        if c == 1:
            return self.integer()
        if c == 2:
            return self.floating()
        if c == 3:
            return HUGE_BYTES if self.n(16) == 0 else self.fdp.ConsumeBytes(self.n(30))
        if c == 4 and self.n(4) == 0:
            return Scalar(self.n(128), self.integer() if self.n(2) else self.floating(), self.n(28))
        if c == 5 and self.n(6) == 0:
            return StrSub(self.string())
        if c == 6 and self.n(6) == 0:
            return self.pick([HUGE_RANGE, HUGE_LIST_OF_ONE, object(), Ellipsis, 1j, len,
                              ClassLiar(self.n(28))])
        return self.string()

    def expression(self):
        c = self.n(4)
        if c == 0:
            parts = [self.pick(JMES) for _ in range(self.n(4) + 1)]
            return {"$jmespath": self.joined(parts)}
        if c == 1:
            parts = [self.pick(STAR) for _ in range(self.n(4) + 1)]
            return {"$starlark": self.joined(parts)}
        if c == 2:
            return {"$special": self.pick(WORDS)}
        return {self.pick(["$jmespath", "$starlark", "$special"]): self.value(2)}

    def joined(self, parts):
        return "".join(p + (self.pick(JOIN) if i + 1 < len(parts) else "") for i, p in enumerate(parts))

    def shared(self, depth):
        """A value that expands to 2^k nodes when read as a tree."""
        v = self.value(depth + 1)
        kind = self.n(4)
        for _ in range(self.n(64) + 1):
            v = [v, v] if kind == 0 else {"a": v, "b": v} if kind == 1 else \
                {"role": "user", "content": [v, v]} if kind == 2 else [v] * 64
        return v

    def value(self, depth=0):
        self.budget -= 1
        if self.budget <= 0 or depth >= MAX_DEPTH or self.fdp.remaining_bytes() == 0:
            return self.scalar()
        c = self.n(20)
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
            d[self.pick(KEYS)] = d
            return d
        if c == 8:
            d = {self.string(): self.value(depth + 1) for _ in range(self.n(4))}
            w = self.n(11)
            if w == 0:
                return Hostile(d, self.n(64), self.n(4) if self.n(2) else len(d))
            if w == 1:
                return DictSub(d)
            if w == 2:
                return DC(*[self.value(depth + 1) for _ in range(self.n(5))])
            if w == 3:
                return DCRaising(kind=self.n(28))
            if w == 4:
                return collections.OrderedDict(d)
            if w == 5:
                # Keys that are not plain strings.
                d[self.pick([None, 1, b"k", (1,), 1.5, KeyStr("role"), KeyStr("x")])] = None
            if w == 6:
                return PlainDictSub(d)
            if w == 7:
                d[self.pick(KEYS)] = Mutator(d, self.n(4))
            return d
        if c == 9:
            items = [self.value(depth + 1) for _ in range(self.n(5))]
            w = self.n(10)
            if w == 0:
                # An endless item access under a huge length claim only ends
                # at the read bounds.
                mode = self.n(7)
                lie = self.pick([(1 << 40), (1 << 63) - 1, self.n(8), 0])
                return LyingSeq(items, lie, mode)
            if w == 1:
                return ListSub(items)
            if w == 2:
                try:
                    return set(items) if self.n(2) else frozenset(items)
                except TypeError:
                    return items
            if w == 3:
                return tuple(items)
            if w == 4:
                items.insert(self.n(len(items) + 1), Mutator(items, self.n(4)))
            if w == 5:
                return iter(items) if self.n(2) else (x for x in items)
            return items
        if c == 10:
            return {"role": self.pick(WORDS[:5]), "content": self.value(depth + 1)}
        if c == 11:
            return {"type": self.pick(WORDS), self.pick(KEYS): self.value(depth + 1)}
        if c == 12:
            return [self.pick(WORDS), self.value(depth + 1)]
        if c == 13:
            return self.shared(depth)
        if c == 14 and self.module_fns:
            return Reenter(self.pick(self.module_fns), self.n(4))
        d = {}
        for _ in range(self.n(5)):
            d[self.pick(KEYS)] = self.value(depth + 1)
        return d

    # --- near-valid values ----------------------------------------------

    def mutate(self, value):
        """A copy of `value` with one to three places changed."""
        try:
            root = copy.deepcopy(value)
        except RecursionError:
            return value
        holder = [root]
        for _ in range(self.n(3) + 1):
            slots = []
            collect_slots(holder, 0, slots, set())
            container, key = self.pick(slots)
            container[key] = self.changed(container, key, holder[0])
        return holder[0]

    def changed(self, container, key, root):
        old = container[key]
        c = self.n(16)
        if c == 0:
            return self.value(1)
        if c == 1:
            return self.scalar()
        if c == 2:
            return Mutator(container, self.n(4))
        if c == 3:
            return Scalar(self.n(128), self.integer(), self.n(28))
        if c == 4:
            return root  # a cycle back to the top
        if c == 5:
            return [old] * self.pick([2, 1000, 300000])  # shared, wide
        if c == 6:
            v = old
            for _ in range(self.n(40) + 1):
                v = [v, v] if isinstance(old, list) else {"a": v, "b": v}
            return v
        if c == 7 and isinstance(old, dict):
            if self.n(2) and old:
                d = dict(old)
                d.pop(self.pick(list(d)))
                return d
            return {**old, self.pick(KEYS): self.value(2)}
        if c == 8 and isinstance(old, dict):
            w = self.n(4)
            return PlainDictSub(old) if w == 0 else Hostile(old, self.n(64), len(old)) if w == 1 \
                else collections.OrderedDict(old) if w == 2 else DictSub(old)
        if c == 9 and isinstance(old, list):
            w = self.n(5)
            return tuple(old) if w == 0 else ListSub(old) if w == 1 else \
                LyingSeq(old, self.pick([len(old) + 1, (1 << 63) - 1, 0]), self.n(7)) if w == 2 \
                else (old + [self.value(2)]) if w == 3 else old[:-1]
        if c == 10 and isinstance(old, str):
            # A text already made huge by an earlier change is not repeated again:
            # HUGE_STR a thousand times over would take 16 GiB before the call.
            longer = old * 1000 if len(old) <= 1 << 16 else old
            return self.pick([StrSub(old), longer, HUGE_STR, old + "\ud800", old.encode(), ""])
        if c == 11 and isinstance(old, bool):
            return self.pick([Scalar(self.n(128), 1, self.n(28)), 2, None, "true", Mutator(container, 0)])
        if c == 12 and isinstance(old, (int, float)) and not isinstance(old, bool):
            return self.pick([HUGE_INT, -HUGE_INT, 2 ** 64, -2 ** 63 - 1, float("nan"),
                              float("inf"), IntSub(int(old)) if old == old and abs(old) < 1e18 else 1,
                              FloatSub(old), str(old), -old])
        if c == 13 and self.module_fns:
            return Reenter(self.pick(self.module_fns), self.n(4))
        if c == 14:
            return self.pick([None, [], {}, "", 0, True, old if not isinstance(old, dict) else list(old)])
        return self.expression()


def collect_slots(container, depth, out, seen):
    """(container, key) pairs for places in a plain tree of dicts and lists,
    the container itself excluded; each shared container walked once, at
    most 5,000 places."""
    if depth > 40 or id(container) in seen:
        return
    seen.add(id(container))
    keys = list(container) if isinstance(container, dict) else range(len(container))
    for k in keys:
        if len(out) >= 5000:
            return
        out.append((container, k))
        v = container[k]
        if type(v) in (dict, list):
            collect_slots(v, depth + 1, out, seen)


def set_recursion_limit():
    # Deep hostile values are built by recursion in this file.
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 5000))
