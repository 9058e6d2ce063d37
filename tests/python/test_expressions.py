"""The expression core through the test-only module: input value
expressions compiled as a task's input, and the task-output specials."""
import pytest

import quorum_core_testing as testing

INPUT = {"list": [1, 2], "b": 1}


@pytest.mark.parametrize("slot,expected", [
    ({"a": {"$jmespath": "input.list"}}, {"a": [1, 2]}),
    ([{"$jmespath": "input.list"}, 3], [[1, 2], 3]),
    ([{"$jmespath": "input.missing"}], []),
    ([{"$special": "input"}], [INPUT]),
    ({"$starlark": "input['list'] + [3]"}, [1, 2, 3]),
    ([{"$starlark": "[1, None, 2]"}], [1, 2]),
    ("input.b", "input.b"),
    ({"$jmespath": "a", "x": 1}, {"$jmespath": "a", "x": 1}),
    ({"$jmespath": 5}, {"$jmespath": 5}),
    ({"$special": "nope"}, {"$special": "nope"}),
    ({"$JMESPATH": "input"}, {"$JMESPATH": "input"}),
    ({"k": {"$jmespath": "input.list"}, "z": [True, 1.5]}, {"k": [1, 2], "z": [True, 1.5]}),
    ({"p": {"$jmespath": "`{\"type\": \"text\", \"text\": \"hi\"}`"}},
     {"p": {"type": "text", "text": "hi"}}),
    # Search results by kind: integers keep their sign, one beyond 64 signed
    # bits is a number; nulls inside an array are passed over.
    ({"$jmespath": "[`-3`, `18446744073709551615`, `1.5`, `true`, 'x']"},
     [-3, 1.8446744073709552e19, 1.5, True, "x"]),
    ([{"$jmespath": "[`1`, null, `2`]"}], [1, 2]),
])
def test_compile_input_expression(slot, expected):
    assert testing.compile_input_expression(slot, INPUT) == expected


@pytest.mark.parametrize("slot,message", [
    ({"a": {"$jmespath": "input.missing"}}, "expected one value, found many"),
    ({"a": {"$jmespath": "{x: input.missing}"}},
     "data did not match any variant of untagged enum OneOrMany"),
    ({"x": {"$special": "input_items_optional_context_split"}}, "unsupported special expression"),
    ({"x": {"$special": "output"}}, "unsupported special expression"),
    ({"x": {"$starlark": "{'a': None}"}}, "starlark conversion error: Input"),
    ({"x": {"$jmespath": "`[1, {\"a\": null}]`"}},
     "data did not match any variant of untagged enum OneOrMany"),
    ({"x": {"$jmespath": "nope(input)"}},
     "Runtime error: Call to undefined function nope (line 0, column 0)\nnope(input)\n^\n"),
])
def test_compile_input_expression_errors(slot, message):
    with pytest.raises(ValueError) as info:
        testing.compile_input_expression(slot, INPUT)
    assert str(info.value).startswith(message)


def test_expressions_inside_results_are_evaluated_in_turn():
    inp = {"a": {"$jmespath": "input.b"}, "b": 1}
    assert testing.compile_input_expression({"$jmespath": "input"}, inp) == {"a": 1, "b": 1}
    # A result that keeps bringing back expressions ends with an error.
    looping = {"x": {"$jmespath": "input"}}
    with pytest.raises(ValueError, match="nested deeper than"):
        testing.compile_input_expression({"$jmespath": "input"}, looping)


def test_expressions_inside_results_have_a_work_budget():
    # Each level holds two expressions that bring back the next level: the
    # work doubles per level, far below the nesting bound.
    def levels(n):
        inp = {"a%d" % n: 1}
        for i in range(n - 1, -1, -1):
            inp["a%d" % i] = [{"$jmespath": "input.a%d" % (i + 1)}] * 2
        return inp
    small = testing.compile_input_expression({"$jmespath": "input.a0"}, levels(3))
    assert small == [[[1, 1], [1, 1]], [[1, 1], [1, 1]]]
    with pytest.raises(ValueError, match="^expressions inside results need more than 4096 "
                                         "evaluations or 4194304 values$"):
        testing.compile_input_expression({"$jmespath": "input.a0"}, levels(30))


