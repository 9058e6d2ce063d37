"""prompt_id through Python: reading a message list, canonicalising it and
naming it by the content identifier of its compact JSON."""

import copy
import json
from collections import OrderedDict

import pytest

import quorum_core

import xxhash

BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def expected_id(data: bytes) -> str:
    n = xxhash.xxh3_128_intdigest(data, seed=0)
    digits = []
    while n:
        n, r = divmod(n, 62)
        digits.append(BASE62[r])
    return "".join(reversed(digits)).rjust(22, "0")


def compact(value) -> bytes:
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode()


def test_identifier_of_the_canonical_json():
    prompt = [
        {"role": "system", "content": [{"type": "text", "text": "a"}, {"type": "text", "text": "b"}]},
        {"role": "system", "content": "c"},
        {"role": "user", "content": "hi"},
    ]
    canonical = [{"role": "system", "content": "abc"}, {"role": "user", "content": "hi"}]
    assert quorum_core.prompt_id(prompt) == expected_id(compact(canonical))
    assert quorum_core.prompt_id(canonical) == quorum_core.prompt_id(prompt)
    assert quorum_core.prompt_id([]) == expected_id(b"[]")
    assert quorum_core.prompt_id(prompt=[]) == expected_id(b"[]")


def test_every_kind_written_in_declared_order():
    prompt = [
        {"name": "d", "content": "dev", "role": "developer"},
        {"role": "user", "content": [{"type": "image_url", "image_url": {"detail": "low", "url": "u"}},
                                     {"type": "text", "text": "t\u00e9\n\"q\""}]},
        {"role": "assistant", "reasoning": "r", "content": "a",
         "tool_calls": [{"type": "function", "id": "i", "function": {"name": "f", "arguments": "{}"}}]},
        {"tool_call_id": "i", "role": "tool", "content": "42"},
    ]
    canonical = [
        {"role": "developer", "content": "dev", "name": "d"},
        {"role": "user", "content": [{"type": "image_url", "image_url": {"url": "u", "detail": "low"}},
                                     {"type": "text", "text": "t\u00e9\n\"q\""}]},
        {"role": "assistant", "content": "a",
         "tool_calls": [{"type": "function", "id": "i", "function": {"name": "f", "arguments": "{}"}}],
         "reasoning": "r"},
        {"role": "tool", "content": "42", "tool_call_id": "i"},
    ]
    assert quorum_core.prompt_id(prompt) == expected_id(compact(canonical))


SAME = [
    # Splitting text into parts.
    ([{"role": "user", "content": "ab"}],
     [{"role": "user", "content": [{"type": "text", "text": "a"}, {"type": "text", "text": "b"}]}]),
    ([{"role": "developer", "content": ""}], [{"role": "developer", "content": []}]),
    # Empty against absent names.
    ([{"role": "system", "content": "x"}], [{"role": "system", "content": "x", "name": ""}]),
    ([{"role": "system", "content": "x"}], [{"role": "system", "content": "x", "name": None}]),
    # One speaker's turn split into consecutive messages.
    ([{"role": "user", "content": "ab"}],
     [{"role": "user", "content": "a"}, {"role": "user", "content": "b"}]),
    ([{"role": "system", "content": "ab", "name": "x"}],
     [{"role": "system", "content": "a", "name": ""}, {"role": "system", "content": "b", "name": "x"}]),
    ([{"role": "system", "content": "ab", "name": "a"}],
     [{"role": "system", "content": "a", "name": "a"}, {"role": "system", "content": "b", "name": "a"}]),
    ([{"role": "user", "content": "ab", "name": "x"}, {"role": "user", "content": "c", "name": "y"}],
     [{"role": "user", "content": "a"}, {"role": "user", "content": "b", "name": "x"},
      {"role": "user", "content": "c", "name": "y"}]),
    # Empty parts dropped, the empty text among them.
    ([{"role": "user", "content": [{"type": "image_url", "image_url": {"url": "u"}}]}],
     [{"role": "user", "content": ""},
      {"role": "user", "content": [{"type": "image_url", "image_url": {"url": "u", "detail": "auto"}}]}]),
    # Positional and other Python forms of the same messages.
    ([{"role": "user", "content": "hi"}], [["user", "hi", None]]),
    ([{"role": "user", "content": "hi"}], (("user", "hi", None),)),
    ([{"role": "tool", "content": "r", "tool_call_id": "c"}], [("tool", "r", "c")]),
    ([{"role": "user", "content": "hi"}], [OrderedDict([("content", "hi"), ("role", "user")])]),
    ([{"role": "assistant"}],
     [{"role": "assistant", "content": [], "name": "", "refusal": None, "tool_calls": []}]),
]


@pytest.mark.parametrize("a,b", SAME)
def test_prompts_that_share_an_identifier(a, b):
    assert quorum_core.prompt_id(a) == quorum_core.prompt_id(b)


