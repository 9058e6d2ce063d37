"""Function definitions compiled against an input through the five Python
functions: compile_function_tasks, compile_function_output_length,
compile_function_input_split, compile_function_input_merge and
validate_function_input."""

import pytest

import quorum_core

NO_FUNCTION = "data did not match any variant of untagged enum Function"
SCHEMA = {"type": "object", "properties": {"items": {"type": "array", "items": {"type": "string"}}}}
INPUT = {"items": ["a", "b", "c"], "n": 2}


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


def special(name):
    return {"$special": name}


def remote_scalar(*tasks):
    return {"type": "scalar.function", "description": "d", "input_schema": SCHEMA, "tasks": list(tasks)}


def remote_vector(*tasks, length=jp("length(input.items)")):
    return {
        "type": "vector.function",
        "description": "d",
        "input_schema": SCHEMA,
        "tasks": list(tasks),
        "output_length": length,
        "input_split": special("input_items_optional_context_split"),
        "input_merge": special("input_items_optional_context_merge"),
    }


def inline_scalar(*tasks):
    return {"type": "scalar.function", "tasks": list(tasks)}


def scalar_task(**extra):
    task = {"type": "scalar.function", "remote": "mock", "name": "f", "input": jp("input"), "output": jp("output")}
    task.update(extra)
    return task


def completion_task(messages, responses, **extra):
    task = {"type": "vector.completion", "messages": messages, "responses": responses, "output": jp("output")}
    task.update(extra)
    return task


def compile_tasks(*tasks, input=INPUT):
    return quorum_core.compile_function_tasks(inline_scalar(*tasks), input)


# --- compile_function_tasks ---------------------------------------------------


def test_every_kind_compiled_with_its_keys_in_order():
    schema = {"type": "string"}
    tasks = [
        {"output": jp("a"), "input": {"x": jp("input.n"), "y": [1, star("[input['n'], 3]")]},
         "commit": "c", "repository": "r", "owner": "o", "remote": "github", "type": "vector.function",
         "comment": "ignored"},
        completion_task([{"role": "user", "content": jp("input.items[0]")}], ["r1", [{"type": "text", "text": "t"}]]),
        {"type": "placeholder.scalar.function", "input_schema": schema, "input": "lit", "output": jp("o")},
        {"type": "placeholder.vector.function", "input_schema": schema, "output_length": jp("]["),
         "input_split": star("("), "input_merge": special("input"), "input": 5, "output": special("output")},
    ]
    out = quorum_core.compile_function_tasks(remote_scalar(*tasks), INPUT)
    assert out == [
        {"type": "vector.function", "remote": "github", "owner": "o", "repository": "r", "commit": "c",
         "input": {"x": 2, "y": [1, [2, 3]]}, "output": jp("a")},
        {"type": "vector.completion", "messages": [{"role": "user", "content": "a"}],
         "responses": ["r1", [{"type": "text", "text": "t"}]], "output": jp("output")},
        {"type": "placeholder.scalar.function", "input_schema": schema, "input": "lit", "output": jp("o")},
        {"type": "placeholder.vector.function", "input_schema": schema, "output_length": jp("]["),
         "input_split": star("("), "input_merge": special("input"), "input": 5, "output": special("output")},
    ]
    assert [list(t) for t in out] == [
        ["type", "remote", "owner", "repository", "commit", "input", "output"],
        ["type", "messages", "responses", "output"],
        ["type", "input_schema", "input", "output"],
        ["type", "input_schema", "output_length", "input_split", "input_merge", "input", "output"],
    ]


