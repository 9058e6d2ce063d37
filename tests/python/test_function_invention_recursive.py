"""function_invention_recursive family: reading, merging, final record, test
form and random chunks of recursive function inventions; and the normal form
of generated chunks across the response families."""
import copy

import pytest

import quorum_core as q

PARAMS = {"depth": 1, "min_branch_width": 2, "max_branch_width": 3, "min_leaf_width": 4,
          "max_leaf_width": 5, "name": "n", "spec": "s"}
ZERO_USAGE = {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0, "cost": 0.0,
              "total_cost": 0.0}


def usage(ct=0, cost=0):
    return {"completion_tokens": ct, "prompt_tokens": 0, "total_tokens": 0, "cost": cost,
            "total_cost": 0}


def completion(index, content="x"):
    return {"index": index, "id": "ac", "created": 1, "object": "agent.completion.chunk",
            "upstream": "mock",
            "messages": [{"role": "assistant", "index": 0, "created": 1, "agent": "a",
                          "model": "m", "upstream_id": "u", "content": content,
                          "finish_reason": None}]}


def invention(index, *completions, **fields):
    return {"index": index, "id": "i", "completions": list(completions), "created": 3,
            "object": "alpha.scalar.function.invention.chunk", **fields}


def chunk(inventions=(), **fields):
    return {"id": "r1", "inventions": list(inventions), "created": 10,
            "object": "alpha.scalar.function.invention.recursive.chunk", **fields}


def contents(out):
    return [(e["index"], "".join(c["messages"][0]["content"] for c in e["completions"]))
            for e in out["inventions"]]


# --- reading --------------------------------------------------------------------

def test_chunk_normal_form():
    given = {"id": "r", "inventions": [], "created": 1,
             "object": "alpha.vector.function.invention.recursive.chunk",
             "inventions_errors": None, "usage": None, "other": 1}
    out = q.function_invention_recursive_chunk_normalized(given)
    assert list(out.items()) == [("id", "r"), ("inventions", []), ("created", 1),
                                 ("object", "alpha.vector.function.invention.recursive.chunk")]
    assert q.function_invention_recursive_chunk_normalized(
        chunk(inventions_errors=False))["inventions_errors"] is False
    # any object's truth value
    assert q.function_invention_recursive_chunk_normalized(
        chunk(inventions_errors=[0]))["inventions_errors"] is True


def test_entry_keys_and_order():
    entries = [invention(3, extra=1), invention(3, created=4)]
    out = q.function_invention_recursive_chunk_normalized(chunk(entries))
    assert list(out["inventions"][0]) == ["index", "id", "completions", "created", "object"]
    assert [e["created"] for e in out["inventions"]] == [3, 4]


def test_entry_state_tag_from_the_set_aside_keys():
    # an entry's invention is read from the keys it set aside, where a state's
    # tag may also be the kind's position or bytes
    out = q.function_invention_recursive_chunk_normalized(chunk([
        invention(0, state={"type": 2, **PARAMS}),
        invention(1, state={"type": b"alpha.scalar.leaf.function", **PARAMS}),
    ]))
    assert [e["state"]["type"] for e in out["inventions"]] == [
        "alpha.vector.branch.function", "alpha.scalar.leaf.function"]
    with pytest.raises(ValueError, match="^invalid value: .*variant index 0 <= i < 4"):
        q.function_invention_recursive_chunk_normalized(
            chunk([invention(0, state={"type": 4, **PARAMS})]))
    with pytest.raises(ValueError, match="^dict keys must have type str$"):
        q.function_invention_chunk_normalized(
            {k: v for k, v in invention(0, state={"type": 2, **PARAMS}).items() if k != "index"})


@pytest.mark.parametrize("given, message", [
    ({"inventions": [], "created": 0}, "^missing field `id`$"),
    (chunk([{"id": "i"}]), "^missing field `index`$"),
    (chunk([{"index": 0, "id": "i", "created": 0}]), "^missing field `completions`$"),
    (chunk([invention(0, object={"alpha.scalar.function.invention.chunk": 1})]),
     "^invalid type: "),
    (chunk([invention(0, usage=True)]), "^invalid type: "),
    (chunk(object="alpha.scalar.function.invention.recursive"),
     "^unknown variant `alpha.scalar.function.invention.recursive`, expected "
     "`alpha.scalar.function.invention.recursive.chunk` or "
     "`alpha.vector.function.invention.recursive.chunk`$"),
    (chunk([invention(0, object="alpha.scalar.function.invention")]),
     "^unknown variant `alpha.scalar.function.invention`"),
])
def test_chunk_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        q.function_invention_recursive_chunk_normalized(given)


def test_final_reading():
    final = q.function_invention_recursive_chunk_to_unary(chunk())
    with pytest.raises(ValueError, match="^missing field `usage`$"):
        q.normalize_function_invention_recursive_for_tests(
            {k: v for k, v in final.items() if k != "usage"})
    with pytest.raises(ValueError, match="^unknown variant `alpha.scalar.function.invention.recursive.chunk`"):
        q.normalize_function_invention_recursive_for_tests(
            {**final, "object": "alpha.scalar.function.invention.recursive.chunk"})
    # None is false where the flag is required
    out = q.normalize_function_invention_recursive_for_tests({**final, "inventions_errors": None})
    assert out["inventions_errors"] is False


# --- merge ----------------------------------------------------------------------

