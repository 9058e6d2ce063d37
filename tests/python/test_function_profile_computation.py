"""function_profile_computation family: reading, writing, merging, final
record and random chunks of profile computations and their execution
entries."""
import copy

import pytest

import quorum_core as q


def usage(ct=0, cost=0):
    return {"completion_tokens": ct, "prompt_tokens": 0, "total_tokens": 0, "cost": cost,
            "total_cost": 0}


ZERO_USAGE = {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0, "cost": 0.0,
              "total_cost": 0.0}
STATS = {"loss": 0.5, "executions": 3, "starts": 1, "rounds": 2, "errors": 0}


def execution(index, dataset=0, n=0, retry=0, **fields):
    return {"index": index, "dataset": dataset, "n": n, "retry": retry, "id": "fe",
            "tasks": [], "created": 1, "object": "scalar.function.execution.chunk", **fields}


def chunk(executions=(), **fields):
    return {"id": "pc", "executions": list(executions), "created": 10,
            "object": "function.profile.computation.chunk", **fields}


def final(executions=(), **fields):
    return q.function_profile_computation_chunk_to_unary(chunk(executions, **fields))


# --- reading and writing ---------------------------------------------------------

def test_written_forms():
    out = q.function_profile_computation_chunk_normalized(chunk(
        executions_errors=None, profile=None, fitting_stats=None, retry_token=None,
        function=None, usage=None, other=object()))
    assert list(out) == ["id", "executions", "created", "function", "object"]
    assert q.function_profile_computation_chunk_normalized(
        chunk(executions_errors=0))["executions_errors"] is False
    out = final([execution(4, 1, 2, 3)])
    assert list(out) == ["id", "executions", "executions_errors", "profile", "fitting_stats",
                         "retry_token", "created", "function", "object", "usage"]
    assert (out["executions_errors"], out["profile"], out["retry_token"], out["function"]) == (
        False, {"tasks": []}, None, None)
    assert out["fitting_stats"] == {"loss": 0.0, "executions": 0, "starts": 0, "rounds": 0,
                                    "errors": 0}
    assert out["usage"] == ZERO_USAGE and out["object"] == "function.profile.computation"
    entry = out["executions"][0]
    assert list(entry)[:5] == ["index", "dataset", "n", "retry", "id"]
    assert entry["object"] == "scalar.function.execution" and entry["profile"] is None


@pytest.mark.parametrize("given, message", [
    ({"executions": [], "object": "function.profile.computation.chunk"}, "^missing field `id`$"),
    (chunk(object="function.profile.computation"), "^unknown variant `function.profile"),
    (chunk(object={"function.profile.computation.chunk": 1, "x": 1}), "exactly 1 key"),
    (chunk([{"index": 0, "dataset": 0, "retry": 0}]), "^missing field `n`$"),
    (chunk([{"dataset": 0, "n": 0}]), "^missing field `index`$"),
    (chunk([{"index": 0, "dataset": 0, "n": 0, "retry": 0}]), "^missing field `id`$"),
    (chunk([execution(-1)]), "OverflowError"),
    (chunk(fitting_stats={**STATS, "loss": "0.5"}), "a number"),
    (chunk(fitting_stats={**STATS, "loss": float("inf")}),
     "^Error while converting to Decimal$"),
    (chunk(fitting_stats={"loss": 1, "executions": 0, "rounds": 0}), "^missing field `starts`$"),
    (chunk(profile={"weights": None}), "^missing field `tasks`$"),
    ({**chunk(), 3: 1}, "str"),
])
def test_chunk_reading_errors(given, message):
    with pytest.raises(ValueError, match=message.replace("`", ".")):
        q.function_profile_computation_chunk_normalized(given)


