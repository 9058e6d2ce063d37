"""vector_completion family: reading, merging, final record, test form and
random chunks of vector completions and their votes."""
import copy

import pytest

import quorum_core as q


def usage(ct=0, cost=0):
    return {"completion_tokens": ct, "prompt_tokens": 0, "total_tokens": 0, "cost": cost,
            "total_cost": 0}


def message(index=0, content="x"):
    return {"role": "assistant", "index": index, "created": 1, "agent": "a", "model": "m",
            "upstream_id": "", "content": content, "finish_reason": None}


def entry(index, *messages, **fields):
    return {"index": index, "id": "ac", "created": 1, "messages": list(messages),
            "object": "agent.completion.chunk", "upstream": "mock", **fields}


def vote(flat=0, **fields):
    return {"agent": "a", "swarm_index": 0, "flat_swarm_index": flat, "prompt_id": "p",
            "responses_ids": ["r1", "r2"], "vote": [1.0, 0.0], "weight": 1.0, **fields}


def chunk(completions=(), votes=(), **fields):
    return {"id": "v1", "completions": list(completions), "votes": list(votes),
            "scores": [0.5], "weights": [1.0], "created": 10, "swarm": "s",
            "object": "vector.completion.chunk", **fields}


def final_entry(index, content="x"):
    return q.vector_completion_chunk_to_unary(chunk([entry(index, message(0, content))]))[
        "completions"][0]


def final(completions=(), votes=(), **fields):
    return {"id": "v1", "completions": list(completions), "votes": list(votes),
            "scores": [0.5, 0.25], "weights": [1.0, 2.0], "created": 10, "swarm": "s",
            "object": "vector.completion", "usage": usage(), **fields}


# --- merge ----------------------------------------------------------------------

def test_completions_merge_by_index():
    acc = chunk([entry(0, message(0, "a")), entry(3, message(0, "p")), entry(3, message(0, "q"))])
    later = chunk([entry(3, message(0, "1")), entry(7, message(0, "b")),
                   entry(7, message(0, "c"), usage=usage(1))])
    out = q.vector_completion_chunk_merged(acc, later)
    contents = [(e["index"], e["messages"][0]["content"]) for e in out["completions"]]
    assert contents == [(0, "a"), (3, "p1"), (3, "q"), (7, "bc")]
    assert out["completions"][3]["usage"] == usage(1)
    assert list(out["completions"][0])[:2] == ["index", "id"]


def test_votes_scores_weights_and_usage():
    acc = chunk(votes=[vote(1)], scores=[0.1, 0.2], weights=[1], usage=usage(2, 0.1))
    later = chunk(votes=[vote(1), vote(0)], scores=[], weights=[3, 4], usage=usage(3, 0.2),
                  id="other", created=99, swarm="other")
    out = q.vector_completion_chunk_merged(acc, later)
    assert out["votes"] == [vote(1), vote(1), vote(0)]
    assert (out["scores"], out["weights"]) == ([], [3.0, 4.0])
    assert out["usage"]["completion_tokens"] == 5 and out["usage"]["cost"] == 0.3
    assert (out["id"], out["created"], out["swarm"]) == ("v1", 10, "s")
    # usage copied while absent, kept when the later chunk has none
    assert q.vector_completion_chunk_merged(chunk(), chunk(usage=usage(4)))["usage"] == usage(4)
    assert q.vector_completion_chunk_merged(chunk(usage=usage(4)), chunk())["usage"] == usage(4)


def test_merge_overflow_raises():
    big = usage(cost=6e28)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.vector_completion_chunk_merged(chunk(usage=big), chunk(usage=big))
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.vector_completion_chunk_merged(chunk([entry(0, usage=big)]), chunk([entry(0, usage=big)]))


def test_merge_leaves_its_arguments_unchanged():
    a, b = chunk([entry(0, message())], [vote()]), chunk([entry(0, message()), entry(1)], [vote()])
    a0, b0 = copy.deepcopy(a), copy.deepcopy(b)
    q.vector_completion_chunk_merged(a, b)
    assert (a, b) == (a0, b0)


# --- reading --------------------------------------------------------------------

def test_chunk_normal_form():
    given = chunk([entry(2, message(), unknown=1, usage=None)],
                  [vote(retry=None, from_cache=None, extra=1)], usage=None, unknown=2)
    out = q.vector_completion_chunk_normalized(given)
    assert out == chunk([entry(2, message())], [vote()])
    assert list(out) == ["id", "completions", "votes", "scores", "weights", "created", "swarm",
                         "object"]


def test_vote_values_as_written():
    [v] = q.vector_completion_chunk_normalized(chunk(votes=[vote(
        vote=[1, 0.5, 2], responses_ids=[], weight=2, retry=0, from_cache=True)]))["votes"]
    assert v == vote(vote=[1.0, 0.5, 2.0], responses_ids=[], weight=2.0, retry=False,
                     from_cache=True)
    assert isinstance(v["weight"], float)


