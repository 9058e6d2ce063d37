"""The typed-record rows of bench/run.py: agent_completion_chunk_normalized
and function_execution_chunk_to_unary of the accumulated chunks of the
streaming-merge benchmarks, against model_validate +
model_dump(exclude_none=True) of pydantic v2 models of those chunks. Goal:
ours at least 3x faster.

The models are those of typed_records.py (in this folder and in
bench/executions) where those files are present, else the minimal stand-ins
below.
"""
import os
import sys
from typing import Any, Literal, Optional, Union

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from harness import Case, faster, missing, optional_import  # noqa: E402

import quorum_core  # noqa: E402

pydantic = optional_import("pydantic")
GOAL = 3.0


def minimal_models():
    """Stand-in models, made only when pydantic is installed."""
    from pydantic import BaseModel, Field
    from typing import Annotated

    class Usage(BaseModel):
        completion_tokens: int
        prompt_tokens: int
        total_tokens: int
        cost: Optional[float] = None
        total_cost: Optional[float] = None
        cost_multiplier: Optional[float] = None
        is_byok: Optional[bool] = None

    class FunctionDelta(BaseModel):
        name: Optional[str] = None
        arguments: Optional[str] = None

    class ToolCall(BaseModel):
        index: int
        type: Optional[Literal["function"]] = None
        id: Optional[str] = None
        function: Optional[FunctionDelta] = None

    class TopLogprob(BaseModel):
        token: str
        bytes: Optional[list[int]] = None
        logprob: float

    class TokenLogprob(TopLogprob):
        top_logprobs: list[TopLogprob]

    class Logprobs(BaseModel):
        content: Optional[list[TokenLogprob]] = None
        refusal: Optional[list[TokenLogprob]] = None

    class Assistant(BaseModel):
        role: Literal["assistant"]
        index: int
        created: int
        agent: str
        model: str
        upstream_id: str
        content: Optional[str] = None
        reasoning: Optional[str] = None
        refusal: Optional[str] = None
        tool_calls: Optional[list[ToolCall]] = None
        finish_reason: Optional[str] = None
        service_tier: Optional[str] = None
        provider: Optional[str] = None
        logprobs: Optional[Logprobs] = None
        usage: Optional[Usage] = None

    class Tool(BaseModel):
        role: Literal["tool"]
        index: int
        content: str
        tool_call_id: str

    class AgentCompletionChunk(BaseModel):
        id: str
        created: int
        messages: list[Annotated[Union[Assistant, Tool], Field(discriminator="role")]]
        object: str
        upstream: str
        usage: Optional[Usage] = None

    class Completion(AgentCompletionChunk):
        index: int

    class Vote(BaseModel):
        agent: str
        swarm_index: int
        flat_swarm_index: int
        prompt_id: str
        responses_ids: list[str]
        vote: list[float]
        weight: float

    class VectorTask(BaseModel):
        object: Literal["vector.completion.chunk"]
        index: int
        task_index: int
        task_path: list[int]
        id: str
        completions: list[Completion]
        votes: list[Vote]
        scores: list[float]
        weights: list[float]
        created: int
        swarm: str
        usage: Optional[Usage] = None

    class FunctionExecutionChunk(BaseModel):
        id: str
        tasks: list[Annotated[Union["FunctionTask", VectorTask], Field(discriminator="object")]]
        created: int
        object: str
        output: Optional[Any] = None
        usage: Optional[Usage] = None
        tasks_errors: Optional[bool] = None

    class FunctionTask(FunctionExecutionChunk):
        object: Literal["scalar.function.execution.chunk", "vector.function.execution.chunk"]
        index: int
        task_index: int
        task_path: list[int]

    FunctionExecutionChunk.model_rebuild()
    return AgentCompletionChunk, FunctionExecutionChunk


def load(name, relative):
    import importlib.util

    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, relative))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def models():
    """The two models: the full ones where their files are present."""
    full = [os.path.join(HERE, "typed_records.py"),
            os.path.join(HERE, "..", "executions", "typed_records.py")]
    if not all(os.path.exists(path) for path in full):
        return minimal_models()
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
