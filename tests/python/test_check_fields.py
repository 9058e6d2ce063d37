import dataclasses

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
