import dataclasses
import re

import pytest

import quorum_core

QI01_ONE = "QI01: input_schema must produce at least 2 distinct example inputs, got 1"


def raises(fn, fields):
    with pytest.raises(ValueError) as info:
        fn(fields)
    return str(info.value)


class TestScalarFields:
    @pytest.mark.parametrize(
        "schema",
        [
            {"type": "boolean"},
            {"type": "object", "properties": {"a": {"type": "image"}}, "required": ["a"]},
            {"type": "array", "items": {"type": "integer"}, "minItems": 1},
            {"anyOf": [{"type": "string"}, {"type": "file"}]},
        ],
    )
    def test_passes(self, schema):
        assert quorum_core.check_scalar_fields({"input_schema": schema}) is None

    @pytest.mark.parametrize(
        "schema, message",
        [
            ({"type": "string", "enum": ["only"]}, QI01_ONE),
            ({"type": "object", "properties": {}}, QI01_ONE),
            ({"anyOf": []}, QI01_ONE.replace("got 1", "got 0")),
            # Two distinct inputs by count, but a required property that can
            # never hold a value leaves nothing to draw.
            (
                {
                    "type": "object",
                    "properties": {"a": {"anyOf": []}, "b": {"type": "boolean"}},
                    "required": ["a", "b"],
                },
                "SF01: Failed to generate any example inputs from input_schema",
            ),
        ],
    )
    def test_fails_with_code(self, schema, message):
        assert raises(quorum_core.check_scalar_fields, {"input_schema": schema}) == message

    @pytest.mark.parametrize(
        "schema",
        [
            {"type": "array", "items": {"type": "boolean"}, "minItems": 10**15},
            # A generator per position of every level: 15^6 of them.
            {"type": "array", "items": {"type": "array", "items": {"type": "array", "items": {
                "type": "array", "items": {"type": "array", "items": {"type": "array",
                    "items": {"type": "boolean"}}}}}}},
        ],
    )
    def test_oversized_schema_is_refused_quickly(self, schema):
        message = raises(quorum_core.check_scalar_fields, {"input_schema": schema})
        assert message.startswith("QI02: input_schema is too large to generate example inputs")

    def test_reading(self):
        with pytest.raises(ValueError, match="missing field `input_schema`"):
            quorum_core.check_scalar_fields({})
        with pytest.raises(ValueError, match="dict keys must have type str"):
            quorum_core.check_scalar_fields({"input_schema": {"type": "boolean"}, 1: 2})
        # Other keys are skipped, whatever they hold.
        fields = {"input_schema": {"type": "boolean"}, "output_length": object()}
        assert quorum_core.check_scalar_fields(fields) is None

        @dataclasses.dataclass
        class Fields:
            input_schema: dict

        assert quorum_core.check_scalar_fields(Fields({"type": "video"})) is None


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


ITEMS_SCHEMA = {
    "type": "object",
    "properties": {"items": {"type": "array", "items": {"type": "string"}, "minItems": 2}},
    "required": ["items"],
}

ITEMS_MIN_3 = {**ITEMS_SCHEMA, "properties": {"items": {
    "type": "array", "items": {"type": "string"}, "minItems": 3}}}


def vector_fields(schema=ITEMS_SCHEMA, **overrides):
    fields = {
        "input_schema": schema,
        "output_length": {"$special": "input_items_output_length"},
        "input_split": {"$special": "input_items_optional_context_split"},
        "input_merge": {"$special": "input_items_optional_context_merge"},
    }
    fields.update(overrides)
    return fields


