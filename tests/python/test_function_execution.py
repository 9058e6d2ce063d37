"""function_execution family: reading, writing, merging, final record, test
form and random chunks of function executions and their task entries."""
import copy
import time

import pytest

import quorum_core as q

UNION_CHUNK = "data did not match any variant of untagged enum TaskChunk"
UNION_FINAL = "data did not match any variant of untagged enum Task"


def usage(ct=0, cost=0):
    return {"completion_tokens": ct, "prompt_tokens": 0, "total_tokens": 0, "cost": cost,
            "total_cost": 0}


ZERO_USAGE = {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0, "cost": 0.0,
              "total_cost": 0.0}


def agent_chunk(**fields):
    return {"id": "ac", "created": 1, "messages": [], "object": "agent.completion.chunk",
            "upstream": "mock", **fields}


def execution(tasks=(), **fields):
    return {"id": "fe", "tasks": list(tasks), "created": 5,
            "object": "scalar.function.execution.chunk", **fields}


def function_task(index, path=(), tasks=(), **fields):
    own = {"index": index, "task_index": fields.pop("task_index", 0), "task_path": list(path)}
    return {**own, **execution(tasks), **fields}


def vector_task(index, path=(), **fields):
    return {"index": index, "task_index": fields.pop("task_index", 0), "task_path": list(path),
            "id": "vc", "completions": [], "votes": [], "scores": [], "weights": [],
            "created": 1, "swarm": "s", "object": "vector.completion.chunk", **fields}


def final(tasks=(), **fields):
    return q.function_execution_chunk_to_unary(execution(tasks, **fields))


# --- reading and writing ---------------------------------------------------------

def test_chunk_written_forms():
    out = q.function_execution_chunk_normalized(execution(extra=object()))
    assert list(out) == ["id", "tasks", "created", "function", "profile", "object"]
    assert out["function"] is None and out["profile"] is None
    entry = q.function_execution_chunk_normalized(
        execution([function_task(1, [0], split_index=4), vector_task(2, [1])]))["tasks"]
    assert list(entry[0])[:5] == ["index", "task_index", "task_path", "split_index", "id"]
    assert "error" not in entry[1] and list(entry[1])[3] == "id"
    out = final([function_task(1, [0]), vector_task(2, [1])])
    assert list(out) == ["id", "tasks", "tasks_errors", "reasoning", "output", "error",
                         "retry_token", "created", "function", "profile", "object", "usage"]
    assert "swiss_round" not in out["tasks"][0] and out["tasks"][1]["error"] is None
    assert list(out["tasks"][1])[-1] == "error"


@pytest.mark.parametrize("given, message", [
    ({"tasks": [], "object": "scalar.function.execution.chunk"}, "missing field `id`"),
    ({"id": "", "tasks": [], "created": -1}, "OverflowError"),  # a bad value before missing keys
    ({**execution(), "object": "Scalar.function.execution.chunk"},
     "unknown variant `Scalar.function.execution.chunk`, expected .*"
     "`scalar.function.execution.chunk`.*`vector.function.execution.chunk`"),
    ({**execution(), "object": "scalar.function.execution"}, "unknown variant"),
    ({**execution(), "object": {"a": 1, "b": 2}}, "exactly 1 key"),
    ({**execution(), "output": 0.5}, "struct Output"),
    ({**execution(), 1: "x"}, "str"),
    ({**execution(), "tasks": [{"index": 0}]}, UNION_CHUNK),
])
def test_chunk_reading_errors(given, message):
    with pytest.raises(ValueError, match=message.replace("`", ".")):
        q.function_execution_chunk_normalized(given)


def test_final_reading_errors():
    base = final()
    for key in ("output", "usage", "tasks_errors"):
        with pytest.raises(ValueError, match=f"^missing field `{key}`$"):
            q.normalize_function_execution_for_tests({k: v for k, v in base.items() if k != key})
    for key in ("output", "usage"):
        with pytest.raises(ValueError):
            q.normalize_function_execution_for_tests({**base, key: None})
    with pytest.raises(ValueError, match="^missing field `tasks_errors`$"):
        q.normalize_function_execution_for_tests(
            {k: v for k, v in base.items() if k not in ("output", "tasks_errors")})
    with pytest.raises(ValueError, match=UNION_FINAL):
        q.normalize_function_execution_for_tests({**base, "tasks": [function_task(0)]})


