"""Streams 1,000 chunks of a realistic agent completion through
agent_completion_chunk_merged, accumulating as a client does, and compares
it in the same run with an orjson dumps+loads round trip of the accumulated
chunk at each step. Prints best-of-rounds times and the ratio.

    PYTHONPATH=build/dev/python_module python3 bench/completions/streaming_merge.py
"""
import argparse
import gc
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Case, at_most, missing, optional_import  # noqa: E402

import quorum_core  # noqa: E402

orjson = optional_import("orjson")

GOAL = 1.5


def chunk(messages, **fields):
    return {"id": "cmpl-7f3a", "created": 1_733_000_000, "messages": messages,
            "object": "agent.completion.chunk", "upstream": "openrouter", **fields}


def delta(index, **fields):
    return {"role": "assistant", "index": index, "created": 1_733_000_000,
            "agent": "agt_4kq9", "model": "openai/gpt-4o-mini", "upstream_id": "gen-1733-xyz",
            **fields}


def token_logprob(word):
    return {"token": word, "bytes": list(word.encode()), "logprob": -0.0123,
            "top_logprobs": [{"token": word, "bytes": list(word.encode()), "logprob": -0.0123},
                             {"token": " the", "bytes": [32, 116, 104, 101], "logprob": -4.5}]}


def stream(n=1000):
    """A reasoning phase, a tool call streamed in fragments, its tool result,
    then an answer with log-probabilities, and a final usage chunk."""
    words = ["The", " quick", " brown", " fox", " jumps", " over", " the", " lazy", " dog", "."]
    chunks = [chunk([delta(0, content="", service_tier="default", provider="OpenAI")])]
    for i in range(1, n - 1):
        w = words[i % len(words)]
        if i < 150:
            chunks.append(chunk([delta(0, reasoning=w)]))
        elif i < 250:
            frag = {"index": 0, "function": {"arguments": '{"q": "%d"' % i if i == 150 else w}}
            if i == 150:
                frag.update(id="call_1", type="function", function={"name": "search", "arguments": "{"})
            chunks.append(chunk([delta(0, tool_calls=[frag])]))
        elif i == 250:
            chunks.append(chunk([delta(0, finish_reason="tool_calls"),
                                 {"role": "tool", "index": 1, "content": "result " * 40,
                                  "tool_call_id": "call_1"}]))
        else:
            chunks.append(chunk([delta(2, content=w, logprobs={"content": [token_logprob(w)]})]))
    chunks.append(chunk([delta(2, finish_reason="stop", usage={
        "completion_tokens": 850, "prompt_tokens": 1200, "total_tokens": 2050, "cost": 0.00123,
        "total_cost": 0.00123, "cost_multiplier": 1, "is_byok": False})],
        usage={"completion_tokens": 850, "prompt_tokens": 1200, "total_tokens": 2050,
               "cost": 0.00123, "total_cost": 0.00123}))
    return chunks


def run_ours(chunks, merge=quorum_core.agent_completion_chunk_merged):
    acc = chunks[0]
    for c in chunks[1:]:
        acc = merge(acc, c)
    return acc


def accumulations(chunks, merge=quorum_core.agent_completion_chunk_merged):
    """The accumulated chunk before each merge step."""
    out, acc = [], chunks[0]
    for c in chunks[1:]:
        out.append(acc)
        acc = merge(acc, c)
    return out


def run_peer(accumulated):
    for acc in accumulated:
        orjson.loads(orjson.dumps(acc))


def best(fn, arg, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        result = fn(arg)
        times.append(time.perf_counter() - start)
        del result
    return min(times)


def bench_cases(opts):
    n = 200 if opts.quick else 1000
    chunks = stream(n)
    # Kept alive through both sides, as in main().
    accumulated = accumulations(chunks)
    yield Case(f"agent_completion_chunk_merged: {n} chunks",
               lambda: run_ours(chunks), (lambda: run_peer(accumulated)) if orjson else None,
               at_most(GOAL), missing(orjson=orjson))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chunks", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    chunks = stream(args.chunks)
    final = run_ours(chunks)
    assert final["messages"][0]["tool_calls"][0]["function"]["name"] == "search"
    compare("agent_completion_chunk_merged", run_ours, chunks, accumulations(chunks), args.rounds,
            GOAL)


def compare(name, merge_all, chunks, accumulated, rounds, goal):
    """Prints ours against the peer on one stream, with the interpreter's
    cyclic collector on and off. Both sides run with the same objects alive
    (`accumulated`), so that the collector walks the same heap during either."""
    print(f"{'case':48} {'ours':>10} {'peer':>10} {'ratio':>7} {'goal':>6} met")
    for collector in ("gc on", "gc off"):
        if collector == "gc off":
            gc.disable()
        ours = best(merge_all, chunks, rounds)
        peer = best(run_peer, accumulated, rounds)
        ratio = ours / peer
        case = f"{name} x{len(chunks)} ({collector})"
        print(f"{case:48} {ours * 1e3:9.1f}ms {peer * 1e3:9.1f}ms {ratio:7.2f} {goal:6.1f} "
              f"{'yes' if ratio <= goal else 'no'}")
    gc.enable()

if __name__ == "__main__":
    main()
