"""agent_completion family: reading, merging, final record, test form and
random chunks of agent completions, with their usage, messages,
log-probabilities and continuation text."""
import base64
import hashlib
import copy
import json

import pytest

import quorum_core as q

M64 = (1 << 64) - 1


USAGE_KEYS = ["completion_tokens", "prompt_tokens", "total_tokens", "completion_tokens_details",
              "prompt_tokens_details", "cost", "cost_details", "total_cost"]


def usage(ct=0, pt=0, tt=0, cost=0, total=0, **extra):
    """A usage dict with its keys in the written order; unknown keys last."""
    given = {"completion_tokens": ct, "prompt_tokens": pt, "total_tokens": tt,
             "cost": cost, "total_cost": total, **extra}
    return {k: given[k] for k in USAGE_KEYS + list(extra) if k in given}


def upstream_usage(**kw):
    return {**usage(**{k: v for k, v in kw.items() if k not in ("cost_multiplier", "is_byok")}),
            "cost_multiplier": kw.get("cost_multiplier", 1), "is_byok": kw.get("is_byok", False)}


def delta(index=0, **fields):
    return {"role": "assistant", "index": index, "created": 1, "agent": "a", "model": "m",
            "upstream_id": "", **fields}


def tool(index, content="result", call="t1"):
    return {"role": "tool", "index": index, "content": content, "tool_call_id": call}


def chunk(messages=(), **fields):
    return {"id": "c1", "created": 10, "messages": list(messages),
            "object": "agent.completion.chunk", "upstream": "openrouter", **fields}


def final(messages=(), **fields):
    return {"id": "c1", "created": 10, "messages": list(messages), "object": "agent.completion",
            "usage": usage(), "upstream": "openrouter", **fields}


def merged_usage(a, b):
    return q.agent_completion_chunk_merged(chunk(usage=a), chunk(usage=b))["usage"]


# --- usage ----------------------------------------------------------------------

@pytest.mark.parametrize("a, b, expected", [
    # counts are summed one by one; the total is never recomputed
    (usage(10, 1, 0), usage(20, 2, 5), usage(30, 3, 5)),
    # detail records: copied while absent, merged count by count, kept when absent later
    (usage(), usage(completion_tokens_details={"audio_tokens": 3}),
     usage(completion_tokens_details={"audio_tokens": 3})),
    (usage(completion_tokens_details={"audio_tokens": 3}), usage(),
     usage(completion_tokens_details={"audio_tokens": 3})),
    (usage(prompt_tokens_details={"audio_tokens": 5}),
     usage(prompt_tokens_details={"audio_tokens": 2, "cached_tokens": 4}),
     usage(prompt_tokens_details={"audio_tokens": 7, "cached_tokens": 4})),
    (usage(), usage(cost_details={"upstream_inference_cost": 1, "upstream_upstream_inference_cost": 2}),
     usage(cost_details={"upstream_inference_cost": 1.0, "upstream_upstream_inference_cost": 2.0})),
    (usage(cost_details={"upstream_inference_cost": 0.1, "upstream_upstream_inference_cost": 1}),
     usage(cost_details={"upstream_inference_cost": 0.2, "upstream_upstream_inference_cost": 1}),
     usage(cost_details={"upstream_inference_cost": 0.3, "upstream_upstream_inference_cost": 2.0})),
    # exact decimals: 0.1 + 0.2 is 0.3, not the float sum
    (usage(cost=0.1, total=0.1), usage(cost=0.2, total=0.2), usage(cost=0.3, total=0.3)),
    (usage(M64 - 1, 0, 0), usage(1, 0, 0), usage(M64, 0, 0)),
])
def test_usage_merge(a, b, expected):
    got = merged_usage(a, b)
    assert got == expected
    assert list(got) == list(expected)


def test_usage_written_forms():
    u = q.agent_completion_chunk_normalized(chunk(usage=usage(
        cost=3, prompt_tokens_details=None, completion_tokens_details={}, extra="dropped")))["usage"]
    assert u == {"completion_tokens": 0, "prompt_tokens": 0, "total_tokens": 0,
                 "completion_tokens_details": {}, "cost": 3.0, "total_cost": 0.0}
    assert isinstance(u["cost"], float)