@pytest.mark.parametrize(
    "extra, expected",
    [
        ({}, {"type": "scalar.function", "remote": "mock", "name": "f", "input": INPUT, "output": jp("output")}),
        ({"skip": jp("`true`")}, None),
        ({"skip": star("len(input['items']) > 2"), "map": jp("`-1`")}, None),  # map never looked at
        ({"skip": jp("`false`"), "map": None}, {"type": "scalar.function", "remote": "mock", "name": "f",
                                                "input": INPUT, "output": jp("output")}),
        ({"map": jp("`0`")}, []),
        ({"map": jp("input.n"), "input": star("[map, input['items'][map]]")},
         [{"type": "scalar.function", "remote": "mock", "name": "f", "input": [i, x], "output": jp("output")}
          for i, x in [(0, "a"), (1, "b")]]),
        ({"map": star("3"), "input": star("map * 10")},
         [{"type": "scalar.function", "remote": "mock", "name": "f", "input": i, "output": jp("output")}
          for i in (0, 10, 20)]),
    ],
)
def test_skip_and_map(extra, expected):
    assert compile_tasks(scalar_task(**extra)) == [expected]


def test_skip_and_map_see_map_absent():
    tasks = [
        scalar_task(map=jp("`2`"), input=jp("map")),
        scalar_task(skip=jp("map != null"), map=star("1 if map == None else 5"), input=star("map")),
        scalar_task(input=jp("to_string(map)")),
    ]
    first, second, third = compile_tasks(*tasks)
    assert [t["input"] for t in first] == [0, 1]
    assert [t["input"] for t in second] == [0]
    assert third["input"] == "null"


@pytest.mark.parametrize(
    "extra, message",
    [
        ({"skip": jp("'yes'")}, "data did not match any variant of untagged enum OneOrMany"),
        ({"skip": star("'yes'")}, "starlark conversion error"),
        ({"skip": jp("null")}, "expected one value, found many"),
        ({"skip": special("input")}, "unsupported special expression"),
        ({"map": jp("`-1`")}, "data did not match any variant of untagged enum OneOrMany"),
        ({"map": star("-1")}, "starlark conversion error"),
        ({"map": jp("[`1`, `2`]")}, "expected one value, found many"),
        ({"map": star("1 +")}, "starlark parse error"),
        ({"map": jp("`2`"), "input": star("undefined_name")}, "starlark evaluation error"),
        ({"map": jp("`2`"), "input": star("1 // (1 - map)")}, "starlark evaluation error"),
        ({"input": jp("null")}, "expected one value, found many"),
        ({"map": jp("`100000`")}, "map count 100000 exceeds the limit of 65536 mapped tasks per compilation"),
        ({"map": jp("`18446744073709551615`")}, "map count 18446744073709551615 exceeds the limit"),
    ],
)
def test_failures_end_the_whole_compilation(extra, message):
    with pytest.raises(ValueError) as info:
        compile_tasks(scalar_task(), scalar_task(**extra), scalar_task())
    assert message in str(info.value)


def test_map_limit_counts_every_mapped_task_of_the_compilation():
    half = scalar_task(map=jp("`40000`"), input=jp("`1`"))
    assert len(compile_tasks(half)[0]) == 40000
    with pytest.raises(ValueError, match="map count 40000 exceeds the limit of 65536"):
        compile_tasks(half, half)


def test_message_and_response_slots_are_spliced():
    two = [{"role": "user", "content": "u1"}, {"role": "assistant", "content": "a1"}]
    messages = [
        {"role": "system", "content": "s"},
        jp("input.two"),
        star("None"),
        star("{'role': 'user', 'content': input['text']}"),
        jp("null"),
    ]
    responses = ["lit", jp("input.texts"), star("None"), jp("[input.text]"), [{"type": "text", "text": "p"}]]
    inp = {"two": two, "text": "t", "texts": ["x", "y"]}
    [task] = compile_tasks(completion_task(messages, responses), input=inp)
    assert task["messages"] == [{"role": "system", "content": "s"}, *two, {"role": "user", "content": "t"}]
    assert task["responses"] == ["lit", "x", "y", "t", [{"type": "text", "text": "p"}]]


