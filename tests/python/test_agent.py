"""validate_agent through Python: reading the four agent kinds, their
canonical forms, identifiers, validation messages and written key order."""

import json

import pytest
import xxhash

import quorum_core

BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
NO_KIND = "data did not match any variant of untagged enum AgentBase"


def expected_id(canonical) -> str:
    data = json.dumps(canonical, separators=(",", ":"), ensure_ascii=False).encode()
    n = xxhash.xxh3_128_intdigest(data, seed=0)
    digits = []
    while n:
        n, r = divmod(n, 62)
        digits.append(BASE62[r])
    return "".join(reversed(digits)).rjust(22, "0")


def validated(agent):
    return quorum_core.validate_agent(agent)


def agent_id(agent):
    return validated(agent)["id"]


OPENROUTER = {"upstream": "openrouter", "model": "m"}
CLAUDE = {"upstream": "claude_agent_sdk", "model": "m", "output_mode": "instruction"}
CODEX = {"upstream": "codex_sdk", "model": "m", "output_mode": "instruction"}
MOCK = {"upstream": "mock", "output_mode": "tool_call"}


def test_identifier_is_the_hash_of_the_canonical_json():
    agent = {
        "verbosity": "high",
        "model": "gpt",
        "upstream": "openrouter",
        "temperature": 2,
        "logit_bias": {"7": 3, "5": 4, "9": 0},
        "mcp_servers": [{"url": "b"}, {"url": "a", "authorization": True}],
        "stop": ["y", "x", "y"],
        "provider": {"only": ["b", "a", "b"], "allow_fallbacks": True, "quantizations": ["fp8", "int4"]},
        "reasoning": {"effort": "high"},
        "suffix_messages": [{"role": "user", "content": "a"}, {"role": "user", "content": "b"}],
        "id": "ignored",
        "thinking": True,
    }
    canonical = {
        "upstream": "openrouter",
        "model": "gpt",
        "output_mode": "instruction",
        "suffix_messages": [{"role": "user", "content": "ab"}],
        "mcp_servers": [{"url": "a", "authorization": True}, {"url": "b", "authorization": False}],
        "logit_bias": {"5": 4, "7": 3},
        "stop": ["x", "y"],
        "temperature": 2.0,
        "provider": {"only": ["a", "b"], "quantizations": ["int4", "fp8"]},
        "reasoning": {"enabled": True, "effort": "high"},
        "verbosity": "high",
    }
    out = validated(agent)
    assert out == {"id": expected_id(canonical), **canonical}
    assert list(out) == ["id", *canonical]
    assert isinstance(out["temperature"], float)


@pytest.mark.parametrize("size", [3, 40])
def test_lists_sorted_whatever_their_length(size):
    servers = [{"url": f"u{i:02d}", "authorization": a} for i in range(size) for a in (False, True)]
    texts = [f"t{i:02d}" for i in range(size)]
    bias = {str(1000 + i): i % 5 - 2 for i in range(size)}
    agent = {
        **OPENROUTER,
        "mcp_servers": servers[1::2][::-1] + servers[::2][::-1],
        "logit_bias": dict(reversed(list(bias.items()))),
        "stop": texts[::-1] + texts[:2],
        "provider": {"only": texts[::-1] + texts[:2], "order": texts[::-1] + texts[:2]},
    }
    canonical = {
        **OPENROUTER,
        "output_mode": "instruction",
        "mcp_servers": servers,
        "logit_bias": {k: v for k, v in sorted(bias.items()) if v != 0},
        "stop": texts,
        "provider": {"order": texts[::-1], "only": texts},
    }
    assert validated(agent) == {"id": expected_id(canonical), **canonical}