@pytest.mark.parametrize("a, b", [
    (usage(ct=M64), usage(ct=1)),
    (usage(tt=1 << 63), usage(tt=1 << 63)),
    (usage(prompt_tokens_details={"cached_tokens": M64}),
     usage(prompt_tokens_details={"cached_tokens": 2})),
    (usage(cost=6e28, total=0), usage(cost=6e28, total=0)),
    (usage(cost_details={"upstream_inference_cost": 6e28, "upstream_upstream_inference_cost": 0}),
     usage(cost_details={"upstream_inference_cost": 6e28, "upstream_upstream_inference_cost": 0})),
])
def test_usage_sum_past_its_range_fails(a, b):
    # Token counts are checked like decimals: a total past 2^64 - 1 would
    # otherwise wrap to a small wrong number.
    with pytest.raises(ValueError, match="^Addition overflowed$"):
        merged_usage(a, b)


def test_overflow_inside_a_message_usage_fails_the_merge():
    a = chunk([delta(usage=upstream_usage(ct=M64))])
    b = chunk([delta(usage=upstream_usage(ct=1))])
    with pytest.raises(ValueError, match="Addition overflowed"):
        q.agent_completion_chunk_merged(a, b)


@pytest.mark.parametrize("u, message", [
    ({"completion_tokens": 1, "prompt_tokens": 1, "total_tokens": 1, "cost": 1},
     "missing field `total_cost`"),
    ({"prompt_tokens": 1, "total_tokens": 1, "total_cost": 1}, "missing field `completion_tokens`"),
    (usage(cost="0.5"), "expected a number"),
    (usage(cost=True), "expected a number"),
    (usage(pt=-1), "can't convert negative int to unsigned"),
    (usage(pt=3.0), "'float' object cannot be interpreted as an integer"),
    (usage(cost_details={"upstream_inference_cost": 1}),
     "missing field `upstream_upstream_inference_cost`"),
])
def test_usage_reading_errors(u, message):
    with pytest.raises(ValueError, match=message):
        q.agent_completion_chunk_normalized(chunk(usage=u))


# --- messages -------------------------------------------------------------------

def merge_messages(*chunks):
    acc = chunks[0]
    for later in chunks[1:]:
        acc = q.agent_completion_chunk_merged(acc, later)
    return acc["messages"]


def test_assistant_delta_merge_rules():
    first = delta(content="Hel", reasoning="r1", refusal=None, upstream_id="",
                  usage=upstream_usage(ct=1, cost_multiplier=2, is_byok=True))
    second = delta(content="lo", reasoning="r2", refusal="no", finish_reason="stop",
                   upstream_id="abc", provider="p1", service_tier="s1", created=99, model="other",
                   usage=upstream_usage(ct=2, cost_multiplier=3, is_byok=False))
    third = delta(finish_reason="length", upstream_id="xyz", provider="p2",
                  system_fingerprint="fp")
    [m] = merge_messages(chunk([first]), chunk([second]), chunk([third]))
    assert m["content"] == "Hello" and m["reasoning"] == "r1r2" and m["refusal"] == "no"
    assert m["finish_reason"] == "stop"
    assert m["upstream_id"] == "abc"
    assert (m["provider"], m["service_tier"], m["system_fingerprint"]) == ("p1", "s1", "fp")
    assert (m["created"], m["model"]) == (1, "m")
    assert m["usage"]["completion_tokens"] == 3
    assert (m["usage"]["cost_multiplier"], m["usage"]["is_byok"]) == (2.0, True)


def test_present_empty_values_survive_the_merge():
    [m] = merge_messages(chunk([delta()]), chunk([delta(reasoning="", tool_calls=[],
                                                        logprobs={"content": []})]))
    assert m["reasoning"] == "" and m["tool_calls"] == []
    assert m["logprobs"] == {"content": [], "refusal": None}