@pytest.mark.parametrize(
    "messages, responses, expected",
    [
        (jp("input.two"), star("['a']"), ([{"role": "user", "content": "u"}] * 2, ["a"])),
        (star("[input['two'][0], {'$jmespath': 'x'}]"), [], None),
        (jp("null"), [], "expected one value, found many"),
        ([], star("None"), "expected one value, found many"),
        (jp("input.inner"), [], ([{"role": "user", "content": "t"}], [])),
    ],
)
def test_whole_list_slots(messages, responses, expected):
    inp = {"two": [{"role": "user", "content": "u"}] * 2, "inner": [jp("input.m")], "m": {"role": "user", "content": "t"}}
    task = completion_task(messages, responses)
    if isinstance(expected, str):
        with pytest.raises(ValueError, match=expected):
            compile_tasks(task, input=inp)
    elif expected is None:
        with pytest.raises(ValueError):
            compile_tasks(task, input=inp)
    else:
        [out] = compile_tasks(task, input=inp)
        assert (out["messages"], out["responses"]) == expected


def test_no_tasks_and_nothing_partial():
    assert compile_tasks() == []
    assert quorum_core.compile_function_tasks(remote_vector(), INPUT) == []


# --- the other four functions -------------------------------------------------


def inline_vector(**fields):
    return {"type": "vector.function", "tasks": [], **fields}


SPLIT = special("input_items_optional_context_split")
MERGE = special("input_items_optional_context_merge")


@pytest.mark.parametrize(
    "function, length, split, merge, valid",
    [
        (remote_scalar(), None, None, None, True),
        (remote_vector(), 3, [{"items": [x]} for x in "abc"], {"items": ["a", "b"]}, True),
        (inline_scalar(), None, None, None, None),
        (inline_vector(), None, None, None, None),
        (inline_vector(input_split=SPLIT, input_merge=MERGE, output_length=jp("`1`")),
         None, [{"items": [x]} for x in "abc"], {"items": ["a", "b"]}, None),
        (inline_vector(input_split=None, input_merge=None), None, None, None, None),
    ],
)
def test_operations_by_kind_of_function(function, length, split, merge, valid):
    assert quorum_core.compile_function_output_length(function, INPUT) == length
    assert quorum_core.compile_function_input_split(function, INPUT) == split
    merge_input = [{"items": ["a"]}, {"items": ["b"]}]
    assert quorum_core.compile_function_input_merge(function, merge_input) == merge
    assert quorum_core.compile_function_input_merge(function, tuple(merge_input)) == merge
    assert quorum_core.validate_function_input(function, INPUT) is valid


def test_validation_by_the_remote_schema():
    assert quorum_core.validate_function_input(remote_scalar(), {"items": [1]}) is False
    assert quorum_core.validate_function_input(inline_scalar(), {"items": [1]}) is None
    # The compile operations never validate.
    assert quorum_core.compile_function_input_split(remote_scalar(), {"items": [1]}) is None


@pytest.mark.parametrize("length", [0, 2**32 - 1, 2**32, 2**32 + 1, 2**64 - 1])
def test_output_length_is_exact(length):
    assert quorum_core.compile_function_output_length(remote_vector(length=jp(f"`{length}`")), INPUT) == length


@pytest.mark.parametrize(
    "function, message",
    [
        (remote_vector(length=jp("input.items")), "untagged enum OneOrMany"),
        (remote_vector(length=star("-1")), "starlark conversion error"),
        (remote_vector(length=special("input")), "unsupported special expression"),
        (remote_vector(length=jp("null")), "expected one value, found many"),
    ],
)
def test_output_length_failures(function, message):
    with pytest.raises(ValueError, match=message):
        quorum_core.compile_function_output_length(function, INPUT)


def test_split_and_merge_failures():
    bad = inline_vector(input_split=jp("input.n"), input_merge=star("input[0] +"))
    with pytest.raises(ValueError):
        quorum_core.compile_function_input_split(bad, INPUT)
    with pytest.raises(ValueError, match="starlark parse error"):
        quorum_core.compile_function_input_merge(bad, [1])
    with pytest.raises(ValueError):
        quorum_core.compile_function_input_merge(remote_vector(), {"items": []})


# --- reading ----------------------------------------------------------------


