"""One merge into a long accumulation, for every *_chunk_merged family, with
chunks drawn from the module's own generate_*_chunk: the cost of the chunk
that arrives after 100, 1,000 and 10,000 others, against orjson.dumps of the
accumulation at that step (reading the accumulation is owed at every merge;
the peer is the cost of reading it once).

The chunks are made mergeable as a stream's are: every "id" is one text,
"created" one time, "index" taken mod 3 (so that entries merge into a few
rather than each being new) and every other integer mod 1,000 (so that sums
do not overflow), finite floats mod 1,000. A text-delta stream keeps only the
answer text of the assistant messages of agent completion chunks. The
accumulation is built by merging in order, as a client does.

    PYTHONPATH=<build>/python_module python3 bench/streaming/random_merge.py \
        [--steps 100,1000] [--rounds 5]
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import REPORT, Case, at_most, measure, missing, optional_import  # noqa: E402

import quorum_core  # noqa: E402

orjson = optional_import("orjson")

# At the last step a merge should cost no more than reading the accumulation.
GOAL = 1.0
STEPS = (100, 1000, 10000)
QUICK_STEPS = (100, 1000)

FAMILIES = [
    "agent_completion", "vector_completion", "function_execution", "function_invention",
    "function_invention_recursive", "function_profile_computation", "laboratory_execution",
]
TEXT_DELTAS = "agent_completion text deltas"


def mergeable(value, key=None):
    """The generated chunk with the fields that name or time it fixed and its
    numbers kept small (see the module's docstring)."""
    if isinstance(value, dict):
        return {k: mergeable(v, k) for k, v in value.items()}
    if isinstance(value, list):
        return [mergeable(v, key) for v in value]
    if isinstance(value, bool):
        return value
    if isinstance(value, int):
        if key == "created":
            return 1_733_000_000
        return value % 3 if key == "index" else value % 1000
    if isinstance(value, float):
        return math.fmod(value, 1000.0) if math.isfinite(value) else value
    if key == "id" and isinstance(value, str):
        return "id-0"
    return value


def family_chunks(family, n):
    generate = getattr(quorum_core, "generate_%s_chunk" % family)
    return [mergeable(generate(seed)) for seed in range(n)]


TEXT_FIELDS = ("role", "index", "created", "content")


def text_delta_chunks(n):
    """Agent completion chunks that carry only the answer text of their
    assistant messages."""
    chunks, seed = [], 0
    while len(chunks) < n:
        c = mergeable(quorum_core.generate_agent_completion_chunk(seed))
        seed += 1
        messages = [dict({k: m[k] for k in TEXT_FIELDS}, agent="agt", model="m", upstream_id="u")
                    for m in c["messages"]
                    if m["role"] == "assistant" and isinstance(m.get("content"), str)]
        if messages:
            chunks.append({"id": c["id"], "created": c["created"], "object": c["object"],
                           "upstream": c["upstream"], "messages": messages})
    return chunks


def stream(name, n):
    """(merge function, n + 1 chunks) of a stream."""
    if name == TEXT_DELTAS:
        return quorum_core.agent_completion_chunk_merged, text_delta_chunks(n + 1)
    return getattr(quorum_core, name + "_chunk_merged"), family_chunks(name, n + 1)


def accumulations(merge, chunks, steps):
    """The accumulation after each step of `steps` (merging in order)."""
    out, acc = {}, chunks[0]
    for i in range(1, max(steps) + 1):
        acc = merge(acc, chunks[i])
        if i in steps:
            out[i] = acc
    return out


def cases(steps, wanted=lambda name: True):
    """Per stream and step: (case name, merge one chunk, the peer's dumps).
    Streams none of whose cases are wanted are never built."""
    for name in [TEXT_DELTAS] + FAMILIES:
        names = {n: "merge %s @%s" % (name, format(n, ",")) for n in steps}
        kept = [n for n in steps if wanted(names[n])]
        if not kept:
            continue
        merge, chunks = stream(name, max(kept))
        accs = accumulations(merge, chunks, kept)
        for n in kept:
            acc, later = accs[n], chunks[n]
            yield (names[n], n, (lambda m=merge, a=acc, c=later: m(a, c)),
                   (lambda a=acc: orjson.dumps(a)) if orjson else None)


def bench_cases(opts):
    steps = QUICK_STEPS if opts.quick else STEPS
    patterns = [p.lower() for p in opts.patterns]

    def wanted(name):
        return not patterns or any(p in name.lower() for p in patterns)

    for name, n, ours, peer in cases(steps, wanted):
        goal = at_most(GOAL) if n == STEPS[-1] else REPORT
        yield Case(name, ours, peer, goal, missing(orjson=orjson))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", default=",".join(map(str, STEPS)))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("-k", dest="patterns", action="append", default=[])
    args = parser.parse_args()
    steps = tuple(int(s) for s in args.steps.split(","))
    patterns = [p.lower() for p in args.patterns]
    first = {}
    print("%-52s %10s %10s %7s %9s %9s" % ("case", "ours", "peer", "ratio", "growth", "peer's"))
    for name, n, ours, peer in cases(
            steps, lambda c: not patterns or any(p in c.lower() for p in patterns)):
        t, p = measure(Case(name, ours, peer, REPORT), args.rounds, 0.05)
        stream_name = name.rsplit(" @", 1)[0]
        t0, p0 = first.setdefault(stream_name, (t, p))
        print("%-52s %8.1fus %8.1fus %7.2f %8.1fx %8.1fx" % (
            name, t * 1e6, (p or 0) * 1e6, t / p if p else 0, t / t0, p / p0 if p else 0))


if __name__ == "__main__":
    main()