def test_tool_call_fragments_merge_by_their_index():
    def frag(i, args):
        return {"index": i, "function": {"arguments": args}}
    acc = chunk([delta(tool_calls=[frag(0, "a"), frag(1, "b")])])
    later = chunk([delta(tool_calls=[frag(1, "c"), {"index": 2, "id": "x", "type": "function"},
                                     frag(2, "d")])])
    [m] = merge_messages(acc, later)
    assert m["tool_calls"] == [frag(0, "a"), frag(1, "bc"),
                               {"index": 2, "type": "function", "id": "x",
                                "function": {"arguments": "d"}}]
    # a duplicate index already present: only the first one takes the fragment
    [m] = merge_messages(chunk([delta(tool_calls=[frag(0, "a"), frag(0, "b")])]),
                         chunk([delta(tool_calls=[frag(0, "c")])]))
    assert [f["function"]["arguments"] for f in m["tool_calls"]] == ["ac", "b"]


def test_logprobs_are_appended():
    def lp(token):
        return {"token": token, "bytes": None, "logprob": -1.0,
                "top_logprobs": [{"token": token + "'", "bytes": [0, 255], "logprob": None}]}
    acc = chunk([delta(logprobs={"content": [lp("a"), lp("b")], "refusal": [lp("x")]})])
    later = chunk([delta(logprobs={"content": [lp("c"), lp("a")]})])
    [m] = merge_messages(acc, later)
    assert m["logprobs"] == {"content": [lp("a"), lp("b"), lp("c"), lp("a")],
                             "refusal": [lp("x")]}


@pytest.mark.parametrize("existing, incoming", [
    (delta(0, content="kept"), tool(0)),
    (tool(0, "kept"), delta(0, content="x")),
    (tool(0, "kept"), tool(0, "other")),
])
def test_a_tool_message_on_either_side_drops_the_incoming_one(existing, incoming):
    messages = merge_messages(chunk([existing]), chunk([incoming]))
    assert len(messages) == 1 and messages[0]["content"] == "kept"


def test_new_messages_are_appended_then_merged_into():
    messages = merge_messages(chunk([tool(5)]),
                              chunk([delta(1, content="a"), delta(1, content="b"),
                                     tool(2), delta(2, content="dropped")]))
    assert [(m["role"], m["index"]) for m in messages] == [
        ("tool", 5), ("assistant", 1), ("tool", 2)]
    assert messages[1]["content"] == "ab"


def test_chunk_level_merge():
    err = {"code": 500, "message": {"detail": ["x"]}}
    acc = chunk(error={"code": 1, "message": None}, continuation="old")
    later = {"id": "other", "created": 99, "messages": [], "object": "agent.completion.chunk",
             "upstream": "mock", "error": err, "continuation": "new"}
    merged = q.agent_completion_chunk_merged(acc, later)
    assert (merged["id"], merged["created"], merged["upstream"]) == ("c1", 10, "openrouter")
    assert merged["error"] == err and merged["continuation"] == "new"
    kept = q.agent_completion_chunk_merged(merged, chunk())
    assert kept == merged and "usage" not in kept


def test_merge_leaves_its_arguments_unchanged():
    a = chunk([delta(content="x", tool_calls=[{"index": 0}])], usage=usage(1))
    b = chunk([delta(content="y", tool_calls=[{"index": 0, "id": "i"}]), tool(1)], usage=usage(2))
    a0, b0 = copy.deepcopy(a), copy.deepcopy(b)
    q.agent_completion_chunk_merged(a, b)
    assert (a, b) == (a0, b0)


# --- reading --------------------------------------------------------------------

def test_chunk_normal_form():
    given = chunk([delta(finish_reason=None, usage=None, extra=1), tool(1) | {"extra": 2}],
                  usage=None, error=None, continuation=None, unknown="x")
    assert q.agent_completion_chunk_normalized(given) == chunk(
        [delta(finish_reason=None), tool(1)])
    assert list(q.agent_completion_chunk_normalized(given)) == [
        "id", "created", "messages", "object", "upstream"]


