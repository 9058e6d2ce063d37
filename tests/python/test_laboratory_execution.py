"""laboratory_execution family: reading, writing, merging, final record, test
form and random chunks of laboratory executions and their entries."""
import copy

import pytest

import quorum_core as q


def usage(ct=0, cost=0):
    return {"completion_tokens": ct, "prompt_tokens": 0, "total_tokens": 0, "cost": cost,
            "total_cost": 0}


def message(index=0, content="x"):
    return {"role": "assistant", "index": index, "created": 1, "agent": "a", "model": "m",
            "upstream_id": "u", "content": content, "finish_reason": None}


def entry(index, agent_index=0, *messages, **fields):
    return {"index": index, "agent_index": agent_index, "id": "ac", "created": 1,
            "messages": list(messages), "object": "agent.completion.chunk", "upstream": "mock",
            **fields}


def chunk(builders=(), evaluations=(), **fields):
    return {"id": "lab", "builders": list(builders), "evaluations": list(evaluations),
            "created": 10, "object": "laboratory.execution.chunk", **fields}


def final(builders=(), evaluations=(), **fields):
    return q.laboratory_execution_chunk_to_unary(chunk(builders, evaluations, **fields))


def contents(entries):
    return [(e["index"], e["agent_index"], e["messages"][0]["content"] if e["messages"] else None)
            for e in entries]


# --- reading and writing ---------------------------------------------------------

def test_written_forms():
    out = q.laboratory_execution_chunk_normalized(
        chunk([entry(0, output=5)], [entry(1)], error=None, usage=None, other=1))
    assert list(out) == ["id", "builders", "evaluations", "created", "object"]
    assert list(out["builders"][0])[:3] == ["index", "agent_index", "id"]
    assert "output" not in out["builders"][0] and "output" not in out["evaluations"][0]
    out = final([entry(0)], [entry(1)])
    assert list(out) == ["id", "builders", "evaluations", "error", "created", "object", "usage"]
    assert out["error"] is None and out["object"] == "laboratory.execution"
    assert out["builders"][0]["object"] == "agent.completion"
    assert list(out["evaluations"][0])[-1] == "output" and out["evaluations"][0]["output"] is None
    # an entry's "error" key is its agent completion's
    err = {"code": 5, "message": "m"}
    assert q.laboratory_execution_chunk_normalized(chunk([entry(0, error=err)]))["builders"][0][
        "error"] == err


@pytest.mark.parametrize("given, message", [
    ({"builders": [], "evaluations": [], "object": "laboratory.execution.chunk"},
     "^missing field `id`$"),
    ({"id": "", "evaluations": [], "created": 0}, "^missing field `builders`$"),
    (chunk(object="laboratory.execution"),
     "^unknown variant `laboratory.execution`, expected `laboratory.execution.chunk`$"),
    (chunk(object={"laboratory.execution.chunk": 1, "x": 2}), "exactly 1 key"),
    (chunk(object=7), "expected either a str or dict for enum"),
    (chunk([entry(0)], Id=1), None),  # unknown keys are ignored
    (chunk([{"index": 0}]), "^missing field `agent_index`$"),
    (chunk([{"agent_index": 0, "id": "x"}]), "^missing field `index`$"),
    (chunk([entry(0, messages=None)]), "invalid type"),
    (chunk([entry(2**64)]), "OverflowError"),
    (chunk([entry(1.0)]), "TypeError|invalid type"),
    (chunk([{**entry(0), 1: 2}]), "str"),
])
def test_chunk_reading(given, message):
    if message is None:
        q.laboratory_execution_chunk_normalized(given)
        return
    with pytest.raises(ValueError, match=message.replace("`", ".")):
        q.laboratory_execution_chunk_normalized(given)


def test_final_reading():
    base = final()
    with pytest.raises(ValueError, match="^missing field `usage`$"):
        q.normalize_laboratory_execution_for_tests({k: v for k, v in base.items() if k != "usage"})
    with pytest.raises(ValueError):
        q.normalize_laboratory_execution_for_tests({**base, "usage": None})
    with pytest.raises(ValueError, match="unknown variant"):
        q.normalize_laboratory_execution_for_tests({**base, "object": "laboratory.execution.chunk"})
    assert q.normalize_laboratory_execution_for_tests({**base, "error": None})["error"] is None
    assert q.laboratory_execution_chunk_normalized(chunk([entry(2**64 - 1)]))["builders"][0][
        "index"] == 2**64 - 1


# --- merge -----------------------------------------------------------------------

