"""Crossing the Python boundary, side by side with the fastest peers.

Runs every case against its peer in one process, best of several rounds, each
result dropped at once, and prints case, ours, peer, ratio (ours / peer), the
goal for that ratio and whether it is met.

    PYTHONPATH=<build>/python_module:<build>/testing_module \
        python3 bench/boundary/bench_boundary.py [--rounds N]

Peers (never dependencies of the module): orjson, xxhash, rjmespath.
"""

import argparse
import json
import pathlib
import random
import string
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from harness import Case, Table, at_most, missing, optional_import  # noqa: E402

import quorum_core  # noqa: E402
import quorum_core_testing  # noqa: E402

orjson = optional_import("orjson")
rjmespath = optional_import("rjmespath")
xxhash = optional_import("xxhash")


def dumps(value):
    return orjson.dumps(value) if orjson else json.dumps(value).encode()


def run_each(fn, items):
    def go():
        for item in items:
            fn(item)

    return go


# --- corpora ------------------------------------------------------------------


# The JMESPath compliance suite vendored with the tests.
COMPLIANCE = pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "jmespath"


def jmespath_suite():
    """The compliance suite's documents and its (expression, document) cases."""
    docs, cases = [], []
    for path in sorted(COMPLIANCE.glob("*.json")):
        if path.name == "benchmarks.json":
            continue
        for group in json.loads(path.read_text()):
            given = group["given"]
            docs.append(given)
            for case in group["cases"]:
                if "result" in case:
                    cases.append((case["expression"], given))
    return docs, cases


def words(rng, n):
    alphabet = string.ascii_letters + "     é漢\"\\\n"
    return "".join(rng.choice(alphabet) for _ in range(n))


def nested_document(rng, target_bytes):
    def value(depth):
        r = rng.random()
        if depth > 5 or r < 0.45:
            pick = rng.randrange(6)
            if pick == 0:
                return rng.randrange(-(10**12), 10**12)
            if pick == 1:
                return rng.random() * 1000
            if pick == 2:
                return rng.choice([True, False, None])
            return words(rng, rng.randrange(1, 40))
        if r < 0.7:
            return [value(depth + 1) for _ in range(rng.randrange(1, 8))]
        return {words(rng, rng.randrange(3, 12)): value(depth + 1) for _ in range(rng.randrange(1, 8))}

    doc, size = [], 0
    while size < target_bytes:
        item = value(0)
        size += len(dumps(item))
        doc.append(item)
    return {"items": doc}


def chat_message(rng):
    role = rng.choice(["system", "user", "assistant", "tool"])
    if role == "tool":
        return {"role": "tool", "content": words(rng, 60), "tool_call_id": words(rng, 8)}
    if role == "assistant":
        message = {"role": "assistant", "content": words(rng, rng.randrange(10, 200))}
        if rng.random() < 0.3:
            message["tool_calls"] = [
                {
                    "type": "function",
                    "id": words(rng, 8),
                    "function": {"name": "lookup", "arguments": '{"q": "x"}'},
                }
            ]
        return message
    if role == "user" and rng.random() < 0.3:
        content = [
            {"type": "text", "text": words(rng, 80)},
            {"type": "image_url", "image_url": {"url": "https://example.com/" + words(rng, 10)}},
        ]
    else:
        content = words(rng, rng.randrange(10, 300))
    return {"role": role, "content": content}


# --- cases --------------------------------------------------------------------


def bench_cases(opts):
    """The boundary cases; `opts` has quick (smaller corpora)."""
    rng = random.Random(20261216)
    scale = 10 if opts.quick else 1
    docs, searches = jmespath_suite()
    nested = nested_document(rng, (1 << 20) // scale)
    messages = [chat_message(rng) for _ in range(10_000 // scale)]
    wide = {"key_%05d" % i: i for i in range(10_000 // scale)}
    prompts = [[chat_message(rng) for _ in range(rng.randrange(1, 41))] for _ in range(100 // scale)]
    search = quorum_core_testing.jmespath_search
    # Only the searches both engines answer (all of ours without the peer).
    answered = []
    for expression, given in searches:
        try:
            search(expression, given)
            if rjmespath:
                rjmespath.search(expression, dumps(given).decode())
        except Exception:
            continue
        answered.append((expression, given))

    compact = quorum_core_testing.compact_json
    no_orjson = missing(orjson=orjson)

    def vs_orjson(name, ours, peer):
        return Case(name, ours, peer if orjson else None, at_most(2.0), no_orjson)

    yield vs_orjson("compact_json: jmespath suite docs", run_each(compact, docs), run_each(dumps, docs))
    yield vs_orjson("compact_json: %s nested document" % ("100 KB" if opts.quick else "1 MB"),
                    lambda: compact(nested), lambda: dumps(nested))
    yield vs_orjson("compact_json: %d chat messages" % len(messages),
                    lambda: compact(messages), lambda: dumps(messages))
    yield vs_orjson("compact_json: flat dict, %d keys" % len(wide),
                    lambda: compact(wide), lambda: dumps(wide))

    big = nested_document(rng, (5 << 20) // scale)
    yield Case("compact_json: %s nested document" % ("500 KB" if opts.quick else "5 MB"),
               lambda: compact(big), (lambda: dumps(big)) if orjson else None, at_most(1.5),
               no_orjson)
    blob = rng.randbytes((5 << 20) // scale)
    yield Case("content_id: XXH3-128 of %s" % ("500 KB" if opts.quick else "5 MB"),
               lambda: quorum_core_testing.content_id(blob),
               (lambda: xxhash.xxh3_128_digest(blob)) if xxhash else None, at_most(1.1),
               missing(xxhash=xxhash))

    peer_id = None
    if orjson and xxhash:
        def peer_id():
            for prompt in prompts:
                xxhash.xxh3_128_digest(orjson.dumps(prompt))
    yield Case("prompt_id: %d prompts of 1-40 messages" % len(prompts),
               run_each(quorum_core.prompt_id, prompts), peer_id, at_most(3.0),
               missing(orjson=orjson, xxhash=xxhash))

    def ours_search():
        for expression, given in answered:
            search(expression, given)

    peer_search = None
    if orjson and rjmespath:
        def peer_search():
            for expression, given in answered:
                rjmespath.search(expression, orjson.dumps(given).decode())
    yield Case("jmespath: compliance suite (%d searches)" % len(answered), ours_search,
               peer_search, at_most(0.5), missing(orjson=orjson, rjmespath=rjmespath))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    print("module: %s" % quorum_core.__file__)
    table = Table()
    for case in bench_cases(args):
        table.run(case, args.rounds, 0.05)
    table.summary()
    return 0 if table.met == table.judged else 1


if __name__ == "__main__":
    sys.exit(main())