@pytest.mark.parametrize(
    "agent, canonical",
    [
        (CLAUDE, CLAUDE),
        (MOCK, MOCK),
        (
            {**CODEX, "suffix_content": [{"type": "text", "text": "s"}], "effort": "high",
             "web_search_enabled": True},
            {**CODEX, "effort": "high", "web_search_enabled": True, "suffix_content": "s"},
        ),
        (
            {**MOCK, "mcp_servers": [["u", True]], "error_probability": 5, "error": True,
             "mode": "invention", "output_mode": "instruction", "top_logprobs": 2},
            {"upstream": "mock", "output_mode": "instruction", "top_logprobs": 2, "error": True,
             "mode": "invention", "error_probability": 5,
             "mcp_servers": [{"url": "u", "authorization": True}]},
        ),
        (
            {**CLAUDE, "thinking": False, "effort": "max", "system_prompt": " ",
             "prefix_content": [{"type": "image_url", "image_url": {"url": "i", "detail": "auto"}}]},
            {**CLAUDE, "thinking": False, "effort": "max", "system_prompt": " ",
             "prefix_content": [{"type": "image_url", "image_url": {"url": "i"}}]},
        ),
    ],
)
def test_kinds_written_and_identified(agent, canonical):
    out = validated(agent)
    assert list(out) == ["id", *canonical]
    assert out == {"id": expected_id(canonical), **canonical}


# Definitions that must share an identifier: defaults and empty values
# removed, lists sorted and deduplicated, unknown keys ignored.
SAME = [
    (OPENROUTER, {**OPENROUTER, "temperature": 1, "top_p": 1, "repetition_penalty": 1,
                  "frequency_penalty": 0, "presence_penalty": 0, "min_p": 0, "top_a": 0,
                  "max_tokens": 0, "max_completion_tokens": 0, "top_k": 0, "top_logprobs": 1,
                  "synthetic_reasoning": False, "verbosity": "medium", "output_mode": "instruction",
                  "prefix_messages": [], "post_system_prefix_messages": [], "suffix_messages": [],
                  "mcp_servers": [], "stop": [], "logit_bias": {}, "temperature ": 5}),
    (OPENROUTER, {**OPENROUTER, "frequency_penalty": -0.0, "presence_penalty": -0.0, "min_p": -0.0,
                  "top_a": -0.0}),
    (OPENROUTER, {**OPENROUTER, "provider": {"allow_fallbacks": True, "require_parameters": False,
                                             "order": [], "only": [], "ignore": [],
                                             "quantizations": []}}),
    (OPENROUTER, {**OPENROUTER, "reasoning": {"max_tokens": 0, "summary_verbosity": "auto"}}),
    ({**OPENROUTER, "mcp_servers": [{"url": "a"}, {"url": "b"}]},
     {**OPENROUTER, "mcp_servers": [{"url": "b"}, {"url": "a", "authorization": False}]}),
    ({**OPENROUTER, "stop": ["a", "b"]}, {**OPENROUTER, "stop": ["b", "a", "b"]}),
    ({**OPENROUTER, "stop": "a"}, {**OPENROUTER, "stop": ["a"]}),
    ({**OPENROUTER, "logit_bias": {"5": 1, "7": 2}}, {**OPENROUTER, "logit_bias": {"7": 2, "5": 1, "6": 0}}),
    ({**OPENROUTER, "provider": {"order": ["b", "a"], "only": ["a", "b"], "ignore": ["x"],
                                 "quantizations": ["int4", "fp16", "bf16", "fp32"]}},
     {**OPENROUTER, "provider": {"order": ["b", "a", "b"], "only": ["b", "a", "b"], "ignore": ["x", "x"],
                                 "quantizations": ["fp32", "bf16", "fp16", "int4", "bf16"]}}),
    ({**OPENROUTER, "reasoning": {"effort": "none"}},
     {**OPENROUTER, "reasoning": {"enabled": True, "effort": "none", "summary_verbosity": "auto"}}),
    ({**OPENROUTER, "suffix_messages": [{"role": "user", "content": "ab"}]},
     {**OPENROUTER, "suffix_messages": [{"role": "user", "content": "a"}, {"role": "user", "content": "b"}]}),
    (CLAUDE, {**CLAUDE, "thinking": True, "effort": "medium", "system_prompt": "", "prefix_content": "",
              "suffix_content": [{"type": "text", "text": ""}], "mcp_servers": [], "temperature": 3}),
    (CODEX, {**CODEX, "effort": "medium", "web_search_enabled": False, "prefix_content": [],
             "suffix_content": "", "thinking": False}),
    (MOCK, {**MOCK, "top_logprobs": 1, "error": False, "mode": "default", "mcp_servers": [],
            "model": "x"}),
    (MOCK, {**MOCK, "top_logprobs": 0, "error": True, "error_probability": 0}),
    (MOCK, ["mock", "tool_call", None, None, None, None, None]),
    (CLAUDE, ["claude_agent_sdk", "m", "instruction", None, None, None, None, None, None]),
    (CODEX, ["codex_sdk", "m", "instruction", None, None, None, None, None]),
    (OPENROUTER, ["openrouter", "m", "instruction"] + [None] * 21),
]