def test_inventions_merge_by_index():
    acc = chunk([invention(0, completion(0, "a")), invention(1, completion(0, "b")),
                 invention(1, completion(0, "c"))])
    later = chunk([invention(2, completion(0, "x")), invention(0, completion(0, "y")),
                   invention(1, completion(0, "z")), invention(2, completion(0, "w"))])
    out = q.function_invention_recursive_chunk_merged(acc, later)
    assert contents(out) == [(0, "ay"), (1, "bz"), (1, "c"), (2, "xw")]


def test_flag_usage_and_fixed_fields():
    merged = q.function_invention_recursive_chunk_merged
    assert "inventions_errors" not in merged(chunk(), chunk(inventions_errors=False))
    out = merged(chunk(), chunk(inventions_errors=True))
    assert out["inventions_errors"] is True
    assert merged(out, chunk(inventions_errors=False))["inventions_errors"] is True
    out = merged(chunk(usage=usage(2, 0.1)),
                 chunk(usage=usage(3, 0.2), id="x", created=5,
                       object="alpha.vector.function.invention.recursive.chunk"))
    assert out["usage"]["completion_tokens"] == 5 and out["usage"]["cost"] == 0.3
    assert (out["id"], out["created"], out["object"]) == (
        "r1", 10, "alpha.scalar.function.invention.recursive.chunk")
    assert merged(chunk(), chunk(usage=usage(4)))["usage"] == usage(4)
    assert merged(chunk(usage=usage(4)), chunk())["usage"] == usage(4)


def test_merge_overflow_at_any_depth_raises():
    big = usage(cost=6e28)
    a = chunk([invention(0, {**completion(0), "usage": big})])
    b = copy.deepcopy(a)
    a0 = copy.deepcopy(a)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.function_invention_recursive_chunk_merged(a, b)
    assert a == a0
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.function_invention_recursive_chunk_merged(chunk([invention(0, usage=big)]),
                                                    chunk([invention(0, usage=big)]))


# --- final record and test form -------------------------------------------------

def test_to_unary():
    out = q.function_invention_recursive_chunk_to_unary(
        chunk([invention(7)], object="alpha.vector.function.invention.recursive.chunk"))
    assert out["inventions_errors"] is False
    assert out["usage"] == ZERO_USAGE
    assert out["object"] == "alpha.vector.function.invention.recursive"
    [e] = out["inventions"]
    assert e["index"] == 7 and e["object"] == "alpha.scalar.function.invention"
    assert e["state"]["type"] == "alpha.scalar.branch.function" and e["usage"] == ZERO_USAGE
    assert list(out) == ["id", "inventions", "inventions_errors", "created", "object", "usage"]


def normalized(*inventions, **fields):
    final = q.function_invention_recursive_chunk_to_unary(chunk(inventions, **fields))
    return q.normalize_function_invention_recursive_for_tests(final)


def test_test_form_sorts_by_compact_json_and_renumbers():
    out = normalized(invention(9, completion(0, "b")), invention(4, completion(0, "a")),
                     invention(7), invention(2, completion(0, "B")), usage=usage(3),
                     inventions_errors=True)
    # no completions ("]") before any ("{"); then "B" (0x42) before "a" before "b"
    assert contents(out) == [(0, ""), (1, "B"), (2, "a"), (3, "b")]
    assert all(e["id"] == "" and e["created"] == 0 for e in out["inventions"])
    assert out["inventions"][1]["completions"][0]["messages"][0]["upstream_id"] == ""
    assert (out["id"], out["created"], out["inventions_errors"]) == ("", 0, True)
    assert out["usage"]["completion_tokens"] == 3


def test_test_form_keeps_equal_inventions_in_order():
    out = normalized(invention(5, completion(0), path={"remote": "mock", "name": "p"}),
                     invention(1, completion(0), created=99, id="other"),
                     invention(3, completion(0)))
    # the second and third differ only in what the test form blanks
    assert [e["path"] for e in out["inventions"]] == [None, None,
                                                      {"remote": "mock", "name": "p"}]
    assert [e["index"] for e in out["inventions"]] == [0, 1, 2]
    assert normalized(invention(5))["inventions"][0]["index"] == 0
    assert normalized()["inventions"] == []


# --- random chunks --------------------------------------------------------------

def test_generated_chunks_are_seeded_and_read_back():
    for seed in range(30):
        c = q.generate_function_invention_recursive_chunk(seed=seed)
        assert c == q.generate_function_invention_recursive_chunk(seed=seed)
        assert c["created"] < 1 << 32
        assert all(e["index"] < 1 << 32 for e in c["inventions"])
        assert q.function_invention_recursive_chunk_normalized(c) == c
        q.normalize_function_invention_recursive_for_tests(
            q.function_invention_recursive_chunk_to_unary(c))
    with pytest.raises(TypeError, match="^argument 'seed': "):
        q.generate_function_invention_recursive_chunk(seed="1")
    with pytest.raises(OverflowError):
        q.generate_function_invention_recursive_chunk(seed=2**63)


FAMILIES = ["agent_completion", "vector_completion", "function_execution", "function_invention",
            "function_invention_recursive", "function_profile_computation",
            "laboratory_execution"]


@pytest.mark.parametrize("family", FAMILIES)
def test_normal_form_is_a_fixed_point(family):
    generate = getattr(q, "generate_" + family + "_chunk")
    normal = getattr(q, family + "_chunk_normalized")
    for seed in range(20):
        once = normal(generate(seed=seed))
        assert normal(once) == once
