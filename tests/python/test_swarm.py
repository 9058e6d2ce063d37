"""validate_swarm through Python: members resolved (inline or stored),
merged by full identifier, weights checked and averaged, and the swarm
identifier."""

import pytest
import xxhash

import quorum_core

BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
NO_SWARM = "data did not match any variant of untagged enum SwarmBase"
TOTAL = "`swarm.agents` must contain between 1 and 128 total LLMs"
NO_POSITIVE = "weights must have at least one positive value"

A = {"upstream": "mock", "output_mode": "instruction"}
B = {"upstream": "mock", "output_mode": "json_schema"}
C = {"upstream": "codex_sdk", "model": "m", "output_mode": "instruction"}
REF = {"remote": "mock", "name": "stored"}
KEY = "mock/stored"


def base62(n: int) -> str:
    digits = []
    while n:
        n, r = divmod(n, 62)
        digits.append(BASE62[r])
    return "".join(reversed(digits)).rjust(22, "0")


def aid(agent) -> str:
    return quorum_core.validate_agent(agent)["id"]


def swarm_id(members) -> str:
    """members: (full identifier, count) pairs, in any order."""
    data = b"".join(f.encode() + c.to_bytes(8, "little") for f, c in sorted(members))
    return base62(xxhash.xxh3_128_intdigest(data, seed=0))


def validate(swarm, remote_agents=None):
    return quorum_core.validate_swarm(swarm, remote_agents)


def error_of(swarm, remote_agents=None):
    with pytest.raises(ValueError) as info:
        validate(swarm, remote_agents)
    return str(info.value)


def test_merge_weights_and_identifier():
    out = validate({"agents": [{**A, "count": 1}, {**B, "count": 2}, {**A, "count": 3}],
                    "weights": [0.2, 1, 0.6]})
    a, b = aid(A), aid(B)
    assert out["id"] == swarm_id([(a, 4), (b, 2)])
    order = sorted([(a, 4, 0.5), (b, 2, 1.0)])
    assert [(m["id"], m["count"]) for m in out["agents"]] == [(f, c) for f, c, _ in order]
    assert out["weights"] == [{"weight": w} for _, _, w in order]
    assert list(out) == ["id", "agents", "weights"]
    assert list(out["agents"][0]) == ["count", "id", "upstream", "output_mode"]


def test_weight_bytes_of_the_example():
    # Two entries, A of count 2 and a 44-character full identifier of count 1.
    a, c = aid(A), aid(C)
    out = validate({"agents": [{**A, "count": 2}, {**C, "fallbacks": [A]}]})
    assert out["id"] == swarm_id([(a, 2), (c + a, 1)])
    assert out["weights"] == [{"weight": 1.0}, {"weight": 1.0}]


# Swarms written in different member orders, splits of counts, weight forms
# and canonical variants: all must have the identifier of the first.
INVARIANT = [
    {"agents": [{**A, "count": 2}, B]},
    {"agents": [B, {**A, "count": 2}]},
    {"agents": [A, B, A]},
    {"agents": [A, B, A], "weights": [0.1, 0.9, 0.3]},
    {"agents": [A, B, A], "weights": [{"weight": 1, "invert": True}, {"weight": 1}, {"weight": 1, "invert": True}]},
    {"agents": [{**A, "top_logprobs": 1, "error": False}, B, {**A, "mode": "default", "count": 1}]},
    {"agents": [A, B, REF, {**C, "count": 0}]},
    {"description": "d", "agents": [{**A, "count": 2}, B]},
    [[{**A, "count": 2}, B], None],
]


@pytest.mark.parametrize("swarm", INVARIANT)
def test_identifier_invariance(swarm):
    stored = {KEY: {"description": "s", **A}}
    assert validate(swarm, stored)["id"] == swarm_id([(aid(A), 2), (aid(B), 1)])


def test_fallbacks_separate_members():
    a, b, c = aid(A), aid(B), aid(C)
    out = validate({"agents": [{**A, "fallbacks": [B, C]}, {**A, "fallbacks": [C, B]}, A,
                               {**A, "fallbacks": []}, {**A, "fallbacks": None}]})
    assert sorted((m["id"], m["count"]) for m in out["agents"]) == sorted([(a, 3), (a, 1), (a, 1)])
    assert out["id"] == swarm_id([(a + b + c, 1), (a + c + b, 1), (a, 3)])
    with_fallbacks = [m for m in out["agents"] if "fallbacks" in m]
    assert {len(m["fallbacks"]) for m in with_fallbacks} == {2}
    assert list(with_fallbacks[0]) == ["count", "id", "upstream", "output_mode", "fallbacks"]
    assert list(with_fallbacks[0]["fallbacks"][0])[0] == "id"