@pytest.mark.parametrize("value, chunk_reads, final_reads", [
    (None, None, False), (0, False, False), ("", False, False), ([], False, False),
    (2, True, True), ("x", True, True), (True, True, True),
])
def test_tasks_errors_truth_value_at_the_top(value, chunk_reads, final_reads):
    out = q.function_execution_chunk_normalized(execution(tasks_errors=value))
    assert out.get("tasks_errors") is chunk_reads
    assert q.normalize_function_execution_for_tests(
        {**final(), "tasks_errors": value})["tasks_errors"] is final_reads


@pytest.mark.parametrize("nested, reads", [
    ({"tasks_errors": True}, True),
    ({"tasks_errors": 1}, False),  # buffered content takes only booleans
    ({"object": {"scalar.function.execution.chunk": None}}, True),
    ({"object": {"scalar.function.execution.chunk": {}}}, True),
    ({"object": {"scalar.function.execution.chunk": 5}}, False),
    ({"object": 1}, True),  # position of the second tag
    ({"object": 2}, False),
    ({"swiss_round": None}, True),
    ({"task_path": None}, False),
    ({"index": -1}, False),
    ({"index": 1.0}, False),
])
def test_nested_execution_reading(nested, reads):
    entry = {**function_task(0), **nested}
    if reads:
        out = q.function_execution_chunk_normalized(execution([entry]))["tasks"][0]
        assert out["tasks"] == [] and "swiss_round" not in out
    else:
        with pytest.raises(ValueError, match=f"^{UNION_CHUNK}$"):
            q.function_execution_chunk_normalized(execution([entry]))
    # the same tag at the top level follows the Python rules: any one-entry
    # map value, and no position number
    if isinstance(nested.get("object"), dict):
        q.function_execution_chunk_normalized(execution(object=nested["object"]))
    elif "object" in nested:
        with pytest.raises(ValueError, match="expected either a str or dict for enum"):
            q.function_execution_chunk_normalized(execution(object=nested["object"]))


def test_task_entry_kinds_and_errors():
    err = {"code": 3, "message": "m"}
    out = q.function_execution_chunk_normalized(execution([
        vector_task(0, [0], error=err), vector_task(1, [1], error=None),
        function_task(2, [2], error=err)]))["tasks"]
    assert out[0]["error"] == err and list(out[0])[-1] == "error"
    assert "error" not in out[1]
    assert out[2]["error"] == err and "completions" not in out[2]  # the nested execution's
    # a vector completion entry is never read as a function task
    assert "completions" in q.function_execution_chunk_normalized(
        execution([vector_task(0, tasks=[])]))["tasks"][0]
    for broken in ({"code": 70000, "message": ""}, {"code": 1}):
        with pytest.raises(ValueError, match=f"^{UNION_CHUNK}$"):
            q.function_execution_chunk_normalized(execution([vector_task(0, error=broken)]))
    # a fault two levels down fails the top-level entry with the union text
    deep = function_task(0, tasks=[function_task(0, tasks=[function_task(0, created=-1)])])
    with pytest.raises(ValueError, match=f"^{UNION_CHUNK}$"):
        q.function_execution_chunk_normalized(execution([deep]))


@pytest.mark.parametrize("name", ["index", "task_index", "task_path", "id", "created", "object"])
def test_entry_without_a_name_both_kinds_require(name):
    # Such a name tells neither kind from the other, so no look for it passes
    # a kind over before reading: each kind is read, and fails on it.
    nested = function_task(0, tasks=[vector_task(0, completions=[agent_chunk(index=0)])])
    for entry in (nested, vector_task(1)):
        del entry[name]
        with pytest.raises(ValueError, match=f"^{UNION_CHUNK}$"):
            q.function_execution_chunk_merged(execution([entry]), execution())
        with pytest.raises(ValueError, match=f"^{UNION_CHUNK}$"):
            q.function_execution_chunk_to_unary(execution([function_task(2, tasks=[entry])]))