def test_messages_given_positionally_and_tags_as_maps():
    fields = ["assistant", 0, 1, "a", "m", "", None, None, "hi", None, {"tool_calls": None},
              None, None, None, None, None]
    [m] = q.agent_completion_chunk_normalized(chunk([fields]))["messages"]
    assert m == delta(content="hi", finish_reason="tool_calls")
    got = q.agent_completion_chunk_normalized(chunk(object={"agent.completion.chunk": 5}))
    assert got["object"] == "agent.completion.chunk"


@pytest.mark.parametrize("given, message", [
    (chunk([delta(upstream_id=None)]), "untagged enum MessageChunk$"),
    (chunk([{k: v for k, v in delta().items() if k != "upstream_id"}]),
     "^data did not match any variant of untagged enum MessageChunk$"),
    (chunk([delta(index=-1)]), "untagged enum MessageChunk$"),
    (chunk([delta(index=1.5)]), "untagged enum MessageChunk$"),
    (chunk([delta(finish_reason="STOP")]), "untagged enum MessageChunk$"),
    (chunk([delta(logprobs={"content": [{"token": "a", "logprob": None, "top_logprobs": []}]})]),
     "untagged enum MessageChunk$"),
    (chunk([delta(logprobs={"content": [{"token": "a", "logprob": 1, "top_logprobs": [
        {"token": "b"}]}]})]), "untagged enum MessageChunk$"),
    (chunk([delta(logprobs={"content": [{"token": "a", "logprob": 1, "bytes": [256],
                                         "top_logprobs": []}]})]), "untagged enum MessageChunk$"),
    (chunk([delta(logprobs={"content": [{"token": "a", "logprob": 1, "bytes": b"a",
                                         "top_logprobs": []}]})]), "untagged enum MessageChunk$"),
    (chunk([delta(usage={"completion_tokens": 1})]), "untagged enum MessageChunk$"),
    (chunk([tool(0) | {"role": "assistant"}]), "untagged enum MessageChunk$"),
    (chunk([{"index": 0, "content": "x", "tool_call_id": "t"}]), "untagged enum MessageChunk$"),
    (chunk([delta(unknown=1 << 64)]), "u128|i128|integer"),
    (chunk(object="agent.completion"),
     "unknown variant `agent.completion`, expected `agent.completion.chunk`"),
    ({"messages": []}, "missing field `id`"),
    (chunk(created=-1), "negative int"),
    (chunk(upstream="other"), "unknown variant `other`"),
    (chunk(continuation=5), "expected a string"),
    (chunk(error={"message": "x"}), "missing field `code`"),
])
def test_chunk_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        q.agent_completion_chunk_normalized(given)


def test_tool_message_with_extra_keys_reads_as_a_tool_message():
    [m] = q.agent_completion_chunk_normalized(chunk([tool(3) | {"model": "x"}]))["messages"]
    assert m == tool(3)


def test_messages_with_many_keys_read_as_with_few():
    extra = {f"x{i}": i for i in range(20)}
    got = q.agent_completion_chunk_normalized(chunk([delta(**extra), tool(1) | extra]))
    assert got["messages"] == [delta(finish_reason=None), tool(1)]


def test_a_large_message_reads_alike_throughout():
    # Past some thousands of values, a message's lists and dicts are read
    # partly as first walked and partly walked again: every call reads and
    # fails alike, wherever it stands.
    calls = [{"index": i, "type": "function", "id": f"c{i}",
              "function": {"name": "f", "arguments": str(i)}} for i in range(20000)]
    [m] = q.agent_completion_chunk_normalized(chunk([delta(tool_calls=calls)]))["messages"]
    assert m["tool_calls"] == calls
    for at in (0, 1000, 19999):
        for bad in ({**calls[at], "index": "x"}, {**calls[at], "function": {"arguments": 5}}):
            given = calls[:at] + [bad] + calls[at + 1:]
            with pytest.raises(ValueError, match="^data did not match any variant of untagged "
                                                 "enum MessageChunk$"):
                q.agent_completion_chunk_normalized(chunk([delta(tool_calls=given)]))


