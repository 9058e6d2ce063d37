"""Time per call of validate_agent and validate_swarm.

Usage (against a build, not an installed module):
    PYTHONPATH=build/dev/python_module python3 bench/definitions/bench_definitions.py

validate_agent of a typical openrouter definition (a dozen settings, two
fallback-style MCP servers list, message lists) is measured side by side, in
the same run, with the peer floor: orjson.dumps of the definition's canonical
JSON form plus xxhash.xxh3_128 of those bytes, which is the least any
implementation must do to identify it. The ratio is validate_agent's time
over the peer's. validate_swarm is timed on a 16-member swarm whose members
carry two fallbacks each and weights as entries.
"""

import os
import statistics
import sys
import timeit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import REPORT, Case, at_most, missing, optional_import  # noqa: E402

import quorum_core  # noqa: E402

orjson = optional_import("orjson")
xxhash = optional_import("xxhash")

OPENROUTER = {
    "upstream": "openrouter",
    "model": "openai/gpt-4o",
    "output_mode": "json_schema",
    "top_logprobs": 5,
    "prefix_messages": [
        {"role": "system", "content": "You are a careful grader."},
        {"role": "user", "content": [{"type": "text", "text": "Score the answer."}]},
    ],
    "suffix_messages": [{"role": "user", "content": "Answer with one letter."}],
    "mcp_servers": [
        {"url": "https://tools.example.com/mcp", "authorization": True},
        {"url": "https://search.example.com/mcp"},
    ],
    "frequency_penalty": 0.5,
    "logit_bias": {"1234": 5, "42": -5},
    "max_completion_tokens": 2048,
    "stop": ["\n\n", "END"],
    "temperature": 0.7,
    "top_p": 0.9,
    "provider": {"order": ["openai", "azure"], "allow_fallbacks": False},
    "reasoning": {"effort": "medium", "max_tokens": 1024},
    "top_k": 40,
    "verbosity": "high",
}

FALLBACKS = [
    {"upstream": "claude_agent_sdk", "model": "claude", "output_mode": "instruction", "effort": "high"},
    {"upstream": "codex_sdk", "model": "codex", "output_mode": "instruction"},
]


def make_swarm():
    """16 members, each with two fallbacks, weights as entries."""
    members = []
    for i in range(16):
        primary = dict(OPENROUTER, model=f"model-{i}")
        members.append({**primary, "count": 1 + i % 3, "fallbacks": FALLBACKS})
    return {"agents": members, "weights": [{"weight": (i + 1) / 16} for i in range(16)]}


def bench_cases(opts):
    """validate_agent against the orjson + xxh3_128 floor; validate_swarm reported."""
    agent = OPENROUTER
    canonical = quorum_core.validate_agent(agent)
    canonical.pop("id")
    peer = None
    if orjson and xxhash:
        def peer():
            xxhash.xxh3_128(orjson.dumps(canonical)).intdigest()
    yield Case("validate_agent: openrouter, %d keys" % len(agent),
               lambda: quorum_core.validate_agent(agent), peer, at_most(3.0),
               missing(orjson=orjson, xxhash=xxhash))
    swarm = make_swarm()
    yield Case("validate_swarm: 16 members, 2 fallbacks each",
               lambda: quorum_core.validate_swarm(swarm), None, REPORT)


def best_per_call(fn, number):
    runs = timeit.repeat(fn, number=number, repeat=7)
    return min(runs) / number, statistics.median(runs) / number


def main():
    agent = OPENROUTER
    canonical = quorum_core.validate_agent(agent)
    canonical.pop("id")

    def ours():
        quorum_core.validate_agent(agent)

    def peer():
        xxhash.xxh3_128(orjson.dumps(canonical)).intdigest()

    number = 20000
    ours_best, ours_median = best_per_call(ours, number)
    peer_best, peer_median = best_per_call(peer, number)
    print(f"validate_agent (openrouter, {len(agent)} keys):   best {ours_best * 1e6:7.2f} us"
          f"  median {ours_median * 1e6:7.2f} us")
    print(f"orjson.dumps + xxh3_128 of canonical JSON:  best {peer_best * 1e6:7.2f} us"
          f"  median {peer_median * 1e6:7.2f} us")
    print(f"ratio (best / best): {ours_best / peer_best:.2f}x")

    swarm = make_swarm()
    swarm_best, swarm_median = best_per_call(lambda: quorum_core.validate_swarm(swarm), 500)
    print(f"validate_swarm (16 members, 2 fallbacks each): best {swarm_best * 1e6:7.1f} us"
          f"  median {swarm_median * 1e6:7.1f} us")
    return 0


if __name__ == "__main__":
    sys.exit(main())
