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