@pytest.mark.parametrize("given, message", [
    ({k: v for k, v in final().items() if k != "usage"}, "missing field `usage`"),
    (final(object="agent.completion.chunk"),
     "unknown variant `agent.completion.chunk`, expected `agent.completion`"),
    (final(usage=None), "expected struct Usage"),
    (final([delta(usage=upstream_usage())]), "^data did not match any variant of untagged enum Message$"),
    (final([delta(finish_reason=None, usage=upstream_usage())]), "untagged enum Message$"),
    (final([delta(finish_reason="stop")]), "untagged enum Message$"),
])
def test_final_reading_errors(given, message):
    with pytest.raises(ValueError, match=message):
        q.normalize_agent_completion_for_tests(given)


# --- final record ---------------------------------------------------------------

def test_to_unary_completes_messages_and_usage():
    a = chunk([delta(0, tool_calls=[{"index": 4}, {"index": 1, "id": "i", "type": "function",
                                                    "function": {"name": "f"}}]),
               tool(1)], error={"code": 2, "message": "m"})
    out = q.agent_completion_chunk_to_unary(a)
    assert list(out) == ["id", "created", "messages", "object", "usage", "upstream", "error",
                         "continuation"]
    assert out["object"] == "agent.completion" and out["continuation"] is None
    assert out["usage"] == usage(cost=0.0, total=0.0)
    assistant, tool_message = out["messages"]
    assert tool_message == tool(1)
    assert assistant == {
        "role": "assistant", "index": 0, "created": 1, "agent": "a", "model": "m",
        "upstream_id": "",
        "tool_calls": [{"type": "function", "id": "", "function": {"name": "", "arguments": ""}},
                       {"type": "function", "id": "i", "function": {"name": "f", "arguments": ""}}],
        "content": None, "refusal": None, "finish_reason": "error", "logprobs": None,
        "usage": upstream_usage(cost_multiplier=0.0, cost=0.0, total=0.0)}


def test_final_record_reads_back_what_it_writes():
    out = q.agent_completion_chunk_to_unary(chunk([delta(reasoning="r", provider="p")]))
    assert q.normalize_agent_completion_for_tests(out)["messages"][0]["provider"] == "p"


# --- continuation text ----------------------------------------------------------

def encode(obj_text):
    return base64.b64encode(obj_text.encode()).decode()


def normalized_continuation(text):
    return q.normalize_agent_completion_for_tests(final(continuation=text))["continuation"]


@pytest.mark.parametrize("record", [
    {"upstream": "codex_sdk", "thread_id": "t1", "mcp_sessions": {"a": "1", "b": "2"}},
    {"upstream": "claude_agent_sdk", "session_id": "s", "mcp_sessions": {}},
    {"upstream": "mock", "messages": [{"role": "user", "content": "hi"}], "mcp_sessions": {"x": "y"}},
    {"upstream": "openrouter", "messages": [], "mcp_sessions": {"x": "y"}, "extra": 1},
])
def test_decodable_continuation_is_re_encoded_without_sessions(record):
    out = normalized_continuation(encode(json.dumps(record)))
    decoded = json.loads(base64.b64decode(out, validate=True))
    expected = {k: v for k, v in record.items() if k != "extra"} | {"mcp_sessions": {}}
    assert decoded == expected
    assert list(decoded) == ["upstream", list(record)[1], "mcp_sessions"]
    assert base64.b64decode(out).endswith(b',"mcp_sessions":{}}')


@pytest.mark.parametrize("text", [
    "not base64!",
    "",
    encode('{"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{}}').rstrip("="),
    encode('{"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{}}')[:8] + "\n"
    + encode('{"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{}}')[8:],
    encode('{"upstream":"openrouter","session_id":"s","mcp_sessions":{}}'),
    encode('{"upstream":"unknown","messages":[],"mcp_sessions":{}}'),
    encode('{"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{}} x'),
    # a repeated key of the record is refused, not resolved to its last value
    encode('{"upstream":"codex_sdk","thread_id":"t","thread_id":"u","mcp_sessions":{"a":"b"}}'),
    "QQ==".replace("Q==", "R=="),  # data-free bits set
])
def test_undecodable_continuation_stays_as_it_is(text):
    assert normalized_continuation(text) == text