@pytest.mark.parametrize(
    "function",
    [
        {"type": "function", "tasks": []},
        {"tasks": []},
        inline_scalar({"type": "unknown.kind"}),
        inline_scalar({"type": "scalar.function", "remote": "mock", "name": "f", "output": jp("o")}),
        inline_scalar(scalar_task(input=None)),
        remote_scalar(["scalar.function", "x"]),
        inline_scalar({"type": "vector.completion", "messages": [], "responses": [], "output": 5}),
        ["vector.function", [], None],
        ["vector.function", [], None, None, None],
        {"type": "vector.function", "tasks": [], "input_split": 1},
        [1, 2],
        "scalar.function",
        None,
    ],
)
def test_unreadable_functions(function):
    with pytest.raises(ValueError) as info:
        quorum_core.compile_function_tasks(function, INPUT)
    assert str(info.value) == NO_FUNCTION


@pytest.mark.parametrize(
    "function, kind",
    [
        ({"type": "scalar.function", "description": "d", "tasks": []}, "inline"),
        ({"type": "scalar.function", "input_schema": SCHEMA, "tasks": []}, "inline"),
        ({**remote_vector(), "input_split": None}, "inline"),
        ({**remote_vector(), "Tasks": 5, "extra": {"deep": [1.5, None]}}, "remote"),
        (["scalar.function", []], "inline"),
        (["scalar.function", "d", SCHEMA, []], "remote"),
        (["vector.function", [], None, None], "inline"),
        ({b"type": "scalar.function", "tasks": []}, None),
    ],
)
def test_remote_or_inline(function, kind):
    if kind is None:
        with pytest.raises(ValueError):
            quorum_core.validate_function_input(function, INPUT)
        return
    expected = True if kind == "remote" else None
    assert quorum_core.validate_function_input(function, INPUT) is expected


def test_function_read_before_input():
    # A value that cannot be taken whole fails with the converter's text.
    with pytest.raises(ValueError) as info:
        quorum_core.compile_function_tasks({**inline_scalar(), "extra": object()}, INPUT)
    assert str(info.value) != NO_FUNCTION
    with pytest.raises(ValueError, match=NO_FUNCTION):
        quorum_core.compile_function_tasks({}, object())
    with pytest.raises(ValueError, match="untagged enum InputValue"):
        quorum_core.compile_function_tasks(inline_scalar(), None)


def test_list_form_of_tasks():
    task = ["vector.completion", None, None, [], [], special("output")]
    assert compile_tasks(task) == [{"type": "vector.completion", "messages": [], "responses": [],
                                    "output": special("output")}]
    with pytest.raises(ValueError, match=NO_FUNCTION):
        compile_tasks(task[:-1])


def test_each_evaluation_sees_the_input_unchanged():
    # The input is converted for Starlark once per compilation; a program
    # that changes its copy changes nothing for the next one.
    mutate = star("input['items'].append('z')\ninput['n'] = 0\n[len(input['items']), input['n'], map]")
    out = compile_tasks(
        scalar_task(map=jp("`2`"), input=mutate),
        scalar_task(input=star("[len(input['items']), input['n']]")),
        scalar_task(input=jp("[length(input.items), input.n]")),
    )
    assert [t["input"] for t in out[0]] == [[4, 0, 0], [4, 0, 1]]
    assert out[1]["input"] == [3, 2]
    assert out[2]["input"] == [3, 2]


# Programs share one conversion of the input; each way of changing it works
# (or fails) as on an input of the program's own, and the next program still
# sees the input unchanged.
@pytest.mark.parametrize("program,expected", [
    ("input['items'] += ['z']\nlen(input['items'])", 4),
    ("input.update(n=5)\ninput['n']", 5),
    ("input.pop('n')", 2),
    ("input['items'].remove('a')\ninput['items']", ["b", "c"]),
    ("input['d']['k'] = 1\ninput['d']", {"k": 1}),
    ("[input['items'].append(x) for x in input['items']]",
     "Cannot mutate a list while iterating over it"),
    ("[input.pop(k) for k in input]", "Cannot mutate a dict while iterating over it"),
])
def test_programs_change_their_own_input(program, expected):
    inp = {**INPUT, "d": {}}
    after = scalar_task(input=star("[len(input['items']), input['n'], input['d']]"))
    if isinstance(expected, str):
        with pytest.raises(ValueError, match=expected):
            compile_tasks(scalar_task(input=star(program)), after, input=inp)
        return
    out = compile_tasks(scalar_task(input=star(program)), after, input=inp)
    assert [t["input"] for t in out] == [expected, [3, 2, {}]]


