"""The type stubs against the module: the same functions and docstrings, and
the records the stubs type as TypedDicts hold the keys and value types they
state, over many generated chunks and their final records. (stubtest, run by
scripts/test.sh, checks the parameters.)"""
import ast
import inspect
import pathlib

import pytest

import quorum_core

STUB = ast.parse((pathlib.Path(__file__).resolve().parents[2] / "python_module" / "quorum_core.pyi").read_text())
FUNCTIONS = {node.name: node for node in STUB.body if isinstance(node, ast.FunctionDef)}
RECORDS = {node.name: node for node in STUB.body if isinstance(node, ast.ClassDef)}
FAMILIES = [
    "agent_completion",
    "vector_completion",
    "function_execution",
    "function_invention",
    "function_invention_recursive",
    "function_profile_computation",
    "laboratory_execution",
]


def test_the_stubs_declare_every_function_with_its_docstring():
    assert list(FUNCTIONS) == quorum_core.__all__
    for name, node in FUNCTIONS.items():
        assert inspect.cleandoc(ast.get_docstring(node, clean=False)) == getattr(quorum_core, name).__doc__, name


def conforms(value, annotation):
    """Whether value fits the stub annotation (the forms the stubs use)."""
    if isinstance(annotation, ast.BinOp):  # X | Y
        return conforms(value, annotation.left) or conforms(value, annotation.right)
    if isinstance(annotation, ast.Constant) and annotation.value is None:
        return value is None
    if isinstance(annotation, ast.Subscript):
        base = annotation.value.id
        if base in ("Required", "NotRequired"):
            return conforms(value, annotation.slice)
        if base == "Literal":
            options = annotation.slice.elts if isinstance(annotation.slice, ast.Tuple) else [annotation.slice]
            return value in [option.value for option in options]
        if base == "list":
            return isinstance(value, list) and all(conforms(item, annotation.slice) for item in value)
        return isinstance(value, dict)
    name = annotation.id
    if name == "Any":
        return True
    if name in RECORDS:
        return isinstance(value, dict) and fields_conform(value, name)
    exact = {"str": str, "int": int, "float": float, "bool": bool}[name]
    return type(value) is exact


def declared_fields(name):
    fields = {}
    for base in RECORDS[name].bases:
        if base.id in RECORDS:
            fields.update(declared_fields(base.id))
    for node in RECORDS[name].body:
        if isinstance(node, ast.AnnAssign):
            fields[node.target.id] = node.annotation
    return fields


def fields_conform(record, name):
    fields = declared_fields(name)
    required = {key for key, annotation in fields.items()
                if not (isinstance(annotation, ast.Subscript) and annotation.value.id == "NotRequired")}
    assert required <= record.keys() <= fields.keys(), (name, sorted(record), sorted(fields))
    for key, value in record.items():
        assert conforms(value, fields[key]), (name, key, value)
    return True


@pytest.mark.parametrize("family", FAMILIES)
def test_generated_records_have_the_stubs_keys_and_types(family):
    chunk_name = "".join(word.capitalize() for word in family.split("_"))
    generate = getattr(quorum_core, "generate_%s_chunk" % family)
    to_unary = getattr(quorum_core, "%s_chunk_to_unary" % family)
    for seed in range(1000, 1400):
        chunk = generate(seed)
        fields_conform(chunk, chunk_name + "Chunk")
        fields_conform(to_unary(chunk), chunk_name)


MESSAGES = [{"role": "system", "content": "s"}, {"role": "user", "content": [{"type": "text", "text": "u"}]}]
AGENTS = [
    {"upstream": "openrouter", "model": "m", "output_mode": "tool_call", "synthetic_reasoning": True,
     "top_logprobs": 3, "prefix_messages": MESSAGES, "post_system_prefix_messages": MESSAGES,
     "suffix_messages": MESSAGES, "mcp_servers": [{"url": "u", "authorization": True}],
     "frequency_penalty": 1, "logit_bias": {"5": 4}, "max_completion_tokens": 9, "presence_penalty": 0.5,
     "stop": ["x", "y"], "temperature": 2, "top_p": 0.5, "max_tokens": 9, "min_p": 0.5,
     "provider": {"only": ["a"]}, "reasoning": {"effort": "high"}, "repetition_penalty": 1.5, "top_a": 0.5,
     "top_k": 4, "verbosity": "high"},
    {"upstream": "openrouter", "model": "m", "stop": "x", "description": "d"},
    {"upstream": "claude_agent_sdk", "model": "m", "output_mode": "instruction", "thinking": True,
     "effort": "max", "system_prompt": "p", "prefix_content": "a", "suffix_content": [{"type": "text", "text": "b"}],
     "mcp_servers": [{"url": "u"}]},
    {"upstream": "codex_sdk", "model": "m", "output_mode": "instruction", "effort": "minimal",
     "web_search_enabled": True, "prefix_content": [{"type": "text", "text": "a"}], "suffix_content": "b"},
    {"upstream": "mock", "output_mode": "instruction", "top_logprobs": 2, "error": True, "mode": "invention",
     "error_probability": 50},
]


@pytest.mark.parametrize("agent", AGENTS, ids=lambda agent: agent["upstream"])
def test_validated_agents_and_swarms_have_the_stubs_keys_and_types(agent):
    fields_conform(quorum_core.validate_agent(agent), "Agent")
    stored = {"description": "stored", **AGENTS[4], "fallbacks": [AGENTS[1]]}
    swarm = {"description": "s", "weights": [{"weight": 0.5, "invert": True}, {"weight": 1}],
             "agents": [{**agent, "count": 2, "fallbacks": [{"upstream": "mock", "output_mode": "tool_call"}]}, {"remote": "mock", "name": "x"}]}
    fields_conform(quorum_core.validate_swarm(swarm, {"mock/x": stored}), "Swarm")
