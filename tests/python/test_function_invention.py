"""function_invention family: the invention state, reading, merging, final
record, test form and random chunks of function inventions."""
import copy

import pytest

import quorum_core as q

PARAMS = {"depth": 1, "min_branch_width": 2, "max_branch_width": 3, "min_leaf_width": 4,
          "max_leaf_width": 5, "name": "n", "spec": "s"}
ZERO_USAGE = {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0, "cost": 0.0,
              "total_cost": 0.0}
DEFAULT_STATE = {"type": "alpha.scalar.branch.function", "depth": 0, "min_branch_width": 0,
                 "max_branch_width": 0, "min_leaf_width": 0, "max_leaf_width": 0, "name": "",
                 "spec": ""}


def usage(ct=0, cost=0):
    return {"completion_tokens": ct, "prompt_tokens": 0, "total_tokens": 0, "cost": cost,
            "total_cost": 0}


def state(type_="alpha.scalar.branch.function", **members):
    return {"type": type_, **PARAMS, **members}


def message(index=0, content="x"):
    return {"role": "assistant", "index": index, "created": 1, "agent": "a", "model": "m",
            "upstream_id": "u", "content": content, "finish_reason": None}


def entry(index, *messages, **fields):
    return {"index": index, "id": "ac", "created": 1, "messages": list(messages),
            "object": "agent.completion.chunk", "upstream": "mock", **fields}


def chunk(completions=(), **fields):
    return {"id": "i1", "completions": list(completions), "created": 10,
            "object": "alpha.scalar.function.invention.chunk", **fields}


def final(completions=(), **fields):
    return {"id": "i1", "completions": list(completions), "state": state(), "path": None,
            "function": None, "created": 10, "object": "alpha.scalar.function.invention",
            "usage": usage(), "error": None, **fields}


def read_state(given):
    return q.function_invention_chunk_normalized(chunk(state=given))["state"]


# --- invention state ------------------------------------------------------------

def test_state_members_read_and_written():
    out = read_state({"readme": "r", "checker_seed": 5, "essay": None, "Essay": "x",
                      "tasks": [], "tasks_length": 2**64 - 1, **PARAMS,
                      "type": "alpha.scalar.branch.function", "description": "d"})
    assert out == state(tasks=[], tasks_length=2**64 - 1, description="d", readme="r")
    assert list(out) == ["type", *PARAMS, "tasks", "tasks_length", "description", "readme"]
    assert read_state(state()) == state()


@pytest.mark.parametrize("given, message", [
    ({"type": "alpha.scalar.branch.function"}, "^missing field `depth`$"),
    ({**PARAMS}, "^missing field `type`$"),
    (state(type_=2), "^dict keys must have type str$"),
    (state(type_=b"alpha.scalar.leaf.function"), "^dict keys must have type str$"),
    (state(type_="alpha.scalar.function"),
     "^unknown variant `alpha.scalar.function`, expected one of `alpha.scalar.branch.function`, "
     "`alpha.scalar.leaf.function`, `alpha.vector.branch.function`, `alpha.vector.leaf.function`$"),
    ("alpha.scalar.branch.function", "^invalid type: .*, expected internally tagged enum State$"),
    (state(checker_seed="5"), "^invalid type: "),
    (state(tasks_length=-1), "^invalid value: "),
    # an own member's failure comes before a missing parameter
    ({"essay": 5, "type": "alpha.scalar.branch.function"}, "^invalid type: .*expected a string"),
    (state(tasks=[{"type": "vector.completion", "messages": {"$jmespath": "m"},
                   "responses": []}]),
     "^unknown variant `vector.completion`"),
])
def test_state_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        read_state(given)


def test_state_task_items_follow_the_kind():
    leaf_task = {"type": "vector.completion", "messages": {"$jmespath": "m"}, "responses": []}
    out = read_state(state("alpha.scalar.leaf.function", tasks=[leaf_task]))
    assert out["tasks"] == [leaf_task]


