"""The typed-record rows of bench/run.py: agent_completion_chunk_normalized
and function_execution_chunk_to_unary of the accumulated chunks of the
streaming-merge benchmarks, against model_validate +
model_dump(exclude_none=True) of pydantic v2 models of those chunks. Goal:
ours at least 3x faster.

The models are those of typed_records.py, in this folder and in
bench/executions.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from harness import Case, faster, missing, optional_import  # noqa: E402

import quorum_core  # noqa: E402

pydantic = optional_import("pydantic")
GOAL = 3.0


def load(name, relative):
    import importlib.util

    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, relative))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def models():
    agent = load("bench_typed_records_agent", "typed_records.py")
    execution = load("bench_typed_records_execution", "../executions/typed_records.py")
    return agent.AgentCompletionChunk, execution.FunctionExecutionChunk


def bench_cases(opts):
    agent_stream = load("bench_pydantic_agent_stream", "streaming_merge.py")
    execution_stream = load("bench_pydantic_execution_stream", "../executions/streaming_merge.py")
    # The chunk counts of typed_records.py.
    agent_chunks, execution_chunks = (200, 200) if opts.quick else (200, 1000)
    agent = agent_stream.run_ours(agent_stream.stream(agent_chunks))
    execution = execution_stream.merge_all(execution_stream.stream(execution_chunks))
    agent_peer = execution_peer = None
    if pydantic:
        agent_model, execution_model = models()

        def agent_peer():
            agent_model.model_validate(agent).model_dump(exclude_none=True)

        def execution_peer():
            execution_model.model_validate(execution).model_dump(exclude_none=True)

    absent = missing(pydantic=pydantic)
    yield Case(f"agent_completion_chunk_normalized: {agent_chunks} chunks",
               lambda: quorum_core.agent_completion_chunk_normalized(agent), agent_peer,
               faster(GOAL), absent)
    yield Case(f"function_execution_chunk_to_unary: {execution_chunks} chunks",
               lambda: quorum_core.function_execution_chunk_to_unary(execution), execution_peer,
               faster(GOAL), absent)
