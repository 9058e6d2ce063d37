"""Writes seed inputs for the libFuzzer targets into OUT/<target>/.

Seeds come from the conformance data vendored in tests/data and from JSON
texts in the C++ suites; tests/fuzz/README.md shows how they are merged into
the kept corpora.
Usage: python3 tests/fuzz/make_seeds.py OUT
"""

import hashlib
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "tests" / "data"

# Helpers that the conformance chunks call, so that seeds run past their
# first line; the second suite's `assert.x(...)` calls are renamed to them.
STARLARK_HELPERS = """\
def assert_eq(x, y):
    if x != y:
        fail("%r != %r" % (x, y))
def assert_ne(x, y):
    if x == y:
        fail("%r == %r" % (x, y))
def assert_(cond, msg="assertion failed"):
    if not cond:
        fail(msg)
def assert_true(cond, msg="assertion failed"):
    assert_(cond, msg)
def assert_lt(x, y):
    assert_(x < y)
def assert_contains(x, y):
    assert_(y in x)
"""

# A raw string literal of the C++ suites holding one JSON value.
RAW_JSON = re.compile(r'R"\((\s*[\[{].*?)\)"', re.S)


def write(out: pathlib.Path, data: bytes) -> None:
    out.mkdir(parents=True, exist_ok=True)
    (out / hashlib.sha1(data).hexdigest()).write_bytes(data)


def compact(value) -> bytes:
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode()


def raw_json_literals(paths):
    for path in paths:
        for text in RAW_JSON.findall(path.read_text()):
            try:
                json.loads(text)
            except ValueError:
                continue
            yield text.encode()


def starlark_chunks():
    for path in sorted((DATA / "starlark").rglob("*.star")):
        text = path.read_text()
        text = re.sub(r'^load\("assert.star".*$', "", text, flags=re.M)
        text = re.sub(r"\bassert\.(\w+)\(", r"assert_\1(", text)
        for chunk in re.split(r"^---$", text, flags=re.M):
            if chunk.strip():
                yield (STARLARK_HELPERS + chunk).encode()


def main() -> None:
    out = pathlib.Path(sys.argv[1])
    documents = []
    for path in sorted((DATA / "jmespath").glob("*.json")):
        for suite in json.loads(path.read_text()):
            document = compact(suite["given"])
            documents.append(document)
            for case in suite["cases"]:
                write(out / "jmespath", case["expression"].encode() + b"\0" + document)
    for document in documents:
        write(out / "json", document)
    for text in raw_json_literals((ROOT / "tests/cpp/json").glob("*.cpp")):
        write(out / "json", text)
    for i, chunk in enumerate(starlark_chunks()):
        # Every fourth chunk gets a document as its input, so the fuzzer
        # learns the NUL-separated form.
        tail = b"\0" + documents[i % len(documents)] if i % 4 == 0 else b""
        write(out / "starlark", chunk + tail)
    for text in raw_json_literals((ROOT / "tests/cpp/agent").glob("*.cpp")):
        if b"upstream" in text:
            write(out / "continuation", text)
        elif text.startswith(b'{"role"'):
            # A message becomes the history of the kinds that keep one.
            for upstream in (b"openrouter", b"mock"):
                write(out / "continuation",
                      b'{"upstream":"' + upstream + b'","messages":[' + text + b'],"mcp_sessions":{}}')


if __name__ == "__main__":
    main()
