"""Merges hand the accumulation's texts back as the same str objects, or
extend them, instead of decoding them again; every container of the result
is new. The results equal those of a merge that reuses nothing: a str
subclass is never noted, so an accumulation whose texts are subclassed is
merged the old way."""
import math

import pytest

import quorum_core as q


class Text(str):
    """A str the merge reads but never hands back."""


def unshared(value):
    """The value with every text a Text: merged without reuse."""
    if isinstance(value, dict):
        return {k: unshared(v) for k, v in value.items()}
    if isinstance(value, list):
        return [unshared(v) for v in value]
    if type(value) is str:
        return Text(value)
    return value


def mergeable(value, key=None):
    """A generated chunk that merges with the others of its stream: ids and
    times fixed, indexes mod 3, other numbers kept small."""
    if isinstance(value, dict):
        return {k: mergeable(v, k) for k, v in value.items()}
    if isinstance(value, list):
        return [mergeable(v, key) for v in value]
    if isinstance(value, bool):
        return value
    if isinstance(value, int):
        return 1 if key == "created" else value % 3 if key == "index" else value % 1000
    if isinstance(value, float):
        return math.fmod(value, 1000.0) if math.isfinite(value) else value
    return "id-0" if key == "id" and isinstance(value, str) else value


def objects(value):
    """Every object of the value, containers and scalars, in order."""
    out = [value]
    if isinstance(value, dict):
        for v in value.values():
            out += objects(v)
    elif isinstance(value, list):
        for v in value:
            out += objects(v)
    return out


FAMILIES = ["agent_completion", "vector_completion", "function_execution",
            "function_invention", "function_invention_recursive",
            "function_profile_computation", "laboratory_execution"]


@pytest.mark.parametrize("family", FAMILIES)
def test_streamed_merges_equal_merges_that_reuse_nothing(family):
    generate = getattr(q, "generate_%s_chunk" % family)
    merge = getattr(q, family + "_chunk_merged")
    acc = mergeable(generate(0))
    reused = kept = 0
    for seed in range(1, 120):
        later = mergeable(generate(seed))
        merged = merge(acc, later)
        assert merged == merge(unshared(acc), later)
        # Texts come out as exact str; containers are never the caller's.
        before = {id(o) for o in objects(acc) if isinstance(o, (dict, list))}
        for o in objects(merged):
            assert type(o) is not Text
            if isinstance(o, (dict, list)):
                assert id(o) not in before
        long_texts = {id(o) for o in objects(acc) if type(o) is str and len(o.encode()) > 32}
        kept += len(long_texts)
        reused += sum(id(o) in long_texts for o in objects(merged))
        acc = merged
    # Some of the accumulation's long texts came through unchanged.
    assert reused > 0 or kept == 0


def chunk(*contents):
    return {"id": "c", "created": 1, "object": "agent.completion.chunk", "upstream": "mock",
            "messages": [{"role": "assistant", "index": i, "created": 1, "agent": "a",
                          "model": "m", "upstream_id": "u", "content": c}
                         for i, c in enumerate(contents)]}


def contents(merged):
    return [m["content"] for m in merged["messages"]]


# (accumulated text, delta): growing across every UTF-8 width, at the
# boundary of a multi-byte character, and from a text too short to be kept.
GROWING = [
    ("The quick brown fox jumps over the lazy dog; " * 3, "and again."),
    ("é" * 40, "€"),
    ("€" * 40, "😀 and more"),
    ("😀" * 40, "é"),
    ("short", "x" * 40),
    ("a" * 33, ""),
]


@pytest.mark.parametrize("text,delta", GROWING)
def test_growing_texts_are_extended(text, delta):
    a = chunk(text)
    merged = q.agent_completion_chunk_merged(a, chunk(delta))
    assert contents(merged) == [text + delta]
    assert type(contents(merged)[0]) is str
    # The accumulation is left as it was.
    assert contents(a) == [text]


def test_unchanged_texts_are_the_same_objects():
    kept = "an answer long enough to be kept by the merge " * 2
    a = chunk(kept, "x" * 50)
    merged = q.agent_completion_chunk_merged(a, chunk("", ""))
    assert merged["messages"][0]["content"] is a["messages"][0]["content"]
    assert merged["messages"][1]["content"] is a["messages"][1]["content"]
    # Mutating the accumulation afterwards leaves the result alone.
    a["messages"][0]["content"] = "changed"
    a["messages"].clear()
    assert contents(merged) == [kept, "x" * 50]


def test_texts_sharing_their_beginning():
    # Many long texts alike in their first bytes, one of them growing: each
    # comes out right, however many the memo must tell apart.
    stem = "s" * 40
    texts = [stem + str(i) for i in range(3000)]
    a = chunk(*texts)
    later = chunk(*["" for _ in texts[:-1]], "!")
    merged = q.agent_completion_chunk_merged(a, later)
    assert contents(merged) == texts[:-1] + [texts[-1] + "!"]
    assert contents(q.agent_completion_chunk_merged(a, chunk(stem))) == [texts[0] + stem] + texts[1:]
