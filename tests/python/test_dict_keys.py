"""A record reads the same whichever str objects its dict keys are: the
module's own field names, equal copies made at run time, or str subclasses."""
import pytest

import quorum_core

CHUNK = {"id": "cmpl-1", "created": 1, "object": "agent.completion.chunk",
         "messages": [{"role": "assistant", "index": 0, "created": 1, "agent": "agt_1",
                       "model": "m", "upstream_id": "u", "content": "hi"}],
         "upstream": "openrouter"}


class Twin(str):
    """Equal in text to a field name, yet a dict entry of its own."""

    def __hash__(self):
        return 7

    def __eq__(self, other):
        return self is other


def rekeyed(value, make):
    if isinstance(value, dict):
        return {make(k): rekeyed(v, make) for k, v in value.items()}
    if isinstance(value, list):
        return [rekeyed(v, make) for v in value]
    return value


def test_keys_read_by_text_whatever_the_object():
    # The module's output holds its own field-name objects.
    own = quorum_core.agent_completion_chunk_normalized(CHUNK)
    expected = quorum_core.agent_completion_chunk_normalized(own)
    for make in (lambda k: "".join(list(k)), Twin, str):
        assert quorum_core.agent_completion_chunk_normalized(rekeyed(own, make)) == expected


@pytest.mark.parametrize("first", [True, False])
def test_duplicate_field_between_own_name_and_subclass(first):
    own = quorum_core.agent_completion_chunk_normalized(CHUNK)
    twin = {Twin("id"): "x"}
    value = {**twin, **own} if first else {**own, **twin}
    with pytest.raises(ValueError, match="^duplicate field `id`$"):
        quorum_core.agent_completion_chunk_normalized(value)


def copies():
    """A maker of key copies shared by every dict: one object per text."""
    made = {}
    return lambda k: made.setdefault(k, "".join(list(k)))


def reordered(value):
    """The value with every dict's entries in reverse order."""
    if isinstance(value, dict):
        return {k: reordered(v) for k, v in reversed(list(value.items()))}
    if isinstance(value, list):
        return [reordered(v) for v in value]
    return value


@pytest.mark.parametrize("make", [str, lambda k: "".join(list(k)), copies(), Twin],
                         ids=["own", "fresh copies", "shared copies", "subclass"])
@pytest.mark.parametrize("order", [lambda v: v, reordered], ids=["in order", "reversed"])
def test_merges_read_keys_met_again_by_text(make, order):
    # A merge remembers the key objects it meets; many messages and entries
    # meet the same objects again, in and out of the fields' order, and more
    # distinct objects than it keeps when every dict has fresh copies.
    def chunk(n, text):
        return {**CHUNK, "messages": [{**CHUNK["messages"][0], "index": i, "content": text}
                                      for i in range(n)]}
    a, b = chunk(600, "a"), chunk(600, "b")
    expected = quorum_core.agent_completion_chunk_merged(a, b)
    merged = quorum_core.agent_completion_chunk_merged(order(rekeyed(a, make)),
                                                       order(rekeyed(b, make)))
    assert merged == expected
    assert [m["content"] for m in merged["messages"]] == ["ab"] * 600
    # A second merge of the result, whose keys are the module's own.
    assert quorum_core.agent_completion_chunk_merged(merged, b) == \
        quorum_core.agent_completion_chunk_merged(expected, b)