def test_what_a_compilation_holds_is_bounded():
    # Each instance copies a 2 KB input: 65,536 of them would hold 128 MiB.
    big = {"text": "x" * 2048}
    task = scalar_task(map=jp("`65536`"), input=jp("input"))
    with pytest.raises(ValueError, match="compiled tasks exceed the limit of 4194304 values or 67108864 bytes"):
        compile_tasks(task, input=big)
    assert len(compile_tasks(scalar_task(map=jp("`1000`"), input=jp("input")), input=big)[0]) == 1000


def test_an_expression_repeated_across_tasks_gives_the_same_values():
    # Later evaluations of an expression already evaluated in the same
    # context reuse its value, read the same way: expressions inside a
    # result are still evaluated in turn, and a map only shaped like one
    # stays a value.
    inp = {**INPUT, "e": jp("input.n"), "f": {"k": jp("input.n")}}
    task = scalar_task(map=jp("`2`"), input={
        "whole": jp("input.e"),
        "inside": jp("input.f"),
        "items": jp("[input.e, input.f]"),
        "shaped": jp('`{"$jmespath": 5}`'),
        "plain": jp("input.items[1:]"),
        "program": star("[x * 2 for x in input['items']] + [map]"),
    })
    out = compile_tasks(task, task, task, input=inp)
    expected = [{"whole": jp("input.n"), "inside": {"k": 2}, "items": [2, {"k": 2}],
                 "shaped": {"$jmespath": 5}, "plain": ["b", "c"],
                 "program": ["aa", "bb", "cc", i]} for i in (0, 1)]
    assert [[t["input"] for t in instances] for instances in out] == [expected] * 3


def test_a_reused_value_spends_the_budget_of_its_evaluation():
    # About a hundred million units each: two evaluations fit the call's
    # budget, six do not, whether or not they run again.
    heavy = scalar_task(input=star("len([1 for i in range(1500000) if i < 0])"))
    assert [t["input"] for t in compile_tasks(heavy, heavy)] == [0, 0]
    with pytest.raises(ValueError, match="^work limit exceeded: the call's evaluations took more"):
        compile_tasks(*[heavy] * 6)


def nested(value, levels):
    for _ in range(levels):
        value = [value]
    return value


# A program's value that holds dicts and lists of the input reads as the
# input's own values: maps with a "type" key and content parts as before,
# changed values as changed, and the depth limit counted through them.
SHARED_INPUT = {"items": ["a", "b"], "d": {"k": [1, 2.5, True, -3]}, "typed": {"type": "other", "v": 1},
                "part": {"type": "text", "text": "hi"}, "wrapped": {"p": {"type": "text", "text": "hi"}},
                "deep": nested("x", 100)}


@pytest.mark.parametrize("program,expected", [
    ("[input['items'], input['d'], input['d']]", [["a", "b"], {"k": [1, 2.5, True, -3]}, {"k": [1, 2.5, True, -3]}]),
    ("{'x': input['d'], 'y': input['items'][1]}", {"x": {"k": [1, 2.5, True, -3]}, "y": "b"}),
    ("[input['typed'], input['part'], input['wrapped']]",
     [{"type": "other", "v": 1}, {"type": "text", "text": "hi"}, {"p": {"type": "text", "text": "hi"}}]),
    ("input['d']['k'].append(1)\ninput['d']", {"k": [1, 2.5, True, -3, 1]}),
    # The whole value passes the depth limit, so its one item is read alone.
    ("v = input['deep']\nfor i in range(28): v = [v]\n[v]", nested("x", 128)),
    ("v = input['deep']\nfor i in range(29): v = [v]\n[v]", "value nested too deeply"),
])
def test_programs_give_back_values_of_their_input(program, expected):
    task = scalar_task(map=jp("`2`"), input=star(program))
    if isinstance(expected, str):
        with pytest.raises(ValueError, match=expected):
            compile_tasks(task, input=SHARED_INPUT)
        return
    out = compile_tasks(task, task, task, input=SHARED_INPUT)
    assert [[t["input"] for t in instances] for instances in out] == [[expected] * 2] * 3


