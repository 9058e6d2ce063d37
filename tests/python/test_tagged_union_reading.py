"""A tagged union read in place from a dict succeeds and fails exactly as when
its body is buffered first (strict rules, buffering failures first)."""

import pytest

import quorum_core


@pytest.mark.parametrize("message,expected", [
    # Unknown keys are never read, but buffering them still fails.
    ({"role": "user", "content": "x", "extra": 2 ** 70},
     "invalid type: integer `1180591620717411303424` as u128, expected any value"),
    ({"role": "user", "content": "x", "extra": object()},
     "invalid type: `object` object, expected any value"),
    # A buffering failure comes before the failure of an earlier field.
    ({"role": "user", "content": 5, "name": "\ud800"}, "UnicodeEncodeError: "),
    ({"role": "user", "content": "x", 1: 2}, "dict keys must have type str"),
    # Strict rules for the body: no truth values or numbers as text.
    ({"role": "user", "content": "x", "name": True},
     "invalid type: boolean `true`, expected a string"),
    ({"role": "assistant", "content": "x", "tool_calls": True},
     "invalid type: boolean `true`, expected a sequence"),
    ({"role": "tool", "content": "x"}, "missing field `tool_call_id`"),
    ({"role": "bogus", "content": "x"}, "unknown variant `bogus`, expected one of "),
])
def test_failures_match_the_buffered_reading(message, expected):
    with pytest.raises(ValueError) as info:
        quorum_core.prompt_id([message])
    assert str(info.value).startswith(expected)


def test_buffered_forms_still_read():
    # Sequences are read as buffered content reads them.
    parts = quorum_core.prompt_id([{"role": "user", "content": [{"type": "text", "text": "a"}]}])
    assert quorum_core.prompt_id([{"role": "user", "content": [["text", "a"]]}]) == parts
    assert quorum_core.prompt_id([{"role": "user", "content": [("text", "a")]}]) == parts


def test_a_failing_body_inside_an_untagged_union_is_not_copied(cpu_within):
    # The message's content is 2**20 maps sharing their children. A function
    # is tried as a remote then an inline definition; each failing message
    # used to be copied whole to fail again, some seconds in all.
    content = {"$jmespath": "input.items[0]"}
    for _ in range(19):
        content = {"a": content, "b": content}
    task = {"type": "vector.completion", "messages": [{"role": "user", "content": content}],
            "responses": ["a", "b"], "output": {"$jmespath": "output"}}
    with cpu_within(3.0), pytest.raises(
            ValueError, match="^data did not match any variant of untagged enum Function$"):
        quorum_core.compile_function_tasks({"type": "vector.function", "tasks": [task]}, {"items": ["a"]})