def test_continuation_tolerances():
    # trailing whitespace and repeated session keys (first place, last value)
    text = encode('{"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{"a":"1","b":"2","a":"3"}} \n')
    assert normalized_continuation(text) == encode(
        '{"upstream":"codex_sdk","thread_id":"t","mcp_sessions":{}}')
    positional = encode('["codex_sdk","t1",{"k":"v"}]')
    assert normalized_continuation(positional) == encode(
        '{"upstream":"codex_sdk","thread_id":"t1","mcp_sessions":{}}')


# --- test form ------------------------------------------------------------------

def test_test_form_blanks_identity_fields_only():
    given = q.agent_completion_chunk_to_unary(chunk(
        [delta(0, upstream_id="u", created=7, content="c"), tool(1)],
        usage=usage(1), error={"code": 1, "message": "m"}))
    out = q.normalize_agent_completion_for_tests(given)
    assert (out["id"], out["created"]) == ("", 0)
    assert (out["messages"][0]["upstream_id"], out["messages"][0]["created"]) == ("", 0)
    assert out["messages"][0]["content"] == "c" and out["messages"][1] == tool(1)
    assert (out["usage"], out["error"], out["upstream"]) == (
        given["usage"], given["error"], given["upstream"])


# --- random chunks --------------------------------------------------------------

def test_generated_chunks_are_seeded_and_read_back():
    for seed in range(40):
        a = q.generate_agent_completion_chunk(seed=seed)
        assert a == q.generate_agent_completion_chunk(seed)
        assert a["created"] < 1 << 32
        assert all(m["index"] < 1 << 32 for m in a["messages"])
        assert q.agent_completion_chunk_normalized(a) == a
        final_record = q.agent_completion_chunk_to_unary(a)
        assert q.normalize_agent_completion_for_tests(final_record)["id"] == ""
    assert q.generate_agent_completion_chunk(seed=-1) == q.generate_agent_completion_chunk(-1)
    assert q.generate_agent_completion_chunk(True) == q.generate_agent_completion_chunk(1)


@pytest.mark.parametrize("seed, error", [
    ("1", TypeError), (1.5, TypeError), (1 << 63, OverflowError)])
def test_generator_seed_errors(seed, error):
    with pytest.raises(error):
        q.generate_agent_completion_chunk(seed=seed)


def test_long_message_lists_keep_first_match_and_stay_fast():
    a = chunk([delta(i, content="a") for i in range(200)] + [delta(0, content="second")])
    b = chunk([delta(i, content="b") for i in range(100, 300)] + [delta(250, content="c")])
    messages = merge_messages(a, b)
    assert [m["index"] for m in messages] == list(range(200)) + [0] + list(range(200, 300))
    assert [m["content"] for m in messages[99:102]] == ["a", "ab", "ab"]
    assert messages[200]["content"] == "second"
    assert messages[251]["content"] == "bc"
    # Hostile lengths: no quadratic search.
    many = chunk([tool(i) for i in range(20000)])
    others = chunk([tool(i) for i in range(20000, 40000)])
    assert len(q.agent_completion_chunk_merged(many, others)["messages"]) == 40000


@pytest.mark.parametrize("generate, digests", [
    (q.generate_agent_completion_chunk,
     ["e70ad041e68a6802", "e787265610aa8b9b", "49d430d76b65325c", "f4db477080ffc3fe"]),
    (q.generate_vector_completion_chunk,
     ["fe7911053f32ecda", "d34bdcbcf21f5842", "e2882c6e5b552d93", "651146a8b72384b9"]),
])
def test_seeded_chunks_are_pinned(generate, digests):
    # The draw order is part of the output: a seed gives the same chunk in
    # every build, so a change of order shows here.
    got = [hashlib.sha256(json.dumps(generate(seed=s)).encode()).hexdigest()[:16]
           for s in (0, 1, 7, -1)]
    assert got == digests