def test_entries_merge_by_index():
    acc = chunk([entry(3, 0, message(0, "a")), entry(3, 1, message(0, "b"))])
    later = chunk([entry(3, 9, message(0, "1")), entry(5, 2, message(0, "n")),
                   entry(5, 4, message(0, "m"))])
    out = q.laboratory_execution_chunk_merged(acc, later)
    assert contents(out["builders"]) == [(3, 0, "a1"), (3, 1, "b"), (5, 2, "nm")]
    assert q.laboratory_execution_chunk_merged(acc, chunk()) == \
        q.laboratory_execution_chunk_normalized(acc)


def test_evaluation_outputs_error_and_usage():
    acc = chunk(evaluations=[entry(0, output={"a": 1}), entry(1, output=[1])],
                error={"code": 1, "message": "a"}, usage=usage(1, 0.5))
    later = chunk(evaluations=[entry(0), entry(1, output="x"), entry(2, output=True)],
                  error={"code": 2, "message": "b"}, usage=usage(2, 0.25), id="z", created=3)
    out = q.laboratory_execution_chunk_merged(acc, later)
    assert [e.get("output") for e in out["evaluations"]] == [{"a": 1}, "x", True]
    assert out["error"] == {"code": 2, "message": "b"}
    assert out["usage"]["completion_tokens"] == 3 and out["usage"]["cost"] == 0.75
    assert (out["id"], out["created"]) == ("lab", 10)
    kept = q.laboratory_execution_chunk_merged(acc, chunk())
    assert kept["error"] == acc["error"] and kept["usage"] == usage(1, 0.5)
    assert q.laboratory_execution_chunk_merged(chunk(), later)["usage"] == usage(2, 0.25)


def test_merge_overflow_and_arguments_unchanged():
    big = usage(cost=6e28)
    a = chunk([entry(0, usage=big)])
    before = copy.deepcopy(a)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.laboratory_execution_chunk_merged(a, a)
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        q.laboratory_execution_chunk_merged(chunk(usage=big), chunk(usage=big))
    assert a == before


# --- final record and test form --------------------------------------------------

def test_to_unary():
    out = final([entry(0, 0, message(0, "a"))], [entry(1, 0, output=[1, 2])])
    assert out["usage"] == {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0,
                            "cost": 0.0, "total_cost": 0.0}
    assert out["builders"][0]["messages"][0]["content"] == "a"
    assert out["evaluations"][0]["output"] == [1, 2]


def test_test_form_sorts_by_agent_index_and_renumbers():
    out = q.normalize_laboratory_execution_for_tests(final(
        [entry(9, 2, message(0, "p")), entry(9, 0, message(0, "q")),
         entry(9, 2, message(0, "r")), entry(9, 1, message(0, "s"))],
        [entry(7, 5, output=1)], error={"code": 1, "message": "localhost:80"}))
    assert contents(out["builders"]) == [(0, 0, "q"), (1, 1, "s"), (2, 2, "p"), (3, 2, "r")]
    assert out["builders"][0]["messages"][0]["upstream_id"] == ""
    assert (out["evaluations"][0]["index"], out["evaluations"][0]["output"]) == (0, 1)
    assert (out["id"], out["created"]) == ("", 0)
    assert out["error"]["message"] == "localhost:80"  # the laboratory's own error stays


@pytest.mark.parametrize("message, expected", [
    ("http://localhost:8080/x", "http://localhost:0/x"),
    ("localhost:1 and localhost:22", "localhost:0 and localhost:0"),
    ("localhost:a then localhost:99", "localhost:a then localhost:99"),
    ("localhost:1 localhost:x localhost:2", "localhost:0 localhost:x localhost:2"),
    ("at localhost:", "at localhost:"),
    ("localhost:0", "localhost:0"),
    ("LOCALHOST:80", "LOCALHOST:80"),
    ("localhost:٣", "localhost:٣"),
    ({"url": "localhost:80"}, {"url": "localhost:80"}),
    (None, None),
])
def test_test_form_rewrites_ports_in_entry_errors(message, expected):
    err = {"code": 3, "message": message}
    out = q.normalize_laboratory_execution_for_tests(final([entry(0, error=err)],
                                                          [entry(0, error=err)]))
    for e in out["builders"] + out["evaluations"]:
        assert e["error"] == {"code": 3, "message": expected}


# --- random chunks ---------------------------------------------------------------

def test_generated_chunks():
    assert q.generate_laboratory_execution_chunk(seed=5) == q.generate_laboratory_execution_chunk(5)
    for seed in range(200):
        out = q.generate_laboratory_execution_chunk(seed=seed)
        assert q.laboratory_execution_chunk_normalized(out) == out
        assert out["created"] < 2**32 and out["object"] == "laboratory.execution.chunk"
        for e in out["builders"] + out["evaluations"]:
            assert e["index"] < 2**32 and e["agent_index"] < 2**32
        q.normalize_laboratory_execution_for_tests(q.laboratory_execution_chunk_to_unary(out))