def test_fallback_keys_of_its_own_are_ignored():
    plain = validate({"agents": [{**A, "fallbacks": [B]}]})
    noisy = validate({"agents": [{**A, "fallbacks": [{**B, "fallbacks": [C], "description": "x", "count": 5}]}]})
    assert plain == noisy


# Every validation message, in the order of the steps; each swarm also breaks
# later steps, so the earlier rule must win.
STEPS = [
    ({"agents": [A], "weights": []}, "weights length (0) does not match agents length (1)"),
    ({"agents": [A, REF], "weights": [0.5]}, "weights length (1) does not match agents length (2)"),
    ({"agents": [A, B, C], "weights": [0.5, 0, 1.5]}, "weight at index 2 must be between 0 and 1, got 1.5"),
    ({"agents": [A, REF], "weights": [-0.25, 0]}, "weight at index 0 must be between 0 and 1, got -0.25"),
    ({"agents": [A, REF], "weights": [{"weight": 0}, {"weight": 0}]}, NO_POSITIVE),
    ({"agents": []}, NO_POSITIVE),
    ({"agents": [], "weights": []}, NO_POSITIVE),
    ({"agents": [REF, {**A, "model": ""}], "weights": [1, 1]},
     "remote agent reference 'mock/stored' but no agents hashmap provided"),
    ({"agents": [{**A, "fallbacks": [{**B, "top_logprobs": 21}]}, REF]}, "`top_logprobs` must be at most 20"),
    ({"agents": [{**A, "fallbacks": [B, {**A, "mode": "default"}]}, REF]},
     f"Agent cannot have identical primary and fallback IDs: {aid(A)}"),
    ({"agents": [{**A, "fallbacks": [B, C, B, C]}]}, f"Agent cannot have duplicate fallback IDs: {aid(B)}"),
    ({"agents": [A, B, A], "weights": [{"weight": 1, "invert": True}, {"weight": 1}, {"weight": 1}]},
     f"conflicting invert flags for merged agent with full_id: {aid(A)}"),
    ({"agents": [{**A, "count": 0}], "weights": [1]}, TOTAL),
    ({"agents": [{**A, "count": 100}, {**B, "count": 29}]}, TOTAL),
    ({"agents": [{**A, "count": 2**63}, {**B, "count": 2**63}]}, TOTAL),
    ({"agents": [{**A, "count": 2**64 - 1}, {**A, "count": 2}]}, TOTAL),
]


@pytest.mark.parametrize("swarm, message", STEPS)
def test_validation_messages(swarm, message):
    assert error_of(swarm) == message
    assert error_of({"description": "d", **swarm}) == message


def test_limits_and_edges_pass():
    assert len(validate({"agents": [{**A, "count": 100}, {**B, "count": 28}]})["agents"]) == 2
    out = validate({"agents": [A, B], "weights": [0, 1]})
    assert sorted(w["weight"] for w in out["weights"]) == [0.0, 1.0]
    out = validate({"agents": [A, B], "weights": [{"weight": 1, "invert": True}, {"weight": 0.5, "invert": False}]})
    by_id = {m["id"]: w for m, w in zip(out["agents"], out["weights"])}
    assert by_id == {aid(A): {"weight": 1.0, "invert": True}, aid(B): {"weight": 0.5}}


def test_remote_agent_resolution():
    stored = {"description": "stored one", **A, "fallbacks": [B]}
    ok = validate({"agents": [REF]}, {KEY: stored})
    member = ok["agents"][0]
    assert list(member)[:3] == ["count", "description", "id"]
    assert member["description"] == "stored one" and member["count"] == 1
    assert [f["id"] for f in member["fallbacks"]] == [aid(B)]
    # A reference given with fallbacks reads as a plain reference.
    assert validate({"agents": [{**REF, "fallbacks": [C]}]}, {KEY: stored}) == ok
    # No map, None, an empty map and a map without the key.
    none = "remote agent reference 'mock/stored' but no agents hashmap provided"
    missing = "remote agent 'mock/stored' not found in agents hashmap"
    assert error_of({"agents": [REF]}) == none
    assert error_of({"agents": [REF]}, None) == none
    assert error_of({"agents": [REF]}, {}) == missing
    assert error_of({"agents": [REF]}, {"mock/other": stored}) == missing
    github = {"remote": "github", "owner": "o", "repository": "r", "commit": "c"}
    assert error_of({"agents": [github]}, {}) == "remote agent 'github/o/r/c' not found in agents hashmap"
    # A member of count 0 is never resolved.
    assert validate({"agents": [{**REF, "count": 0}, A], "weights": [1, 0]})["agents"][0]["id"] == aid(A)
    # A stored agent's conversion failure is its text unchanged.
    assert error_of({"agents": [REF]}, {KEY: {"description": "d", **A, "top_logprobs": 30}}) == \
        "`top_logprobs` must be at most 20"
    assert error_of({"agents": [REF]}, {KEY: {"description": "d", **A, "fallbacks": [A]}}) == \
        f"Agent cannot have identical primary and fallback IDs: {aid(A)}"