DIFFERENT = [
    [],
    [{"role": "user", "content": "a"}, {"role": "system", "content": "b"}],
    [{"role": "system", "content": "b"}, {"role": "user", "content": "a"}],
    [{"role": "developer", "content": "b"}, {"role": "user", "content": "a"}],
    [{"role": "system", "content": "b", "name": "n"}, {"role": "user", "content": "a"}],
    [{"role": "system", "content": "b", "name": "N"}, {"role": "user", "content": "a"}],
    [{"role": "system", "content": "c", "name": "N"}, {"role": "user", "content": "a"}],
    [{"role": "system", "content": "a", "name": "a"}, {"role": "system", "content": "b", "name": "b"}],
    [{"role": "developer", "content": "a"}, {"role": "system", "content": "b"}],
    [{"role": "assistant", "content": "a"}, {"role": "assistant", "content": "b"}],
    [{"role": "assistant", "content": "ab"}],
    [{"role": "user", "content": "a"}, {"role": "assistant"}, {"role": "user", "content": "b"}],
    [{"role": "user", "content": "ab"}, {"role": "assistant"}],
    [{"role": "tool", "content": "a", "tool_call_id": ""}],
    [{"role": "tool", "content": "a", "tool_call_id": "c"}],
    [{"role": "tool", "content": "a", "tool_call_id": "c"}, {"role": "tool", "content": "b", "tool_call_id": "c"}],
    [{"role": "tool", "content": "ab", "tool_call_id": "c"}],
]


def test_prompts_that_do_not_share_an_identifier():
    ids = [quorum_core.prompt_id(p) for p in DIFFERENT]
    assert len(set(ids)) == len(ids)


def test_arguments_are_left_unchanged():
    prompt = [{"role": "system", "content": [{"type": "text", "text": "a"}], "name": ""},
              {"role": "system", "content": "b"}]
    before = copy.deepcopy(prompt)
    quorum_core.prompt_id(prompt)
    assert prompt == before


ENUM = "`developer`, `system`, `user`, `assistant`, `tool`"


@pytest.mark.parametrize("prompt,message", [
    ([{"role": "Developer", "content": "x"}], f"unknown variant `Developer`, expected one of {ENUM}"),
    ([{"content": "x"}], "missing field `role`"),
    ([[]], "missing field `role`"),
    ([{"role": "user"}], "missing field `content`"),
    ([{"role": "tool", "tool_call_id": "c"}], "missing field `content`"),
    ([{"role": "tool", "content": "x"}], "missing field `tool_call_id`"),
    ([{"role": "tool"}], "missing field `content`"),
    ([["user", "hi"]], "invalid length 1, expected struct UserMessage with 2 elements"),
    ([["developer"]], "invalid length 0, expected struct DeveloperMessage with 2 elements"),
    ([["tool", "x"]], "invalid length 1, expected struct ToolMessage with 2 elements"),
    ([["system", "x", None, None]], "invalid length 3, expected 2 elements in sequence"),
    ([{"role": "developer", "content": [{"type": "image_url", "image_url": {"url": "u"}}]}],
     "data did not match any variant of untagged enum SimpleContent"),
    ([{"role": "system", "content": None}], "data did not match any variant of untagged enum SimpleContent"),
    ([{"role": "system", "content": [{"type": "text"}]}],
     "data did not match any variant of untagged enum SimpleContent"),
    ([{"role": "user", "content": 5}], "data did not match any variant of untagged enum RichContent"),
    ([{"role": "user", "content": "x", "name": 5}], "invalid type: integer `5`, expected a string"),
    ([3], "invalid type: integer `3`, expected internally tagged enum Message"),
    ([{"role": "user", "content": "x"}, {"role": "x"}], f"unknown variant `x`, expected one of {ENUM}"),
    ("ab", 'invalid type: string "a", expected internally tagged enum Message'),
    (None, "invalid type: unit value, expected a sequence"),
])
def test_reading_errors(prompt, message):
    with pytest.raises(ValueError) as e:
        quorum_core.prompt_id(prompt)
    assert str(e.value) == message


@pytest.mark.parametrize("role", [3, 0, b"user", None, True])
def test_role_from_python_must_be_a_str(role):
    # A buffered tree may name a variant by position; a Python object may not.
    with pytest.raises(ValueError):
        quorum_core.prompt_id([{"role": role, "content": "x"}])
    with pytest.raises(ValueError):
        quorum_core.prompt_id([[role, "x", None]])


def test_hostile_nesting_is_refused():
    deep = []
    for _ in range(100000):
        deep = [deep]
    with pytest.raises(ValueError, match="nested deeper"):
        quorum_core.prompt_id([{"role": "user", "content": deep}])


def test_signature():
    with pytest.raises(TypeError):
        quorum_core.prompt_id()
    with pytest.raises(TypeError):
        quorum_core.prompt_id([], [])