def test_reasoning_summary_error_key():
    err, inner_err = {"code": 1, "message": "own"}, {"code": 2, "message": "inner"}
    # chunk, own error absent: the nested error is written, and read back as the summary's
    out = q.function_execution_chunk_normalized(execution(reasoning=agent_chunk(error=inner_err)))
    assert out["reasoning"]["error"] == inner_err
    # chunk, own error present, nested absent with a continuation: error comes last
    out = q.function_execution_chunk_normalized(
        execution(reasoning=agent_chunk(error=err, continuation="c")))
    assert list(out["reasoning"])[-2:] == ["continuation", "error"]
    # final: one error key at the agent completion's place, the summary's or null
    out = final(reasoning=agent_chunk())["reasoning"]
    assert out["error"] is None and list(out)[-2:] == ["error", "continuation"]
    with pytest.raises(ValueError):
        q.function_execution_chunk_normalized(execution(reasoning=[]))


def test_dataclass_reads_like_a_dict():
    import dataclasses

    @dataclasses.dataclass
    class Chunk:
        id: str
        tasks: list
        created: int
        object: str

    assert (q.function_execution_chunk_normalized(Chunk("fe", [], 5,
                                                        "scalar.function.execution.chunk"))
            == q.function_execution_chunk_normalized(execution()))


# --- merge -----------------------------------------------------------------------

def merged_tasks(acc, later):
    out = q.function_execution_chunk_merged(execution(acc), execution(later))["tasks"]
    return [(t["index"], t["id"], t.get("retry_token"), "tasks" in t) for t in out]


def test_tasks_merge_by_index_alone():
    # a later function task merges into the first accumulated entry with its index
    assert merged_tasks([function_task(3, id="a"), function_task(3, id="b")],
                        [function_task(3, retry_token="r", id="x")]) == [
        (3, "a", "r", True), (3, "b", None, True)]
    # kinds differ: dropped, even when a later accumulated entry has the right kind
    assert merged_tasks([function_task(3, id="a"), vector_task(3)],
                        [vector_task(3, id="x", error={"code": 1, "message": ""})]) == [
        (3, "a", None, True), (3, "vc", None, False)]
    # two later entries with one new index: the first appended, the second merged into it
    assert merged_tasks([], [function_task(5, id="n"), function_task(5, retry_token="r")]) == [
        (5, "n", "r", True)]
    assert merged_tasks([], [function_task(5, id="n"), vector_task(5)]) == [(5, "n", None, True)]


def test_matched_entries_keep_their_own_numbers():
    acc = function_task(1, [1], task_index=1, swiss_round=1)
    later = function_task(1, [9], task_index=9, swiss_round=9, swiss_pool_index=9, split_index=9)
    out = q.function_execution_chunk_merged(execution([acc]), execution([later]))["tasks"][0]
    assert (out["task_path"], out["task_index"], out["swiss_round"]) == ([1], 1, 1)
    assert "swiss_pool_index" not in out and "split_index" not in out


def test_vector_task_merge():
    err = {"code": 7, "message": "e"}
    acc = vector_task(0, scores=[1], votes=[], error={"code": 1, "message": ""})
    out = q.function_execution_chunk_merged(
        execution([acc]), execution([vector_task(0, scores=[], error=err, usage=usage(2))]))
    task = out["tasks"][0]
    assert (task["scores"], task["error"], task["usage"]) == ([], err, usage(2))


@pytest.mark.parametrize("acc, later, result", [
    (None, True, True), (None, False, None), (False, True, True), (True, False, True),
    (False, None, False), (None, None, None),
])
def test_tasks_errors_merge(acc, later, result):
    out = q.function_execution_chunk_merged(execution(tasks_errors=acc),
                                            execution(tasks_errors=later))
    assert out.get("tasks_errors") is result


def test_replaced_kept_and_summed_fields():
    loc = {"remote": "mock", "name": "f"}
    acc = execution(output={"output": 1}, error={"code": 1, "message": "a"}, retry_token="a",
                    usage=usage(1, 0.5))
    later = execution(output={"output": [0.5]}, error={"code": 2, "message": "b"},
                      retry_token="b", usage=usage(2, 0.25), id="other", created=9,
                      object="vector.function.execution.chunk", function=loc, profile=loc)
    out = q.function_execution_chunk_merged(acc, later)
    assert (out["output"], out["error"]["code"], out["retry_token"]) == ({"output": [0.5]}, 2, "b")
    assert out["usage"]["completion_tokens"] == 3 and out["usage"]["cost"] == 0.75
    assert (out["id"], out["created"], out["object"]) == ("fe", 5,
                                                          "scalar.function.execution.chunk")
    assert out["function"] is None and out["profile"] is None
    # an absent later value never clears; an absent accumulated usage takes a copy
    assert q.function_execution_chunk_merged(acc, execution())["retry_token"] == "a"
    assert q.function_execution_chunk_merged(execution(), later)["usage"] == usage(2, 0.25)