@pytest.mark.parametrize("inp,expected", [
    ([], {"items": []}),
    ([{"items": [1], "context": {"c": 1}}, {"items": [2, 3], "context": 9}],
     {"items": [1, 2, 3], "context": {"c": 1}}),
    ([{"items": 5}, {"items": [2]}], {"items": [2]}),
    ([{"items": [1]}, 2], None),
    ({"items": [1]}, None),
])
def test_context_merge(inp, expected):
    slot = {"$special": "input_items_optional_context_merge"}
    if expected is None:
        with pytest.raises(ValueError, match="unsupported special expression"):
            testing.compile_input_expression(slot, inp)
    else:
        assert testing.compile_input_expression(slot, inp) == expected


def test_starlark_sees_content_parts_with_absent_fields_as_none():
    inp = {"img": {"type": "image_url", "image_url": {"url": "u"}}}
    program = "input['img']['image_url']['detail'] == None"
    assert testing.compile_input_expression({"$starlark": program}, inp) is True


@pytest.mark.parametrize("name,output,expected", [
    ("output", 0.5, 0.5),
    ("output", 3, 3.0),
    ("task_output_l1_normalized", [1, -3], [0.25, -0.75]),
    ("task_output_l1_normalized", [0, 0], [0.5, 0.5]),
    ("task_output_l1_normalized", 5, 5.0),
    ("task_output_l1_normalized", {"error": "x"}, {"error": "x"}),
    ("task_output_weighted_sum", [[1, 2], [3, 4, 5]], [2.0, 7.0]),
    ("task_output_weighted_sum", [1, 2, 3], 4.0),
    ("task_output_weighted_sum", [], 0.0),
])
def test_task_output_specials(name, output, expected):
    assert testing.task_output_special(name, output) == expected


@pytest.mark.parametrize("name,output", [
    ("output", None),
    ("task_output_weighted_sum", 5),
    ("task_output_weighted_sum", {"error": 1}),
    ("input", 1),
])
def test_task_output_specials_unsupported(name, output):
    with pytest.raises(ValueError, match="^unsupported special expression$"):
        testing.task_output_special(name, output)


@pytest.mark.parametrize("output,message", [
    (True, "data did not match any variant of untagged enum TaskOutputOwned"),
    ("0.5", "data did not match any variant of untagged enum TaskOutputOwned"),
    ({}, "data did not match any variant of untagged enum TaskOutputOwned"),
])
def test_task_output_reading(output, message):
    with pytest.raises(ValueError, match=message):
        testing.task_output_special("output", output)


@pytest.mark.parametrize("value,whole,expected", [
    ({"$jmespath": ""}, True, {"$jmespath": ""}),
    ({"$starlark": " 1 + 2 "}, False, {"$starlark": " 1 + 2 "}),
    ({"$special": {"output": None}}, True, {"$special": "output"}),
    ({"$special": {"output": None}}, False, {"$special": "output"}),
    # Read in place from a Python object, the one-entry form takes any value.
    ({"$special": {"output": 1}}, False, {"$special": "output"}),
    ({"$special": {"output": 1}}, True, "invalid type: "),
    (5, True, "invalid type: integer `5`"),
    (5, False, "expected either a str or dict for enum"),
    ([1], True, "invalid type: sequence"),
    ({}, True, "invalid value: "),
    ({}, False, "expected tagged enum dict to have exactly 1 key"),
    ({"$jmespath": "a", "$starlark": "b"}, True, "invalid value: "),
    ({"$jmespath": "a", "$starlark": "b"}, False, "expected tagged enum dict to have exactly 1 key"),
    ({1: "a"}, False, "dict keys must have type str"),
    ("$jmespath", True, "invalid type: unit variant, expected newtype variant"),
    ("$special", False, "invalid type: unit variant, expected newtype variant"),
    ("x", False, "unknown variant `x`, expected one of `$jmespath`, `$starlark`, `$special`"),
    ({"jmespath": "a"}, True,
     "unknown variant `jmespath`, expected one of `$jmespath`, `$starlark`, `$special`"),
    ({"$jmespath": 5}, False, "invalid type: integer `5`, expected a string"),
    ({"$special": "nope"}, False,
     "unknown variant `nope`, expected one of `input`, `output`, `task_output_l1_normalized`, "
     "`task_output_weighted_sum`, `input_items_output_length`, "
     "`input_items_optional_context_split`, `input_items_optional_context_merge`"),
    ({"$special": 5}, True, "invalid type: "),
])
def test_read_expression(value, whole, expected):
    if isinstance(expected, dict):
        assert testing.read_expression(value, whole) == expected
        return
    with pytest.raises(ValueError) as info:
        testing.read_expression(value, whole)
    assert str(info.value).startswith(expected)
