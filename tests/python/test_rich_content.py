"""Rich content through Python: vector_response_id (read, canonicalise,
identify), the content identifier of known bytes checked against an
independent XXH3-128, and the assistant message reader."""
import json

import pytest

import quorum_core

import quorum_core_testing as testing
import xxhash

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def expected_id(data: bytes) -> str:
    n = xxhash.xxh3_128_intdigest(data, seed=0)
    out = ""
    while n:
        n, d = divmod(n, 62)
        out = DIGITS[d] + out
    return out.rjust(22, "0")


def compact(value) -> bytes:
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode()


@pytest.mark.parametrize("data", [
    b"", b'"abc"', b"[]", b"\x00\xff" * 40, bytes(range(256)), b"x" * 1000,
    bytes(range(256)) * 20 + b"tail",  # several blocks of the long-input path
])
def test_content_id_matches_xxh3(data):
    assert testing.content_id(data) == expected_id(data)


def test_worked_example():
    assert testing.content_id(b'"abc"') == "2i2FvagGmaIDAKQIqMURJk"
    assert quorum_core.vector_response_id("abc") == "2i2FvagGmaIDAKQIqMURJk"


@pytest.mark.parametrize("response", [
    "",
    "h\u00e9llo \"q\" \\ /\t\n\x0b\x1f\x7f",
    [],
    [{"type": "image_url", "image_url": {"url": "u", "detail": "low"}},
     {"type": "input_audio", "input_audio": {"data": "d", "format": "mp3"}},
     {"type": "input_video", "video_url": {"url": "v"}},
     {"type": "video_url", "video_url": {"url": "w"}},
     {"type": "file", "file": {"file_data": "a", "file_id": "b", "filename": "c", "file_url": "d"}}],
])
def test_canonical_values_hash_their_compact_json(response):
    assert quorum_core.vector_response_id(response) == expected_id(compact(response))


# Pairs that canonicalise alike.
SAME = [
    ([{"type": "text", "text": "a"}, {"type": "text", "text": "b"}], "ab"),
    ([{"type": "text", "text": "a"}, {"type": "image_url", "image_url": {"url": "", "detail": "auto"}},
      {"type": "text", "text": "b"}], "ab"),
    ([{"type": "image_url", "image_url": {"url": "x", "detail": "auto"}}, {"type": "text", "text": ""}],
     [{"type": "image_url", "image_url": {"url": "x"}}]),
    ([{"type": "file", "file": {"file_id": "", "filename": "f", "file_url": None}}],
     [["file", [None, None, "f", None]]]),
    ([{"type": "input_audio", "input_audio": {"data": "", "format": ""}}], []),
    ((("text", "hello"),), "hello"),
    ([{"type": "image_url", "image_url": {"url": "x", "detail": {"low": None}}}],
     [{"type": "image_url", "image_url": {"url": "x", "detail": "low"}}]),
    ([{"type": "text", "text": "t", "extra": [1.5, None]}], "t"),
]


@pytest.mark.parametrize("a,b", SAME)
def test_canonicalisation_agrees(a, b):
    assert quorum_core.vector_response_id(a) == quorum_core.vector_response_id(b)


def test_differences_show():
    ids = {quorum_core.vector_response_id(v) for v in
           ["", [], "a", " a", [{"type": "image_url", "image_url": {"url": "x", "detail": "low"}}],
            [{"type": "image_url", "image_url": {"url": "x", "detail": "high"}}]]}
    assert len(ids) == 6


@pytest.mark.parametrize("response", [
    None, 5, True, {"type": "text", "text": "a"}, ["text", "hello"],
    [{"type": "text", "text": "a"}, 5], [{"type": "Text", "text": "a"}],
    [{"type": "input_video", "input_video": {"url": "u"}}], [{"type": 6, "file": {}}],
    # A detail is its name (or a one-entry map keyed by it), never a bare
    # position number or bytes.
    [{"type": "image_url", "image_url": {"url": "u", "detail": 2}}],
    [{"type": "image_url", "image_url": {"url": "u", "detail": b"low"}}],
    [{"type": "image_url", "image_url": {"url": "u", "detail": {"low": 1}}}],
])
def test_unreadable_content(response):
    with pytest.raises(ValueError, match="^data did not match any variant of untagged enum RichContent$"):
        quorum_core.vector_response_id(response)


def test_argument_binding():
    assert quorum_core.vector_response_id(response="abc") == "2i2FvagGmaIDAKQIqMURJk"
    with pytest.raises(TypeError):
        quorum_core.vector_response_id()


@pytest.mark.parametrize("value,expected", [
    ({}, {}),
    ({"content": None, "name": "n", "tool_calls": None, "x": object()}, {"name": "n"}),
    (("c", None, None, [("function", "id", ("f", "{}"))], None),
     {"content": "c", "tool_calls": [
         {"type": "function", "id": "id", "function": {"name": "f", "arguments": "{}"}}]}),
    ({"tool_calls": [{"type": "function", "id": "i", "function": {"name": "f", "arguments": "a"},
                      "index": 3}]},
     {"tool_calls": [{"type": "function", "id": "i", "function": {"name": "f", "arguments": "a"}}]}),
])
def test_assistant_message_reads(value, expected):
    assert testing.read_assistant_message(value) == expected


@pytest.mark.parametrize("value,message", [
    ([None] * 4, "invalid length 4, expected struct AssistantMessage with 5 elements"),
    ([None] * 6, "invalid length 6, expected 5 elements in sequence"),
    ({"tool_calls": [{"id": "c"}]}, "missing field `type`"),
    ({"tool_calls": [{"type": "Function"}]}, "unknown variant `Function`, expected `function`"),
    ({"tool_calls": [{"type": "function", "function": {"name": "f", "arguments": "{}"}}]},
     "missing field `id`"),
    ({"tool_calls": [{"type": "function", "id": "c", "function": {"name": "f"}}]},
     "missing field `arguments`"),
    ({"content": 5}, "data did not match any variant of untagged enum RichContent"),
    (3, "invalid type: integer `3`, expected struct AssistantMessage"),
])
def test_assistant_message_failures(value, message):
    with pytest.raises(ValueError) as e:
        testing.read_assistant_message(value)
    assert str(e.value) == message