# --- reading --------------------------------------------------------------------

def test_chunk_normal_form():
    given = {"object": "alpha.scalar.function.invention.chunk", "created": 10, "id": "i1",
             "completions": [entry(2, message(), unknown=1)], "state": None, "path": None,
             "function": None, "usage": None, "error": None, "extra": 1}
    out = q.function_invention_chunk_normalized(given)
    assert out == chunk([entry(2, message())])
    assert list(out) == ["id", "completions", "created", "object"]
    full = chunk(state=state(), path={"remote": "mock", "name": "f"}, usage=usage(1),
                 error={"code": 500, "message": {"m": [1]}})
    assert list(q.function_invention_chunk_normalized(full)) == [
        "id", "completions", "state", "path", "created", "object", "usage", "error"]


@pytest.mark.parametrize("given, message", [
    ({"completions": [], "created": 0}, "^missing field `id`$"),
    ({k: v for k, v in chunk().items() if k != "object"}, "^missing field `object`$"),
    (chunk(object="alpha.scalar.function.invention"),
     "^unknown variant `alpha.scalar.function.invention`, expected "
     "`alpha.scalar.function.invention.chunk` or `alpha.vector.function.invention.chunk`$"),
    (chunk(object={"a": 1, "b": 2}), "^expected tagged enum dict to have exactly 1 key$"),
    (chunk(object=5), "^expected either a str or dict for enum$"),
    (chunk([{"id": "x"}]), "^missing field `index`$"),
    (chunk(created=-1), "negative"),
    (chunk(created=2**64), "too big"),
    (chunk(function={"type": "nothing"}),
     "^data did not match any variant of untagged enum FullRemoteFunction$"),
    ({1: "x", **chunk()}, "^dict keys must have type str$"),
])
def test_chunk_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        q.function_invention_chunk_normalized(given)


def test_object_tag_as_a_one_key_mapping():
    out = q.function_invention_chunk_normalized(
        chunk(object={"alpha.vector.function.invention.chunk": 123}, created=2**64 - 1))
    assert out["object"] == "alpha.vector.function.invention.chunk"
    assert out["created"] == 2**64 - 1


@pytest.mark.parametrize("drop, message", [("usage", "`usage`"), ("state", "`state`")])
def test_final_requires_state_and_usage(drop, message):
    given = {k: v for k, v in final().items() if k != drop}
    with pytest.raises(ValueError, match="^missing field " + message + "$"):
        q.normalize_function_invention_for_tests(given)


def test_final_without_optional_keys_writes_null():
    given = {k: v for k, v in final().items() if k not in ("path", "function", "error")}
    out = q.normalize_function_invention_for_tests(given)
    assert (out["path"], out["function"], out["error"]) == (None, None, None)
    assert list(out) == ["id", "completions", "state", "path", "function", "created", "object",
                         "usage", "error"]
    with pytest.raises(ValueError, match="unknown variant `alpha.scalar.function.invention.chunk`"):
        q.normalize_function_invention_for_tests(final(object="alpha.scalar.function.invention.chunk"))


# --- merge ----------------------------------------------------------------------

def test_completions_merge_by_index():
    acc = chunk([entry(3, message(0, "p")), entry(3, message(0, "q"))])
    later = chunk([entry(3, message(0, "1")), entry(0, message(0, "a")),
                   entry(0, message(0, "b"))])
    out = q.function_invention_chunk_merged(acc, later)
    contents = [(e["index"], e["messages"][0]["content"]) for e in out["completions"]]
    assert contents == [(3, "p1"), (3, "q"), (0, "ab")]


