"""Streams 1,000 chunks of a function execution with nested task chunks
through function_execution_chunk_merged, accumulating as a client does, and
compares it in the same run with an orjson dumps+loads round trip of the
accumulated chunk at each step. Prints best-of-rounds times and the ratio.

The execution runs two child functions; each child runs three vector
completions of two agents each, whose text streams in word by word; votes,
scores and the children's outputs arrive as their completions finish, usage
on the last chunk.

    PYTHONPATH=build/dev/python_module python3 bench/executions/streaming_merge.py
"""
import argparse
import os
import sys

import quorum_core

# The timing and the peer's round trip are the agent completion case's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "completions"))
import streaming_merge as agent_bench  # noqa: E402
from harness import Case, at_most, missing  # noqa: E402  (on the path through agent_bench)

GOAL = 2.0
WORDS = ["The", " answer", " is", " most", " likely", " the", " second", " option", "."]


def execution(tasks, **fields):
    return {"id": "fex-91c2", "tasks": tasks, "created": 1_733_000_000,
            "object": "scalar.function.execution.chunk", **fields}


def function_task(index, tasks, **fields):
    return {"index": index, "task_index": index, "task_path": [index],
            **execution(tasks, id=f"fex-child-{index}"), **fields}


def agent_entry(index, content, **fields):
    return {"index": index, "id": f"cmpl-{index}", "created": 1_733_000_000,
            "messages": [{"role": "assistant", "index": 0, "created": 1_733_000_000,
                          "agent": "agt_4kq9", "model": "openai/gpt-4o-mini",
                          "upstream_id": "gen-1733", "content": content}],
            "object": "agent.completion.chunk", "upstream": "openrouter", **fields}


def vector_task(parent, index, completions, **fields):
    return {"index": index, "task_index": index, "task_path": [parent, index],
            "id": f"vec-{parent}-{index}", "completions": completions, "votes": [],
            "scores": [], "weights": [], "created": 1_733_000_000, "swarm": "swm_2a",
            "object": "vector.completion.chunk", **fields}


def usage(tokens):
    return {"completion_tokens": tokens, "prompt_tokens": 2 * tokens,
            "total_tokens": 3 * tokens, "cost": 0.0000125 * tokens,
            "total_cost": 0.0000125 * tokens}


def stream(n=1000):
    chunks = [execution([function_task(c, [vector_task(c, v, [agent_entry(a, "")
                                                               for a in range(2)])
                                           for v in range(3)]) for c in range(2)])]
    for i in range(1, n - 1):
        child, vec, agent = i % 2, (i // 2) % 3, (i // 6) % 2
        extra = {}
        if i % 50 == 0:
            extra = {"votes": [{"agent": f"agt_{agent}", "swarm_index": 0,
                                "flat_swarm_index": agent, "prompt_id": "p",
                                "responses_ids": ["r1", "r2"], "vote": [0.25, 0.75],
                                "weight": 1.0}], "scores": [0.25, 0.75], "weights": [1, 1]}
        inner = vector_task(child, vec, [agent_entry(agent, WORDS[i % len(WORDS)])], **extra)
        child_fields = {"output": {"output": [0.25, 0.75]}} if i % 200 == 0 else {}
        chunks.append(execution([function_task(child, [inner], **child_fields)]))
    chunks.append(execution([], output={"output": 0.75}, usage=usage(900), tasks_errors=False))
    return chunks


def merge_all(chunks):
    return agent_bench.run_ours(chunks, quorum_core.function_execution_chunk_merged)


def accumulations(chunks):
    """The accumulated chunk before each merge step."""
    return agent_bench.accumulations(chunks, quorum_core.function_execution_chunk_merged)


def bench_cases(opts):
    n = 200 if opts.quick else 1000
    chunks = stream(n)
    # Kept alive through both sides, as in main().
    accumulated = accumulations(chunks)
    orjson = agent_bench.orjson
    yield Case(f"function_execution_chunk_merged: {n} chunks", lambda: merge_all(chunks),
               (lambda: agent_bench.run_peer(accumulated)) if orjson else None,
               at_most(GOAL), missing(orjson=orjson))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chunks", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    chunks = stream(args.chunks)
    final = merge_all(chunks)
    assert final["output"] == {"output": 0.75} and len(final["tasks"][1]["tasks"]) == 3
    agent_bench.compare("function_execution_chunk_merged", merge_all, chunks,
                        accumulations(chunks), args.rounds, GOAL)

if __name__ == "__main__":
    main()