def test_reasoning_merge():
    err = {"code": 4, "message": "s"}
    only_later = q.function_execution_chunk_merged(
        execution(), execution(reasoning=agent_chunk(error=err)))
    assert only_later["reasoning"]["error"] == err
    both = q.function_execution_chunk_merged(
        execution(reasoning=agent_chunk(error=err, usage=usage(1))),
        execution(reasoning=agent_chunk(usage=usage(2), continuation="c")))
    assert both["reasoning"]["error"] == err and both["reasoning"]["usage"] == usage(3)
    assert both["reasoning"]["continuation"] == "c"


def test_nested_merge_applies_every_rule_and_overflow_anywhere_fails():
    acc = execution([function_task(0, tasks=[function_task(1, usage=usage(1), output={"output": 1})])])
    later = execution([function_task(0, tasks=[function_task(1, usage=usage(2), error={
        "code": 1, "message": ""})])])
    inner = q.function_execution_chunk_merged(acc, later)["tasks"][0]["tasks"][0]
    assert inner["usage"] == usage(3) and inner["output"] == {"output": 1.0}
    assert inner["error"]["code"] == 1
    big = usage(cost=6e28)
    a = execution([function_task(0, tasks=[vector_task(2, usage=big)])])
    before = copy.deepcopy(a)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.function_execution_chunk_merged(a, a)
    assert a == before
    q.function_execution_chunk_merged(a, execution([function_task(0, tasks=[vector_task(
        2, usage=usage(cost=1))])]))


# --- final record ----------------------------------------------------------------

def test_to_unary_defaults_at_every_level():
    out = final([function_task(0, [0], tasks=[function_task(1, [0, 1], tasks=[
        function_task(2, [0, 1, 2])])])])
    level = out
    for _ in range(4):
        assert level["tasks_errors"] is False and level["usage"] == ZERO_USAGE
        assert level["output"] == {"output": {"error": None}} and level["reasoning"] is None
        assert level["object"] == "scalar.function.execution"
        level = level["tasks"][0] if level["tasks"] else None
        if level is None:
            break
    assert final(object="vector.function.execution.chunk")["object"] == \
        "vector.function.execution"
    vector = final([vector_task(0, usage=None)])["tasks"][0]
    assert vector["object"] == "vector.completion" and vector["usage"] == ZERO_USAGE


# --- test form -------------------------------------------------------------------

def labelled(index, path, label, **fields):
    return function_task(index, path, error={"code": 0, "message": label}, **fields)


def normalized_order(*tasks):
    out = q.normalize_function_execution_for_tests(final(list(tasks)))
    return [(t["index"], t["error"]["message"] if "tasks" in t else "v") for t in out["tasks"]]


def test_test_form_sort_keys():
    # paths: a prefix first, then element by element; empty path gives index 0
    assert normalized_order(labelled(9, [1, 0], "b"), labelled(9, [1], "a"),
                            labelled(9, [], "e"), labelled(9, [0, 5], "c")) == [
        (0, "e"), (5, "c"), (1, "a"), (0, "b")]
    # swiss round before swiss pool index; absent before present
    assert normalized_order(labelled(0, [1], "x", swiss_round=2),
                            labelled(0, [1], "y", swiss_round=1, swiss_pool_index=7),
                            labelled(0, [1], "z", split_index=0)) == [
        (1, "z"), (1, "y"), (1, "x")]
    # a vector completion task has none of the three numbers
    assert normalized_order(labelled(0, [2], "f", split_index=1), vector_task(0, [2])) == [
        (2, "v"), (2, "f")]
    # then the task index, then the earlier position
    assert normalized_order(labelled(0, [2], "f", task_index=4),
                            vector_task(0, [2], task_index=3),
                            labelled(0, [2], "g", task_index=3)) == [
        (2, "v"), (2, "g"), (2, "f")]