@pytest.mark.parametrize("a, b", SAME)
def test_same_identifier(a, b):
    assert agent_id(a) == agent_id(b)
    assert validated(a) == validated(b)


# Definitions that must not share an identifier.
DIFFERENT = [
    (OPENROUTER, {**OPENROUTER, "model": "M"}),
    (OPENROUTER, {**OPENROUTER, "logit_bias": {"5": 0}}),
    ({**OPENROUTER, "stop": "a"}, {**OPENROUTER, "stop": ["a", "a"]}),
    ({**OPENROUTER, "provider": {"order": ["a", "b"]}}, {**OPENROUTER, "provider": {"order": ["b", "a"]}}),
    ({**OPENROUTER, "mcp_servers": [{"url": "a"}]},
     {**OPENROUTER, "mcp_servers": [{"url": "a", "authorization": True}]}),
    ({**OPENROUTER, "prefix_messages": [{"role": "user", "content": "a"}, {"role": "system", "content": "b"}]},
     {**OPENROUTER, "prefix_messages": [{"role": "system", "content": "b"}, {"role": "user", "content": "a"}]}),
    ({**OPENROUTER, "reasoning": {"enabled": False}}, OPENROUTER),
    ({**OPENROUTER, "reasoning": {"enabled": True}}, {**OPENROUTER, "reasoning": {"enabled": False}}),
    ({**OPENROUTER, "temperature": 1.5}, {**OPENROUTER, "temperature": 1.25}),
    ({**CLAUDE, "thinking": False}, CLAUDE),
    ({**CLAUDE, "system_prompt": " "}, CLAUDE),
    ({**CODEX, "web_search_enabled": True}, CODEX),
    ({**MOCK, "error": True}, MOCK),
    ({**MOCK, "output_mode": "json_schema"}, MOCK),
    ({**CLAUDE, "upstream": "codex_sdk"}, CLAUDE),
]


@pytest.mark.parametrize("a, b", DIFFERENT)
def test_different_identifier(a, b):
    assert agent_id(a) != agent_id(b)