class TestVectorFields:
    def test_passes(self):
        assert quorum_core.check_vector_fields(vector_fields()) is None
        with_context = {
            "type": "object",
            "properties": {
                "context": {"type": "object", "properties": {"topic": {"type": "string"}}},
                "items": {"type": "array", "items": {"type": "image"}, "minItems": 2},
            },
            "required": ["items"],
        }
        assert quorum_core.check_vector_fields(vector_fields(with_context)) is None
        # The same fields as JMESPath and Starlark expressions.
        assert quorum_core.check_vector_fields(vector_fields(
            output_length=jp("length(input.items)"),
            input_split=jp("input.items[].{items: [@]}"),
            input_merge=star("{'items': [x for part in input for x in part['items']]}"),
        )) is None

    @pytest.mark.parametrize(
        "overrides, pattern",
        [
            ({"output_length": jp("length(")},
             r"VF01: Input \{.*\}: output_length compilation failed: .+"),
            ({"output_length": jp("`1`")},
             r"VF03: Input \{.*\}: output_length must be > 1 for vector functions, got 1\. "
             r"Try setting `minItems` to 2 in the `input_schema`\."),
            ({"input_split": star("1 +")},
             r"VF04: Input \{.*\}: input_split compilation failed: starlark parse error: .+"),
            ({"input_split": jp("[input]")},
             r"VF06: Input \{.*\}: input_split produced 1 elements but output_length is \d+"),
            ({"input_split": jp("input.items")},
             r"VF07: Input \{.*\}: output_length failed for split \[0\]: .+"),
            ({"input_split": jp("input.items[].{items: [@, @]}")},
             r"VF09: Input \{.*\}: split \[0\] output_length must be 1, got 2\.\n\n"
             r"Split: \{\"items\":\[.*\]\}"),
            ({"input_merge": jp("length(")},
             r"VF10: Input \{.*\}: input_merge compilation failed: .+"),
            ({"input_merge": jp("{items: input[].items[], extra: `1`}")},
             r"VF12: Input \{.*\}: merged input does not match original\.\n\n"
             r"Original: \{\"items\":.*\}\n\nMerged: \{\"extra\":1,\"items\":.*\}"),
            # Merging all splits works; merging fewer fails.
            ({"input_merge": star(
                "{'items': [x for part in input for x in part['items']]}"
                " if len(input) > 2 else fail('too few')"),
              "input_schema": ITEMS_MIN_3},
             r"VF16: Input \{.*\}: input_merge failed for subset \[\d+(, \d+)*\]: "
             r"starlark evaluation error: .*too few.*"),
            # Lengths of one item and of all items work; two fail.
            ({"output_length": star(
                "len(input['items']) if len(input['items']) != 2 else fail('two')"),
              "input_schema": ITEMS_MIN_3},
             r"VF18: Input \{.*\}: output_length failed for merged subset \[0, 1\]: "
             r"starlark evaluation error: .*two.*"),
            ({"input_merge": star(
                "{'items': [x for part in input for x in part['items']]"
                " + (['x'] if len(input) < 3 else [])}"),
              "input_schema": ITEMS_MIN_3},
             r"VF20: Input \{.*\}: merged subset \[0, 1\] output_length is 3, expected 2"),
        ],
    )
    def test_fails_with_code(self, overrides, pattern):
        message = raises(quorum_core.check_vector_fields, vector_fields(**overrides))
        assert re.fullmatch(pattern, message, re.S), message

    def test_merged_subset_checks_array_lengths(self):
        message = raises(quorum_core.check_vector_fields, vector_fields(ITEMS_MIN_3))
        # With three or more splits the first subset is [0, 1].
        assert re.fullmatch(
            r"VF21: Input \{.*\}: merged subset \[0, 1\] violates input_schema: "
            r"VF23: root\.items: array has 2 items but min_items is 3", message), message

    def test_schema_failures(self):
        one = vector_fields({"type": "string", "enum": ["x"]})
        assert raises(quorum_core.check_vector_fields, one) == QI01_ONE
        nothing = vector_fields({
            "type": "object",
            "properties": {"a": {"anyOf": []}, "b": {"type": "boolean"}},
            "required": ["a", "b"],
        })
        assert raises(quorum_core.check_vector_fields, nothing) == (
            "VF22: Failed to generate any example inputs from input_schema")
        huge = vector_fields({"type": "array", "items": {"type": "file"}, "minItems": 2**40})
        assert raises(quorum_core.check_vector_fields, huge).startswith("QI02: ")

    def test_reading(self):
        fields = vector_fields()
        del fields["input_merge"]
        with pytest.raises(ValueError, match="missing field `input_merge`"):
            quorum_core.check_vector_fields(fields)
        with pytest.raises(ValueError):
            quorum_core.check_vector_fields(vector_fields(output_length=2))
        fields = vector_fields()
        fields["unrelated"] = object()
        assert quorum_core.check_vector_fields(fields) is None