def test_state_path_function_and_error_are_replaced_whole():
    scalar = state(essay="e", tasks=[])
    vector = state("alpha.vector.leaf.function", readme="r")
    path = {"remote": "mock", "name": "f"}
    error = {"code": 1, "message": "m"}
    acc = chunk(state=scalar, path=path, error=error)
    assert q.function_invention_chunk_merged(acc, chunk()) == q.function_invention_chunk_normalized(acc)
    out = q.function_invention_chunk_merged(acc, chunk(state=vector,
                                                       path={"remote": "mock", "name": "g"},
                                                       error={"code": 2, "message": None}))
    assert out["state"] == vector
    assert out["path"]["name"] == "g"
    assert out["error"] == {"code": 2, "message": None}


def test_usage_and_fixed_fields():
    out = q.function_invention_chunk_merged(
        chunk(usage=usage(2, 0.1)),
        chunk(usage=usage(3, 0.2), id="other", created=99,
              object="alpha.vector.function.invention.chunk"))
    assert out["usage"]["completion_tokens"] == 5 and out["usage"]["cost"] == 0.3
    assert (out["id"], out["created"], out["object"]) == (
        "i1", 10, "alpha.scalar.function.invention.chunk")
    assert q.function_invention_chunk_merged(chunk(), chunk(usage=usage(4)))["usage"] == usage(4)


def test_merge_overflow_raises_and_leaves_arguments_unchanged():
    big = usage(cost=6e28)
    a, b = chunk([entry(0, usage=big)]), chunk([entry(0, usage=big)])
    a0, b0 = copy.deepcopy(a), copy.deepcopy(b)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.function_invention_chunk_merged(a, b)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.function_invention_chunk_merged(chunk(usage=big), chunk(usage=big))
    assert (a, b) == (a0, b0)


# --- final record and test form -------------------------------------------------

def test_to_unary():
    out = q.function_invention_chunk_to_unary(
        chunk([entry(5, message()), entry(2)], object="alpha.vector.function.invention.chunk"))
    assert out["state"] == DEFAULT_STATE
    assert out["usage"] == ZERO_USAGE
    assert (out["path"], out["function"], out["error"]) == (None, None, None)
    assert out["object"] == "alpha.vector.function.invention"
    assert [e["index"] for e in out["completions"]] == [5, 2]
    assert out["completions"][0]["object"] == "agent.completion"
    kept = q.function_invention_chunk_to_unary(chunk(state=state(essay="e")))
    assert kept["state"] == state(essay="e")


def test_test_form_keeps_completion_order():
    completions = q.function_invention_chunk_to_unary(
        chunk([entry(5, message(0, "b")), entry(2, message(0, "a"))]))["completions"]
    given = final(completions, state=state(essay="e"), usage=usage(3))
    out = q.normalize_function_invention_for_tests(given)
    assert (out["id"], out["created"]) == ("", 0)
    assert [e["index"] for e in out["completions"]] == [5, 2]
    assert all(e["id"] == "" and e["created"] == 0 for e in out["completions"])
    assert out["completions"][0]["messages"][0]["upstream_id"] == ""
    assert out["state"] == given["state"]
    assert out["usage"] == q.normalize_function_invention_for_tests(given)["usage"]


# --- random chunks --------------------------------------------------------------

def test_generated_chunks_are_seeded_and_read_back():
    seen = set()
    for seed in range(40):
        c = q.generate_function_invention_chunk(seed=seed)
        assert c == q.generate_function_invention_chunk(seed=seed)
        assert c["created"] < 1 << 32
        assert all(e["index"] < 1 << 32 for e in c["completions"])
        assert "checker_seed" not in c.get("state", {})
        seen.update(k for k in ("state", "path", "function", "usage", "error") if k in c)
        assert q.function_invention_chunk_normalized(c) == c
        q.normalize_function_invention_for_tests(q.function_invention_chunk_to_unary(c))
    assert seen == {"state", "path", "function", "usage", "error"}
    assert q.generate_function_invention_chunk(seed=-1) == q.generate_function_invention_chunk(
        seed=-1)
    assert q.generate_function_invention_chunk(True) == q.generate_function_invention_chunk(1)