# One case per rule, in each kind's rule order; each definition also breaks
# every later rule where that is possible, so the first rule must win.
RULES = [
    ({**OPENROUTER, "model": "", "synthetic_reasoning": True, "temperature": 3},
     "`model` string cannot be empty"),
    ({**OPENROUTER, "synthetic_reasoning": True, "top_logprobs": 21},
     '`synthetic_reasoning` cannot be true when `output_mode` is "instruction"'),
    ({**OPENROUTER, "top_logprobs": 21, "mcp_servers": [{"url": "a"}, {"url": "a"}]},
     "`top_logprobs` must be at most 20"),
    ({**OPENROUTER, "mcp_servers": [{"url": "b"}, {"url": "a\""}, {"url": "a\"", "authorization": False}],
      "frequency_penalty": 3},
     '`mcp_servers` contains duplicate entry: "a""'),
    ({**OPENROUTER, "frequency_penalty": -2.5, "logit_bias": {"": 1}},
     "`frequency_penalty` must be between -2 and 2"),
    ({**OPENROUTER, "logit_bias": {"": 1, "1": 101}, "max_completion_tokens": 2**31},
     "`logit_bias` keys cannot be empty"),
    ({**OPENROUTER, "logit_bias": {"-1": 1}}, "`logit_bias` keys must be stringified token IDs"),
    ({**OPENROUTER, "logit_bias": {"1a": 1}}, "`logit_bias` keys must be stringified token IDs"),
    ({**OPENROUTER, "logit_bias": {"\u0661": 1}}, "`logit_bias` keys must be stringified token IDs"),
    ({**OPENROUTER, "logit_bias": {"01": 1}}, "`logit_bias` keys cannot have leading zeros"),
    ({**OPENROUTER, "logit_bias": {"0": 101}}, "`logit_bias` values must be between -100 and 100"),
    ({**OPENROUTER, "logit_bias": {"0": -101}}, "`logit_bias` values must be between -100 and 100"),
    ({**OPENROUTER, "max_completion_tokens": 2**31, "presence_penalty": 3},
     "`max_completion_tokens` must be between 0 and 2147483647"),
    ({**OPENROUTER, "presence_penalty": float("inf"), "stop": ""},
     "`presence_penalty` must be a finite number"),
    ({**OPENROUTER, "stop": "", "temperature": 3}, "`stop` string cannot be empty"),
    ({**OPENROUTER, "stop": [""]}, "`stop` string cannot be empty"),
    ({**OPENROUTER, "stop": ["", "x"]}, "`stop` strings cannot be empty"),
    ({**OPENROUTER, "temperature": float("nan"), "top_p": 2}, "`temperature` must be a finite number"),
    ({**OPENROUTER, "temperature": 2.5, "provider": {"order": [""]}},
     "`temperature` must be between 0 and 2"),
    ({**OPENROUTER, "temperature": -0.5}, "`temperature` must be between 0 and 2"),
    ({**OPENROUTER, "top_p": 1.5, "max_tokens": 2**31}, "`top_p` must be between 0 and 1"),
    ({**OPENROUTER, "max_tokens": 2**31, "min_p": 2}, "`max_tokens` must be between 0 and 2147483647"),
    ({**OPENROUTER, "min_p": 1.5, "provider": {"order": [""]}}, "`min_p` must be between 0 and 1"),
    ({**OPENROUTER, "provider": {"order": [""], "only": [""]}, "reasoning": {"max_tokens": 2**31}},
     "`provider.order` strings cannot be empty"),
    ({**OPENROUTER, "provider": {"only": ["x", ""], "ignore": [""]}},
     "`provider.only` strings cannot be empty"),
    ({**OPENROUTER, "provider": {"ignore": [""]}}, "`provider.ignore` strings cannot be empty"),
    ({**OPENROUTER, "reasoning": {"enabled": False, "max_tokens": 2**31}, "repetition_penalty": 3},
     "`reasoning.max_tokens` must be at most 2147483647"),
    ({**OPENROUTER, "reasoning": {"enabled": False, "max_tokens": 5, "effort": "low"}},
     "`reasoning.enabled` cannot be false if `reasoning.max_tokens` is set"),
    ({**OPENROUTER, "reasoning": {"enabled": False, "effort": "low", "summary_verbosity": "concise"}},
     "`reasoning.enabled` cannot be false if `reasoning.effort` is set"),
    ({**OPENROUTER, "reasoning": {"enabled": False, "summary_verbosity": "concise"}},
     "`reasoning.enabled` cannot be false if `reasoning.summary_verbosity` is set"),
    ({**OPENROUTER, "repetition_penalty": 2.5, "top_a": 2}, "`repetition_penalty` must be between 0 and 2"),
    ({**OPENROUTER, "top_a": 1.5, "top_k": 2**31}, "`top_a` must be between 0 and 1"),
    ({**OPENROUTER, "top_k": 2**64 - 1}, "`top_k` must be between 0 and 2147483647"),
    ({**CLAUDE, "model": "", "prefix_content": [{"type": "input_audio", "input_audio": {"data": "d", "format": "f"}}]},
     "`model` string cannot be empty"),
    ({**CLAUDE, "prefix_content": [{"type": "text", "text": "t"}, {"type": "input_audio",
                                   "input_audio": {"data": "d", "format": "f"}}],
      "suffix_content": [{"type": "file", "file": {"file_id": "f"}}]},
     "`prefix_content`: part[1] has unsupported media type `input_audio`; only text and image parts are allowed"),
    ({**CODEX, "suffix_content": [{"type": "file", "file": {"file_id": "f"}}],
      "mcp_servers": [{"url": "a"}, {"url": "a"}]},
     "`suffix_content`: part[0] has unsupported media type `file`; only text and image parts are allowed"),
    ({**CODEX, "mcp_servers": [["a", True], ["a", True]]}, '`mcp_servers` contains duplicate entry: "a"'),
    ({**MOCK, "top_logprobs": 21, "mode": "invention"}, "`top_logprobs` must be at most 20"),
    ({**MOCK, "mode": "invention", "mcp_servers": [{"url": "a"}, {"url": "a"}]},
     "`mode: invention` is only compatible with `instruction` output mode"),
    ({**MOCK, "mcp_servers": [{"url": "a"}, {"url": "a"}], "error_probability": 101},
     '`mcp_servers` contains duplicate entry: "a"'),
    ({**MOCK, "error_probability": 101}, "`error_probability` must be at most 100"),
    ({**MOCK, "error_probability": 0}, "`error_probability` requires `error` to be true"),
    ({**MOCK, "error": False, "error_probability": 50}, "`error_probability` requires `error` to be true"),
]


