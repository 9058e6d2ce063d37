"""Calls each of the fifty functions once with valid arguments and checks the
kind of its result: a smoke test of an installed module, run from outside the
source tree by check_wheel.py."""
import quorum_core as q

FAMILIES = [
    "agent_completion",
    "vector_completion",
    "function_execution",
    "function_invention",
    "function_invention_recursive",
    "function_profile_computation",
    "laboratory_execution",
]


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


SCHEMA = {
    "type": "object",
    "properties": {"items": {"type": "array", "items": {"type": "string"}, "minItems": 2}},
    "required": ["items"],
}
INPUT = {"items": ["a", "b", "c"]}
SCALAR_TASK = {"type": "scalar.function", "remote": "mock", "name": "f", "input": jp("input"),
               "output": jp("output")}
SCALAR = {"type": "scalar.function", "description": "d", "input_schema": SCHEMA,
          "tasks": [SCALAR_TASK, {**SCALAR_TASK, "map": jp("length(input.items)")}]}
VECTOR = {
    "type": "vector.function",
    "description": "d",
    "input_schema": SCHEMA,
    "tasks": [],
    "output_length": jp("length(input.items)"),
    "input_split": {"$special": "input_items_optional_context_split"},
    "input_merge": {"$special": "input_items_optional_context_merge"},
}

OBJECT = {"type": "object", "properties": {"q": {"type": "string"}}, "required": ["q"]}
ITEMS = {"items": {"type": "string"}}
TEXT = "[{'type': 'text', 'text': %s}]"
SCALAR_LEAF = {
    "type": "alpha.scalar.leaf.function",
    "description": "Judges a question.",
    "input_schema": OBJECT,
    "tasks": [{"type": "vector.completion",
               "messages": star("[{'role': 'user', 'content': %s}]" % (TEXT % "'q: ' + input['q']")),
               "responses": [[{"type": "text", "text": "yes"}], [{"type": "text", "text": "no"}]]}],
}
VECTOR_LEAF = {
    "type": "alpha.vector.leaf.function",
    "description": "Ranks items.",
    "input_schema": ITEMS,
    "tasks": [{"type": "vector.completion",
               "messages": star("[{'role': 'user', 'content': %s}]" % (TEXT % "'rank'")),
               "responses": star("[%s for x in input['items']]" % (TEXT % "'item: ' + x"))}],
}
SCALAR_BRANCH = {
    "type": "alpha.scalar.branch.function",
    "description": "Combines judges.",
    "input_schema": OBJECT,
    "tasks": [{"type": "alpha.scalar.function", "remote": "mock", "name": "judge", "input": jp("input")}],
}
VECTOR_BRANCH = {
    "type": "alpha.vector.branch.function",
    "description": "Combines rankers.",
    "input_schema": ITEMS,
    "tasks": [{"type": "alpha.vector.function", "remote": "mock", "name": "ranker",
               "input": {"items": jp("input.items")}}],
}
CHILDREN = {"mock/judge": SCALAR_LEAF, "mock/ranker": VECTOR_LEAF}


def main():
    called = set()

    def call(name, *args):
        called.add(name)
        return getattr(q, name)(*args)

    assert call("validate_agent", {"upstream": "openrouter", "model": "m"})["id"]
    member = {"upstream": "mock", "output_mode": "instruction"}
    assert call("validate_swarm", {"agents": [member]})["id"]
    assert len(call("prompt_id", [{"role": "user", "content": "hi"}])) == 22
    assert len(call("vector_response_id", "yes")) == 22
    assert call("validate_function_input", SCALAR, INPUT) is True
    tasks = call("compile_function_tasks", SCALAR, INPUT)
    assert isinstance(tasks[0], dict) and len(tasks[1]) == 3, tasks
    assert call("compile_function_output_length", VECTOR, INPUT) == 3
    split = call("compile_function_input_split", VECTOR, INPUT)
    assert len(split) == 3, split
    assert call("compile_function_input_merge", VECTOR, split) == INPUT
    assert call("check_scalar_fields", {"input_schema": OBJECT}) is None
    assert call("check_vector_fields", {key: VECTOR[key] for key in
                                        ("input_schema", "output_length", "input_split", "input_merge")}) is None
    assert call("alpha_check_leaf_scalar_function", SCALAR_LEAF) is None
    assert call("alpha_check_leaf_vector_function", VECTOR_LEAF) is None
    assert call("alpha_check_branch_scalar_function", SCALAR_BRANCH, CHILDREN) is None
    assert call("alpha_check_branch_vector_function", VECTOR_BRANCH, CHILDREN) is None

    for family in FAMILIES:
        a = call("generate_%s_chunk" % family, 1)
        assert a == q.__dict__["generate_%s_chunk" % family](seed=1)
        b = call("generate_%s_chunk" % family)
        assert isinstance(call("%s_chunk_merged" % family, a, b), dict)
        assert call("%s_chunk_normalized" % family, a) == a
        final = call("%s_chunk_to_unary" % family, a)
        assert isinstance(call("normalize_%s_for_tests" % family, final), dict)

    assert called == set(q.__all__) and len(called) == 50, sorted(set(q.__all__) ^ called)
    print("smoke test: all %d functions called" % len(called))


if __name__ == "__main__":
    main()