def test_first_member_record_is_kept():
    stored = {KEY: {"description": "s", **A}}
    first_stored = validate({"agents": [REF, A]}, stored)["agents"][0]
    first_inline = validate({"agents": [A, REF]}, stored)["agents"][0]
    assert first_stored["description"] == "s" and first_stored["count"] == 2
    assert "description" not in first_inline and first_inline["count"] == 2


def test_many_references_to_one_stored_agent():
    stored = {KEY: {"description": "s", **A}}
    out = validate({"agents": [REF] * 100 + [{**REF, "count": 0}] * 10000}, stored)
    assert out["agents"][0]["count"] == 100


@pytest.mark.parametrize(
    "remote_agents, message",
    [
        ({KEY: {**A}}, "missing field `description`"),
        ({KEY: {"description": "d", "upstream": "mock"}},
         "data did not match any variant of untagged enum InlineAgentBase"),
        ({KEY: {"description": "d", **A, "fallbacks": [{"upstream": "nope"}]}},
         "data did not match any variant of untagged enum InlineAgentBase"),
        ({KEY: 5}, None),
        ({1: {"description": "d", **A}}, None),
    ],
)
def test_unreadable_remote_agents(remote_agents, message):
    text = error_of({"agents": [A]}, remote_agents)
    if message is not None:
        assert text == message


def test_unreadable_swarm_is_reported_before_the_map():
    assert error_of({"agents": 5}, {1: 2}) == NO_SWARM


UNREADABLE = [
    {"weights": [1]},
    {"agents": [{"upstream": "mock"}]},
    {"agents": [{**A, "count": -1}]},
    {"agents": [{**A, "count": 1.5}]},
    {"agents": [{**A, "count": True}]},
    {"agents": [{**A, "count": "2"}]},
    {"agents": [{**A, "count": None}]},
    {"agents": [{**A, "fallbacks": [{"upstream": "mock"}]}]},
    {"agents": [{"remote": "mock"}]},
    {"agents": [A], "weights": ["1"]},
    {"agents": [A], "weights": [{"invert": True}]},
    {"agents": [{**A, "count": 2**64}]},
    [[A]],
    [[A], None, None],
    "swarm",
    None,
]


@pytest.mark.parametrize("swarm", UNREADABLE)
def test_unreadable(swarm):
    assert error_of(swarm) == NO_SWARM


def test_description_forms():
    bare = validate({"agents": [A], "other": 1})
    assert validate({"agents": [A], "weights": None}) == bare
    described = validate({"description": "d", "agents": [A]})
    assert list(described) == ["description", "id", "agents", "weights"]
    assert described == {"description": "d", **bare}
    assert validate({"description": 5, "agents": [A]}) == bare


def test_keyword_arguments():
    out = quorum_core.validate_swarm(swarm={"agents": [A]}, remote_agents=None)
    assert out == validate({"agents": [A]})
    with pytest.raises(TypeError):
        quorum_core.validate_swarm()


def test_long_fallback_lists_stay_linear(cpu_within):
    fallbacks = [{"upstream": "codex_sdk", "model": f"m{i}", "output_mode": "instruction"} for i in range(20000)]
    with cpu_within(10):
        out = validate({"agents": [{**A, "fallbacks": fallbacks}]})
        assert len(out["agents"][0]["fallbacks"]) == 20000
        assert len(out["agents"][0]["id"]) == 22
        with pytest.raises(ValueError, match="duplicate fallback IDs"):
            validate({"agents": [{**A, "fallbacks": fallbacks + fallbacks[5:6]}]})


def test_shared_structures_are_refused_not_expanded():
    shared = "a"
    for _ in range(8):
        shared = [shared] * 30
    with pytest.raises(ValueError, match="value too large"):
        validate({"agents": [{**A, "zzz": shared}]})
    with pytest.raises(ValueError, match="value too large"):
        validate({"agents": [A]}, {KEY: {"description": "d", **A, "zzz": shared}})