@pytest.mark.parametrize("agent, message", RULES)
def test_validation_message(agent, message):
    with pytest.raises(ValueError) as info:
        validated(agent)
    assert str(info.value) == message
    with pytest.raises(ValueError) as described:
        validated({"description": "d", **agent})
    assert str(described.value) == message


PASSING = [
    {**OPENROUTER, "temperature": 2, "frequency_penalty": -2, "top_logprobs": 20, "max_tokens": 2**31 - 1,
     "logit_bias": {"0": 100, "1": -100}, "reasoning": {"max_tokens": 2**31 - 1},
     "reasoning ": {"enabled": False, "effort": "low"}},
    {**OPENROUTER, "synthetic_reasoning": True, "output_mode": "json_schema"},
    {**OPENROUTER, "synthetic_reasoning": True, "output_mode": "tool_call"},
    {**OPENROUTER, "reasoning": {"enabled": False, "max_tokens": 0}},
    {**MOCK, "error": True, "error_probability": 100},
    {**MOCK, "mode": "laboratory_builder"},
    {**MOCK, "mode": "laboratory_evaluation", "output_mode": "json_schema"},
    {**MOCK, "mode": "invention", "output_mode": "instruction"},
    {**CODEX, "mcp_servers": [{"url": "a"}, {"url": "a", "authorization": True}]},
]


@pytest.mark.parametrize("agent", PASSING)
def test_valid(agent):
    assert len(agent_id(agent)) == 22


