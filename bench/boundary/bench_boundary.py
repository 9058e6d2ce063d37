"""Crossing the Python boundary, side by side with the fastest peers.

Runs every case against its peer in one process, best of several rounds, each
result dropped at once, and prints case, ours, peer, ratio (ours / peer), the
goal for that ratio and whether it is met.

    PYTHONPATH=<build>/python_module:<build>/testing_module \
        python3 bench/boundary/bench_boundary.py [--rounds N] [--shared DIR]

Peers (never dependencies of the module): orjson, xxhash, rjmespath.
"""

import argparse
import json
import pathlib
import random
import string
import sys
import time

import orjson
import rjmespath
import xxhash

import quorum_core
import quorum_core_testing


def best_of(rounds, fn):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def run_each(fn, items):
    def go():
        for item in items:
            fn(item)

    return go


# --- corpora ------------------------------------------------------------------


def jmespath_suite(shared):
    """The compliance suite's documents and its (expression, document) cases."""
    docs, cases = [], []
    for path in sorted((shared / "testdata" / "jmespath").glob("*.json")):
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
        size += len(orjson.dumps(item))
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


def cases(shared, rng):
    docs, searches = jmespath_suite(shared)
    nested = nested_document(rng, 1 << 20)
    messages = [chat_message(rng) for _ in range(10_000)]
    wide = {"key_%05d" % i: i for i in range(10_000)}
    prompts = [[chat_message(rng) for _ in range(rng.randrange(1, 41))] for _ in range(100)]
    # Only the searches both engines answer.
    answered = []
    for expression, given in searches:
        try:
            rjmespath.search(expression, orjson.dumps(given).decode())
            quorum_core_testing.jmespath_search(expression, given)
        except Exception:
            continue
        answered.append((expression, given))

    compact = quorum_core_testing.compact_json
    yield ("compact_json: jmespath suite docs", run_each(compact, docs), run_each(orjson.dumps, docs), 2.0)
    yield ("compact_json: 1 MB nested document", lambda: compact(nested), lambda: orjson.dumps(nested), 2.0)
    yield ("compact_json: 10,000 chat messages", lambda: compact(messages), lambda: orjson.dumps(messages), 2.0)
    yield ("compact_json: flat dict, 10,000 keys", lambda: compact(wide), lambda: orjson.dumps(wide), 2.0)
    yield (
        "prompt_id: 100 prompts of 1-40 messages",
        run_each(quorum_core.prompt_id, prompts),
        run_each(lambda p: xxhash.xxh3_128_digest(orjson.dumps(p)), prompts),
        3.0,
    )

    def ours_search():
        for expression, given in answered:
            quorum_core_testing.jmespath_search(expression, given)

    def peer_search():
        for expression, given in answered:
            rjmespath.search(expression, orjson.dumps(given).decode())

    yield ("jmespath: compliance suite (%d searches)" % len(answered), ours_search, peer_search, 0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument(
        "--shared",
        type=pathlib.Path,
        default=pathlib.Path(__file__).resolve().parents[2] / ".." / "shared",
    )
    args = parser.parse_args()
    rng = random.Random(20261216)
    print("module: %s" % quorum_core.__file__)
    print("%-42s %12s %12s %8s %6s %4s" % ("case", "ours (ms)", "peer (ms)", "ratio", "goal", "met"))
    all_met = True
    for name, ours, peer, goal in cases(args.shared, rng):
        ours_t = best_of(args.rounds, ours)
        peer_t = best_of(args.rounds, peer)
        ratio = ours_t / peer_t
        met = ratio <= goal
        all_met &= met
        print(
            "%-42s %12.3f %12.3f %8.2f %6s %4s"
            % (name, ours_t * 1e3, peer_t * 1e3, ratio, "<=%.1f" % goal, "yes" if met else "no")
        )
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