@pytest.mark.parametrize("given, message", [
    ({"id": "v"}, "missing field `completions`"),
    (chunk(object="vector.completion"),
     "unknown variant `vector.completion`, expected `vector.completion.chunk`"),
    (chunk([{"id": 5, "messages": "bad"}]), "missing field `index`"),
    (chunk([{"index": 0}]), "missing field `id`"),
    (chunk([entry(0, upstream=None)]), "expected string or map"),
    (chunk([{k: v for k, v in entry(0).items() if k != "upstream"}]), "missing field `upstream`"),
    (chunk([entry(-1)]), "negative"),
    (chunk([entry(0, created=1.5)]), "expected u64"),
    (chunk([[0, "id"]]), "expected struct AgentCompletionChunk"),
    (chunk([entry(0, object="agent.completion")]), "unknown variant `agent.completion`"),
    (chunk(votes=[{"swarm_index": 0, "weight": 1}]), "missing field `agent`"),
    (chunk(votes=[vote(vote=1)]), "an array of numbers"),
    (chunk(votes=[vote(vote=["1"])]), "expected a number"),
    (chunk(votes=[vote(weight="1")]), "expected a number"),
    (chunk(votes=[vote(swarm_index=-1)]), "negative"),
    (chunk(scores=5), "an array of numbers"),
])
def test_chunk_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        q.vector_completion_chunk_normalized(given)


@pytest.mark.parametrize("given, message", [
    ({k: v for k, v in final().items() if k != "usage"}, "missing field `usage`"),
    (final(object="vector.completion.chunk"), "expected `vector.completion`"),
    (final([{"index": 0, **{k: v for k, v in entry(0).items() if k != "index"}}]),
     "unknown variant `agent.completion.chunk`, expected `agent.completion`"),
])
def test_final_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        q.normalize_vector_completion_for_tests(given)


# --- final record and test form -------------------------------------------------

def test_to_unary():
    out = q.vector_completion_chunk_to_unary(chunk([entry(5, message()), entry(2)]))
    assert [e["index"] for e in out["completions"]] == [5, 2]
    assert out["usage"] == {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0,
                            "cost": 0.0, "total_cost": 0.0}
    assert out["object"] == "vector.completion"
    assert out["completions"][0]["error"] is None and out["completions"][0]["usage"]["cost"] == 0.0
    assert out["completions"][0]["messages"][0]["finish_reason"] == "error"


def test_test_form_sorts_and_renumbers():
    completions = [final_entry(9, "b"), final_entry(4, "a"), final_entry(7, "b")]
    votes = [vote(3, agent="x"), vote(1), vote(3, agent="y"), vote(0)]
    out = q.normalize_vector_completion_for_tests(final(completions, votes))
    assert (out["id"], out["created"]) == ("", 0)
    assert [v["flat_swarm_index"] for v in out["votes"]] == [0, 1, 3, 3]
    assert [v["agent"] for v in out["votes"]][2:] == ["x", "y"]
    assert [e["index"] for e in out["completions"]] == [0, 1, 2]
    assert [e["messages"][0]["content"] for e in out["completions"]] == ["a", "b", "b"]
    assert (out["scores"], out["weights"]) == ([0.5, 0.25], [1.0, 2.0])
    assert all(e["id"] == "" and e["created"] == 0 for e in out["completions"])


def test_test_form_keeps_equal_completions_in_order():
    first, second = final_entry(9, "same"), final_entry(3, "same")
    first["error"] = None
    second["created"] = 55  # blanked by the test form, so both keys are equal
    out = q.normalize_vector_completion_for_tests(final([first, second]))
    assert [e["index"] for e in out["completions"]] == [0, 1]
    assert out["completions"][0]["messages"] == out["completions"][1]["messages"]
    single = q.normalize_vector_completion_for_tests(final([final_entry(7)]))
    assert single["completions"][0]["index"] == 0
    assert q.normalize_vector_completion_for_tests(final())["completions"] == []


def test_test_form_orders_by_the_compact_json_bytes():
    # "B" (0x42) sorts before "a" (0x61), and a prefix before its extensions
    entries = [final_entry(0, "a"), final_entry(1, "B"), final_entry(2, "ab")]
    out = q.normalize_vector_completion_for_tests(final(entries))
    assert [e["messages"][0]["content"] for e in out["completions"]] == ["B", "a", "ab"]


# --- random chunks --------------------------------------------------------------

def test_generated_chunks_are_seeded_and_read_back():
    for seed in range(30):
        v = q.generate_vector_completion_chunk(seed=seed)
        assert v == q.generate_vector_completion_chunk(seed=seed)
        assert v["created"] < 1 << 32
        assert all(e["index"] < 1 << 32 for e in v["completions"])
        assert all(x["swarm_index"] < 1 << 32 for x in v["votes"])
        assert q.vector_completion_chunk_normalized(v) == v
        q.normalize_vector_completion_for_tests(q.vector_completion_chunk_to_unary(v))
    assert q.generate_vector_completion_chunk() is not None
