"""Python bytes in each place that reads them: message content, of any role
and in any form, is never text made of bytes, free JSON values read them as
their byte values (as a bytearray), input values and the assistant message's
texts take UTF-8 bytes as text."""
import pytest

import quorum_core
import quorum_core_testing as testing
from test_input_values import Frozen  # a mapping that is no dict: read buffered


def user(content):
    return quorum_core.prompt_id([{"role": "user", "content": content}])


def buffered_user(content):
    return quorum_core.prompt_id([Frozen({"role": "user", "content": content})])


def prefix(content):
    return prefix_of("user", content)


def text_part(content):
    return quorum_core.vector_response_id([{"type": "text", "text": content}])


def assistant_content(content):
    return testing.read_assistant_message({"content": content})


CONTENT_READERS = [user, buffered_user, quorum_core.vector_response_id, prefix, text_part,
                   assistant_content]


def outcome(read, value):
    try:
        return read(value)
    except ValueError as e:
        return "ValueError: " + str(e)


@pytest.mark.parametrize("read", CONTENT_READERS)
@pytest.mark.parametrize("value", [b"hi", b"\xff", [b"hi"]])
def test_bytes_are_no_message_content(read, value):
    read("hi")
    as_list = [bytearray(value[0])] if isinstance(value, list) else bytearray(value)
    failure = outcome(read, value)
    assert failure.startswith("ValueError: data did not match any variant of untagged enum ")
    assert failure == outcome(read, as_list)
    if read is not prefix:
        assert failure == "ValueError: data did not match any variant of untagged enum RichContent"


def role_content(role):
    def read(content):
        return quorum_core.prompt_id([{"role": role, "content": content, "tool_call_id": "c"}])
    return read


def prefix_system(content):
    return prefix_of("system", content)


def prefix_of(role, content):
    return quorum_core.validate_agent(
        {"upstream": "openrouter", "model": "m", "prefix_messages": [{"role": role, "content": content}]})


def compiled_message(role):
    def read(content):
        message = {"role": role, "content": content, "tool_call_id": "c"}
        task = {"type": "vector.completion", "messages": [message], "responses": ["a", "b"],
                "output": {"$jmespath": "output"}}
        return quorum_core.compile_function_tasks({"type": "scalar.function", "tasks": [task]}, {})
    return read


# Text-only content is content all the same: bytes are no text in any role,
# read directly, buffered, inside an agent or as a message expression.
@pytest.mark.parametrize("read, union", [
    (role_content("system"), "SimpleContent"),
    (role_content("developer"), "SimpleContent"),
    (role_content("tool"), "RichContent"),
    (lambda c: quorum_core.prompt_id([Frozen({"role": "system", "content": c})]), "SimpleContent"),
    (prefix_system, "AgentBase"),
    *[(compiled_message(role), "Function") for role in ("system", "developer", "user", "tool")],
])
@pytest.mark.parametrize("value", [b"hi", [b"hi"]])
def test_bytes_are_no_content_in_any_role(read, union, value):
    read("hi")
    assert outcome(read, value) == "ValueError: data did not match any variant of untagged enum " + union


@pytest.mark.parametrize("read", [role_content("system"), role_content("developer"), prefix_system])
def test_empty_bytes_are_no_parts_of_text_only_content(read):
    assert read(b"") == read([])


@pytest.mark.parametrize("read", [user, buffered_user, quorum_core.vector_response_id])
def test_empty_bytes_are_an_empty_list_of_parts(read):
    assert read(b"") == read(bytearray()) == read([])


@pytest.mark.parametrize("value,expected", [
    (b"xx", [120, 120]),
    (bytearray(b"xx"), [120, 120]),
    (b"\x00\xff", [0, 255]),
    (b"", []),
    ([b"a", {"k": b"b"}], [[97], {"k": [98]}]),
    ("xx", "xx"),
])
def test_free_values_read_bytes_as_their_byte_values(value, expected):
    assert testing.read_response_error({"code": 1, "message": value})["message"] == expected
    chunk = {"id": "c", "created": 1, "messages": [], "object": "agent.completion.chunk",
             "upstream": "openrouter", "error": {"code": 1, "message": value}}
    assert quorum_core.agent_completion_chunk_normalized(chunk)["error"]["message"] == expected
    # Inside a task entry, a union member read from its buffered copy.
    task = {"index": 0, "task_index": 0, "task_path": [0], "id": "vc", "completions": [], "votes": [],
            "scores": [], "weights": [], "created": 1, "swarm": "s", "object": "vector.completion.chunk",
            "error": {"code": 1, "message": [value, b"y"]}}
    execution = {"id": "fe", "tasks": [task], "created": 5, "object": "scalar.function.execution.chunk"}
    [entry] = quorum_core.function_execution_chunk_normalized(execution)["tasks"]
    assert entry["error"]["message"] == [expected, [121]]


@pytest.mark.parametrize("value,valid", [
    (b"abc", True),
    ("abc", True),
    (bytearray(b"abc"), False),
])
def test_input_values_take_utf8_bytes_as_text(value, valid):
    assert testing.validate_input({"type": "string"}, value) is valid
    assert testing.validate_input({"type": "array", "items": {"type": "string"}}, [value]) is valid


def test_input_values_refuse_bytes_that_are_not_utf8():
    with pytest.raises(ValueError, match="untagged enum InputValue$"):
        testing.validate_input({"type": "string"}, b"\xff")


def test_the_assistant_message_takes_utf8_bytes_as_its_texts():
    def call(text):
        return {"type": "function", "id": text, "function": {"name": text, "arguments": text}}

    assert testing.read_assistant_message({"tool_calls": [call(b"f")]}) == \
        testing.read_assistant_message({"tool_calls": [call("f")]})
    with pytest.raises(ValueError, match="^invalid value: byte array, expected a string$"):
        testing.read_assistant_message({"tool_calls": [call(b"\xff")]})

    def assistant(text):
        return quorum_core.prompt_id([{"role": "assistant", "content": "x", "name": text,
                                       "tool_calls": [call(text)]}])

    assert assistant(b"n") == assistant("n")