def test_test_form_fields_and_nesting():
    fe = final([function_task(0, [7], tasks=[function_task(0, [7, 2], id="q"),
                                             function_task(0, [7, 1], id="p")])],
               retry_token="r", reasoning=agent_chunk(id="keep", created=3),
               function={"remote": "mock", "name": "f"})
    out = q.normalize_function_execution_for_tests(fe)
    assert (out["id"], out["created"], out["retry_token"]) == ("", 0, None)
    assert (out["reasoning"]["id"], out["reasoning"]["created"]) == ("keep", 3)
    assert out["function"] == {"remote": "mock", "name": "f"}
    nested = out["tasks"][0]
    assert (nested["index"], nested["id"], nested["created"]) == (7, "", 0)
    assert [(t["index"], t["task_path"]) for t in nested["tasks"]] == [(1, [7, 1]), (2, [7, 2])]


# --- random chunks ---------------------------------------------------------------

def test_generated_chunks():
    assert q.generate_function_execution_chunk(seed=11) == q.generate_function_execution_chunk(11)
    assert q.generate_function_execution_chunk(seed=-1) != q.generate_function_execution_chunk(1)
    seen_nested = False
    for seed in range(300):
        chunk = q.generate_function_execution_chunk(seed=seed)
        assert q.function_execution_chunk_normalized(chunk) == chunk
        stack = [chunk]
        while stack:
            fe = stack.pop()
            assert fe["created"] < 2**32
            for t in fe["tasks"]:
                numbers = [t["index"], t["task_index"], *t["task_path"],
                           *(t.get(k, 0) for k in ("swiss_pool_index", "swiss_round",
                                                   "split_index"))]
                assert all(0 <= n < 2**32 for n in numbers)
                if "tasks" in t:
                    seen_nested = True
                    stack.append(t)
        q.normalize_function_execution_for_tests(q.function_execution_chunk_to_unary(chunk))
    assert seen_nested
    with pytest.raises(TypeError, match="^argument 'seed'"):
        q.generate_function_execution_chunk(seed="1")


# --- nesting ---------------------------------------------------------------------

def chain(depth, leaf=None):
    fe = execution(leaf or [])
    for level in range(depth):
        fe = execution([{**function_task(level, [level]), **fe}])
    return fe


def test_deep_chains_within_and_beyond_the_nesting_bound():
    fe = chain(60)
    merged = q.function_execution_chunk_merged(fe, fe)
    out = q.normalize_function_execution_for_tests(q.function_execution_chunk_to_unary(merged))
    depth = 0
    while out["tasks"]:
        out, depth = out["tasks"][0], depth + 1
    assert depth == 60
    with pytest.raises(ValueError, match="recursion limit"):
        q.function_execution_chunk_normalized(chain(200))


def test_final_records_of_the_deepest_chunks_read_back():
    # Conversion writes a zero usage below the deepest execution, one level
    # past the chunk; every reader of final records leaves room for it.
    profile = {"id": "pc", "created": 1, "object": "function.profile.computation.chunk",
               "executions": [{"index": 0, "dataset": 0, "n": 0, "retry": 0, **chain(62)}]}
    for chunk, family in [(chain(63), "function_execution"),
                          (profile, "function_profile_computation")]:
        merged = getattr(q, f"{family}_chunk_merged")(chunk, chunk)
        final = getattr(q, f"{family}_chunk_to_unary")(merged)
        assert getattr(q, f"normalize_{family}_for_tests")(final)
        with pytest.raises(ValueError, match="recursion limit"):
            getattr(q, f"{family}_chunk_normalized")({**profile, "executions": [
                {"index": 0, "dataset": 0, "n": 0, "retry": 0, **chain(63)}]}
                if family != "function_execution" else chain(64))


def test_deep_reading_is_linear_in_the_input():
    # What a task entry sets aside is borrowed, not copied per level: a large
    # payload below 60 nested executions costs about what it costs below one.
    payload = [vector_task(0, junk=list(range(200_000)))]

    def cost(depth):
        # The least CPU time of a few runs: what the machine adds is noise.
        fe = chain(depth, payload)
        spent = []
        for _ in range(3):
            start = time.thread_time()
            q.function_execution_chunk_normalized(fe)
            spent.append(time.thread_time() - start)
        return min(spent)

    assert cost(60) < 5 * cost(1) + 0.05
