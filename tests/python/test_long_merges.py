"""Merges that match entries by index stay linear in both lists' lengths,
keep the order of the entries and merge each into the first entry with its
index."""
import json
import subprocess
import sys
import textwrap

import pytest

import quorum_core as q
import quorum_core_testing
from conftest import check_cpu_time

SANITIZED = quorum_core_testing.sanitized()


def agent_entry(index, content):
    return {"index": index, "agent_index": 0, "id": "ac", "created": 1,
            "messages": [{"role": "assistant", "index": 0, "created": 1, "agent": "a",
                          "model": "m", "upstream_id": "u", "content": content,
                          "finish_reason": None}],
            "object": "agent.completion.chunk", "upstream": "mock"}


def vector_task(index, content):
    return {"index": index, "task_index": 0, "task_path": [], "id": content,
            "completions": [], "votes": [], "scores": [], "weights": [], "created": 1,
            "swarm": "s", "object": "vector.completion.chunk"}


def profile_entry(index, content):
    return {"index": index, "dataset": 0, "n": 0, "retry": 0, "id": content, "tasks": [],
            "created": 1, "object": "scalar.function.execution.chunk"}


# family, list key, entry builder, the chunk around the list, what an entry
# shows of the contents merged into it
FAMILIES = {
    "laboratory evaluations": (
        q.laboratory_execution_chunk_merged, "evaluations", agent_entry,
        {"id": "lab", "builders": [], "evaluations": [], "created": 10,
         "object": "laboratory.execution.chunk"},
        lambda e: e["messages"][0]["content"]),
    "laboratory builders": (
        q.laboratory_execution_chunk_merged, "builders", agent_entry,
        {"id": "lab", "builders": [], "evaluations": [], "created": 10,
         "object": "laboratory.execution.chunk"},
        lambda e: e["messages"][0]["content"]),
    "execution tasks": (
        q.function_execution_chunk_merged, "tasks", vector_task,
        {"id": "fe", "tasks": [], "created": 5, "object": "scalar.function.execution.chunk"},
        lambda e: e["id"]),
    "profile executions": (
        q.function_profile_computation_chunk_merged, "executions", profile_entry,
        {"id": "pc", "executions": [], "created": 10,
         "object": "function.profile.computation.chunk"},
        lambda e: e["id"]),
}


def reference_merge(acc, later, appends):
    """The rule: each later entry merges into the first entry with its index,
    entries appended by the same merge included, or is appended. `appends`:
    whether a merged entry's shown content grows (texts do, ids are kept)."""
    out = [list(e) for e in acc]
    first = {}
    for i, (index, _) in enumerate(out):
        first.setdefault(index, i)
    for index, content in later:
        if index in first:
            if appends:
                out[first[index]][1] += content
        else:
            first[index] = len(out)
            out.append([index, content])
    return out


@pytest.mark.parametrize("family", FAMILIES)
def test_long_lists_merge_as_the_rule_says(family):
    merge, key, entry, chunk, shown = FAMILIES[family]
    # Repeated indexes on both sides, new ones twice in the later list.
    acc = [(i % 1500, "a%d" % i) for i in range(2000)]
    later = [((i * 7) % 3000, "b%d" % i) for i in range(2000)]
    a = {**chunk, key: [entry(i, c) for i, c in acc]}
    b = {**chunk, key: [entry(i, c) for i, c in later]}
    merged = merge(a, b)[key]
    expected = reference_merge(acc, later, appends=family.startswith("laboratory"))
    assert [[e["index"], shown(e)] for e in merged] == expected


ROW = textwrap.dedent("""
    import json, resource, sys, time
    import quorum_core as q
    n = int(sys.argv[1])
    def entry(i):
        return {"index": i, "agent_index": 0, "id": "ac", "created": 1, "messages": [],
                "object": "agent.completion.chunk", "upstream": "mock"}
    def chunk(lo, hi, key):
        c = {"id": "lab", "builders": [], "evaluations": [], "created": 10,
             "object": "laboratory.execution.chunk"}
        c[key] = [entry(i) for i in range(lo, hi)]
        return c
    out = {}
    for key in ("evaluations", "builders"):
        a, b = chunk(0, n, key), chunk(n // 2, n + n // 2, key)
        start = time.process_time()
        merged = q.laboratory_execution_chunk_merged(a, b)
        out[key] = time.process_time() - start
        assert len(merged[key]) == n + n // 2
    out["rss"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print(json.dumps(out))
""")


def test_a_hundred_thousand_entries_each_side():
    # Quadratic matching took 39 s for this size; linear takes well under
    # a second of CPU time on a normal build, most of it reading the chunks.
    n = 100_000
    done = subprocess.run([sys.executable, "-c", ROW, str(n)], capture_output=True, text=True,
                          check=True, timeout=600)
    figures = json.loads(done.stdout)
    check_cpu_time(figures["evaluations"], 2.5)
    check_cpu_time(figures["builders"], 2.5)
    assert figures["rss"] < (1 << 30) * (3 if SANITIZED else 1)