def test_final_reading_and_no_test_form():
    base = final()
    for key in ("profile", "fitting_stats", "usage", "executions_errors"):
        with pytest.raises(ValueError, match=f"^missing field `{key}`$"):
            q.normalize_function_profile_computation_for_tests(
                {k: v for k, v in base.items() if k != key})
    for key in ("profile", "fitting_stats", "usage"):
        with pytest.raises(ValueError):
            q.normalize_function_profile_computation_for_tests({**base, key: None})
    given = {**base, "id": "keep", "created": 99, "executions_errors": None, "extra": 1,
             "executions": final([execution(2)])["executions"]}
    out = q.normalize_function_profile_computation_for_tests(given)
    assert (out["id"], out["created"], out["executions_errors"]) == ("keep", 99, False)
    assert "extra" not in out and out["executions"][0]["index"] == 2
    assert q.normalize_function_profile_computation_for_tests(
        {**base, "fitting_stats": {**STATS, "loss": 1}})["fitting_stats"]["loss"] == 1.0


# --- merge -----------------------------------------------------------------------

def test_executions_merge_by_index():
    acc = chunk([execution(3, 1, 1, 1, retry_token="a"), execution(3, id="second")])
    later = chunk([execution(3, 9, 9, 9, usage=usage(1)), execution(5, id="n"),
                   execution(5, retry_token="r")])
    out = q.function_profile_computation_chunk_merged(acc, later)["executions"]
    assert [(e["index"], e["dataset"], e["n"], e["retry"], e["id"], e.get("retry_token"),
             e.get("usage")) for e in out] == [
        (3, 1, 1, 1, "fe", "a", usage(1)), (3, 0, 0, 0, "second", None, None),
        (5, 0, 0, 0, "n", "r", None)]


@pytest.mark.parametrize("acc, later, result", [
    (None, True, True), (None, False, None), (False, True, True), (True, False, True),
    (True, None, True),
])
def test_executions_errors_merge(acc, later, result):
    out = q.function_profile_computation_chunk_merged(chunk(executions_errors=acc),
                                                      chunk(executions_errors=later))
    assert out.get("executions_errors") is result


def test_replaced_kept_and_summed_fields():
    loc = {"remote": "mock", "name": "f"}
    profile = {"tasks": [{"remote": "mock", "name": "p"}, {"tasks": []}], "weights": [1, 2]}
    acc = chunk(profile=profile, fitting_stats=STATS, retry_token="a", usage=usage(1, 0.5))
    later = chunk(profile={"tasks": []}, fitting_stats={**STATS, "rounds": 7}, retry_token="b",
                  usage=usage(2, 0.25), id="x", created=3, function=loc)
    out = q.function_profile_computation_chunk_merged(acc, later)
    assert out["profile"] == {"tasks": []} and out["fitting_stats"]["rounds"] == 7
    assert out["retry_token"] == "b" and out["usage"]["cost"] == 0.75
    assert (out["id"], out["created"], out["function"]) == ("pc", 10, None)
    kept = q.function_profile_computation_chunk_merged(acc, chunk())
    assert kept == q.function_profile_computation_chunk_normalized(acc)


def test_merge_overflow_and_arguments_unchanged():
    big = usage(cost=6e28)
    a = chunk([execution(0, usage=big)])
    before = copy.deepcopy(a)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.function_profile_computation_chunk_merged(a, a)
    assert a == before


# --- random chunks ---------------------------------------------------------------

def test_generated_chunks():
    assert (q.generate_function_profile_computation_chunk(seed=3)
            == q.generate_function_profile_computation_chunk(3))
    for seed in range(200):
        out = q.generate_function_profile_computation_chunk(seed=seed)
        assert q.function_profile_computation_chunk_normalized(out) == out
        assert out["created"] < 2**32
        for e in out["executions"]:
            assert all(e[k] < 2**32 for k in ("index", "dataset", "n", "retry"))
        if "fitting_stats" in out:
            assert all(out["fitting_stats"][k] < 2**16
                       for k in ("executions", "starts", "rounds", "errors"))
        q.function_profile_computation_chunk_to_unary(out)