# A plain input (no content part, no map with a "type" key) is read by both
# engines in place, converted as far as an expression reaches; any other is
# converted whole for Starlark. Both give the same values, the same copies
# of the input and the same failures.
PLAIN_INPUT = {"items": [{"name": "item-%d" % i, "score": i % 7, "tags": ["a", "b"][: i % 3],
                          "nested": nested({"k": i}, i % 4)} for i in range(200)],
               "context": {"question": "q", "locale": "en", "empty": {}, "none": []}, "deep": nested("x", 100)}
SAME_EVERYWHERE = [
    jp("input.context"), jp("input.items[3]"), jp("input.items[?score > `5`].name"), jp("length(input.items)"),
    jp("input.items[-1].nested"), jp("sort_by(input.items[:20], &score)[*].name"), jp("keys(input.context)"),
    star("input['context']"), star("input['items'][7]"), star("[x['name'] for x in input['items'] if x['score'] > 5]"),
    star("len(input['items'])"), star("{k: v for k, v in input['context'].items() if v}"), star("list(input['context'].keys())"),
    star("input['items'][1]['tags'].append('c')\ninput['items'][1]"), star("input['items'][9]['nested']"),
    star("v = input['deep']\nfor i in range(412): v = [v]\n[v]"),
    star("v = input['deep']\nfor i in range(413): v = [v]\n[v]"),
    star("input['context']['question'] = 1"), star("input['missing']"),
]


@pytest.mark.parametrize("expression", SAME_EVERYWHERE)
def test_plain_inputs_read_in_place_give_what_converted_inputs_give(expression):
    task = scalar_task(map=jp("`2`"), input=expression)

    def outcome(inp):
        try:
            return compile_tasks(task, task, input=inp)
        except ValueError as e:
            return "ValueError: " + str(e)

    # Past half the read's depth the whole input takes the general reader,
    # and the compilation counts its size itself; above it the reader counts.
    shallow = {k: v for k, v in PLAIN_INPUT.items() if k != "deep"}
    for plain in (PLAIN_INPUT, shallow):
        assert outcome(plain) == outcome(dict(plain, typed={"type": "other"}))


def test_an_input_too_large_for_a_program_heap_still_fails_there():
    # Converted whole, the input would pass a program's heap: each program
    # meets the memory limit, while searches read it in place.
    big = {"k": 1, "texts": ["x" * 1000] * 70_000}
    assert compile_tasks(scalar_task(input=jp("input.k")), input=big)[0]["input"] == 1
    with pytest.raises(ValueError, match="memory limit exceeded"):
        compile_tasks(scalar_task(input=star("input['k']")), input=big)


# The size the reader counts of a plain input is what searches measure it
# by: 64 copies of it pass the bounds of a value a search builds (2^22 values,
# 256 MiB of text) exactly when the input holds 65,535 values and 4 MiB of
# text at most.
@pytest.mark.parametrize("items,text,fits", [
    (65_532, 4_194_302, True), (65_533, 4_194_302, False), (65_532, 4_194_303, False)])
def test_searches_measure_a_plain_input_by_its_read_size(items, text, fits):
    task = scalar_task(input=jp("length([" + ", ".join(["input"] * 64) + "])"))
    inp = {"s": "x" * text, "l": [0] * items}
    if fits:
        assert compile_tasks(task, input=inp)[0]["input"] == 64
    else:
        with pytest.raises(ValueError, match="Value too large"):
            compile_tasks(task, input=inp)


class Text(str):
    pass