# Maps that read as no kind: the union's text, never the field at fault.
UNREADABLE = [
    {"model": "m"},
    {"upstream": "unknown", "model": "m"},
    {"upstream": "OpenRouter", "model": "m"},
    {**OPENROUTER, "output_mode": None},
    {**OPENROUTER, "top_k": 2.0},
    {**OPENROUTER, "top_logprobs": -1},
    {**OPENROUTER, "logit_bias": {"1": 1.5}},
    {**OPENROUTER, "verbosity": "MEDIUM"},
    {**OPENROUTER, "synthetic_reasoning": 1},
    {**OPENROUTER, "stop": 5},
    {**OPENROUTER, "provider": {"quantizations": ["fp64"]}},
    {**OPENROUTER, "provider": [None] * 5},
    {**OPENROUTER, "reasoning": {"effort": "huge"}},
    {**OPENROUTER, "mcp_servers": [{"url": "a", "authorization": None}]},
    {**OPENROUTER, "mcp_servers": [[]]},
    {**OPENROUTER, "mcp_servers": [["a", False, 1]]},
    {**OPENROUTER, "prefix_messages": [{"role": "nobody"}]},
    {"upstream": "claude_agent_sdk", "model": "m"},
    {**CLAUDE, "output_mode": "json_schema"},
    {**CLAUDE, "effort": "minimal"},
    {**CLAUDE, "prefix_content": 5},
    {"upstream": "codex_sdk", "output_mode": "instruction"},
    {**CODEX, "effort": "max"},
    {**CODEX, "web_search_enabled": "yes"},
    {"upstream": "mock"},
    {**MOCK, "error_probability": 256},
    {**MOCK, "top_logprobs": 1.0},
    {**MOCK, "mode": "Default"},
    ["claude_agent_sdk", "m", "instruction"] + [None] * 5,
    ["claude_agent_sdk", "m", "instruction"] + [None] * 7,
    ["codex_sdk", "m", "instruction"] + [None] * 4,
    ["mock", "tool_call"] + [None] * 6,
    "openrouter",
    None,
    5,
    # No kind holds an integer beyond 64 bits, wherever it stands.
    {**OPENROUTER, "top_k": 2**64},
    {**MOCK, "extra": [-2**70]},
    {"description": "d", **CODEX, "fallbacks": [2**64]},
]


@pytest.mark.parametrize("agent", UNREADABLE)
def test_unreadable(agent):
    with pytest.raises(ValueError) as info:
        validated(agent)
    assert str(info.value) == NO_KIND


def test_description():
    bare = validated(CODEX)
    described = validated({"description": "d", **CODEX})
    assert list(described) == ["description", "id", *CODEX]
    assert described == {"description": "d", **bare}
    assert validated({**CODEX, "description": ""})["description"] == ""
    # A description that is not a text leaves the bare form, without it.
    assert validated({**CODEX, "description": None}) == bare
    assert validated({**CODEX, "description": 5}) == bare


def test_fallbacks_count_and_id_are_ignored():
    out = validated({**MOCK, "fallbacks": [CODEX], "count": 3, "id": "x"})
    assert out == validated(MOCK)


def test_output_mode_missing_and_temperature_integer():
    out = validated({**OPENROUTER, "temperature": 2})
    assert list(out) == ["id", "upstream", "model", "output_mode", "temperature"]
    assert out["output_mode"] == "instruction" and out["temperature"] == 2.0
    assert list(validated(OPENROUTER)) == ["id", "upstream", "model", "output_mode"]


def test_logit_bias_all_zero_stays_present_and_empty():
    out = validated({**OPENROUTER, "logit_bias": {"5": 0}})
    canonical = {**OPENROUTER, "output_mode": "instruction", "logit_bias": {}}
    assert out == {"id": expected_id(canonical), **canonical}


def test_caller_objects_are_not_changed():
    agent = {**OPENROUTER, "stop": ["b", "a"], "logit_bias": {"9": 1, "10": 2}}
    snapshot = json.loads(json.dumps(agent))
    out = validated(agent)
    assert agent == snapshot
    assert list(out["logit_bias"]) == ["10", "9"]


def test_long_lists_stay_linear(cpu_within):
    # The duplicate rule and the canonical forms must not compare every pair:
    # that would take 2.5 billion comparisons here.
    servers = [{"url": f"u{i}"} for i in range(50000)]
    order = [f"p{i}" for i in range(50000)]
    with cpu_within(10):
        out = validated({**OPENROUTER, "mcp_servers": servers, "provider": {"order": order + order}})
        assert len(out["mcp_servers"]) == 50000 and out["provider"]["order"] == order
        with pytest.raises(ValueError, match='duplicate entry: "u7"'):
            validated({**OPENROUTER, "mcp_servers": servers + [{"url": "u7"}]})


def test_shared_structures_are_refused_not_expanded():
    shared = "a"
    for _ in range(8):
        shared = [shared] * 30
    for agent in ({**OPENROUTER, "zzz": shared}, {"description": shared, **CODEX}):
        with pytest.raises(ValueError, match="value too large"):
            validated(agent)