# Plain inputs (dicts, lists, strs, ints, floats, bools) are read in one
# walk; anything else sends the whole input through the general reader. A
# tuple reads as a list does, so an input holding one takes the general path
# and must read the same.
@pytest.mark.parametrize("value", [
    {"s": "text", "u": "ünï ✓ \x00", "i": -2**63, "j": 2**63 - 1, "f": 1.5, "nan": float("nan"),
     "inf": float("-inf"), "b": True, "z": False, "zero": 0, "e": {}, "l": [], "ll": [[], {}]},
    ["a", 1, 1.0, True, [2, [3, {"k": "v"}]]],
    "top", 3, 2.5, False,
    {"big": 2**63}, {"big": -2**63 - 1}, {"huge": [2**200]},
    {"p": {"type": "text", "text": "a part"}}, {"t": {"type": "other", "v": 1}}, {"type": "text", "text": "x"},
    {"n": None}, [1, None], None,
    {"k": Text("sub")}, {Text("k"): 1}, {1: "int key"}, {"s": "\ud800"}, {"b": b"bytes"},
    nested({"d": 1}, 63), nested({"d": 1}, 70), nested(1, 130),
])
def test_plain_inputs_read_as_the_general_reader_reads_them(value):
    task = scalar_task(input=star("input['x']"))

    def outcome(holder):
        try:
            return repr(compile_tasks(task, input={"x": value, "holder": holder}))
        except ValueError as e:
            return "ValueError: " + str(e)

    assert outcome([]) == outcome(())


def test_plain_inputs_keep_their_kinds():
    value = {"b": True, "i": 1, "f": 1.0, "big": 2**63, "s": "x", "l": [False, 0, 0.0]}
    out = compile_tasks(scalar_task(input=star("input")), input=value)
    assert out[0]["input"] == value
    assert [type(v) for v in out[0]["input"].values()] == [bool, int, float, float, str, list]
    assert [type(v) for v in out[0]["input"]["l"]] == [bool, int, float]


# What each engine sees of every kind of input value: JMESPath sorts object
# keys and makes non-finite numbers null; Starlark keeps the key order (its
# NaNs equal each other) and sees a content part as a dict with its absent
# fields None.
KINDS_INPUT = {"b": True, "n": -3, "u": 5, "f": 2.5, "nan": float("nan"), "inf": float("inf"), "s": "ü",
               "l": [1, [], {}], "o": {"z": 1, "a": 2}, "p": {"type": "image_url", "image_url": {"url": "u"}}}


@pytest.mark.parametrize("expression,expected", [
    (jp("[input.b, input.n, input.u, input.f, input.s, input.l, keys(input.o), input.p]"),
     [True, -3, 5, 2.5, "ü", [1, [], {}], ["a", "z"], {"type": "image_url", "image_url": {"url": "u"}}]),
    (jp("[input.nan == null, input.inf == null, type(input.n), type(input.b)]"), [True, True, "number", "boolean"]),
    (star("[type(input[k]) for k in input]"),
     ["bool", "int", "int", "float", "float", "float", "string", "list", "dict", "dict"]),
    (star("[input['nan'] != input['nan'], input['inf'] > 0, list(input['o'].keys()), input['p']['image_url']['detail'] == None]"),
     [False, True, ["z", "a"], True]),
])
def test_each_engine_sees_every_kind_of_input(expression, expected):
    out = compile_tasks(scalar_task(input=expression), input=KINDS_INPUT)
    assert out[0]["input"] == expected


def shared_levels(levels):
    v = ["x"]
    for _ in range(levels):
        v = [v, v]
    return v


# A plain input past the read's bounds is walked only briefly before the
# general reader starts over and refuses it.
@pytest.mark.parametrize("value", [shared_levels(40), [{"a": [1, 2, 3]}] * 1_000_000, ["x" * (1 << 24)] * 17])
def test_plain_inputs_past_the_read_bounds_are_refused_quickly(value, cpu_within):
    with cpu_within(3.0), pytest.raises(ValueError, match="^value too large: more than"):
        quorum_core.compile_function_tasks(inline_scalar(), value)
