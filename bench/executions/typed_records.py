"""Turns a realistic accumulated function execution chunk (two child
functions, each with three vector completions of two agents) into its final
record with function_execution_chunk_to_unary, and compares it in the same
run with a pydantic v2 model of the chunk's shape (model_validate +
model_dump). Prints best-of-rounds times per call and the ratio (ours over
the peer's).

    PYTHONPATH=build/dev/python_module python3 bench/executions/typed_records.py

bench/run.py prints the same case (typed_record_cases.py) with these models.
"""
import argparse
import importlib.util
import os
import sys
from typing import Annotated, Literal, Optional, Union

from pydantic import BaseModel, Field

import quorum_core

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "completions"))
import typed_records as agent_typed  # noqa: E402

# Loaded by its path: the agent completion case's module has the same name.
_spec = importlib.util.spec_from_file_location("execution_streaming_merge",
                                               os.path.join(HERE, "streaming_merge.py"))
execution_stream = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(execution_stream)

GOAL = agent_typed.GOAL


class VectorAgentCompletionChunk(agent_typed.AgentCompletionChunk):
    index: int


class Vote(BaseModel):
    agent: str
    swarm_index: int
    flat_swarm_index: int
    prompt_id: str
    responses_ids: list[str]
    vote: list[float]
    weight: float
    retry: Optional[bool] = None
    from_cache: Optional[bool] = None


class VectorCompletionTaskChunk(BaseModel):
    index: int
    task_index: int
    task_path: list[int]
    id: str
    completions: list[VectorAgentCompletionChunk]
    votes: list[Vote]
    scores: list[float]
    weights: list[float]
    created: int
    swarm: str
    object: Literal["vector.completion.chunk"]
    usage: Optional[agent_typed.Usage] = None
    error: Optional[agent_typed.ResponseError] = None


class Output(BaseModel):
    output: Union[float, list[float], list[list[float]], dict]


class ReasoningSummaryChunk(agent_typed.AgentCompletionChunk):
    pass


class RemotePath(BaseModel):
    remote: Literal["github", "filesystem", "mock"]
    owner: Optional[str] = None
    repository: Optional[str] = None
    commit: Optional[str] = None
    name: Optional[str] = None


class FunctionExecutionChunk(BaseModel):
    id: str
    tasks: list["TaskChunk"]
    tasks_errors: Optional[bool] = None
    reasoning: Optional[ReasoningSummaryChunk] = None
    output: Optional[Output] = None
    error: Optional[agent_typed.ResponseError] = None
    retry_token: Optional[str] = None
    created: int
    function: Optional[RemotePath] = None
    profile: Optional[RemotePath] = None
    object: Literal["scalar.function.execution.chunk", "vector.function.execution.chunk"]
    usage: Optional[agent_typed.Usage] = None


class FunctionExecutionTaskChunk(FunctionExecutionChunk):
    index: int
    task_index: int
    task_path: list[int]
    swiss_pool_index: Optional[int] = None
    swiss_round: Optional[int] = None
    split_index: Optional[int] = None


TaskChunk = Annotated[Union[FunctionExecutionTaskChunk, VectorCompletionTaskChunk],
                      Field(discriminator="object")]
FunctionExecutionChunk.model_rebuild()
FunctionExecutionTaskChunk.model_rebuild()


def sample(chunks):
    """The stream's chunks accumulated: nested task chunks, streamed text,
    votes, scores, the children's outputs and usage."""
    return execution_stream.merge_all(execution_stream.stream(chunks))


def rows(rounds=5, chunks=1000, number=20):
    """One row per case: (case, ours seconds, peer seconds, goal)."""
    value = sample(chunks)
    ours = agent_typed.per_call(quorum_core.function_execution_chunk_to_unary, value, rounds,
                                number)
    theirs = agent_typed.per_call(lambda v: agent_typed.peer(FunctionExecutionChunk, v), value,
                                  rounds, number)
    return [(f"function_execution_chunk_to_unary ({chunks} chunks)", ours, theirs, GOAL)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chunks", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    agent_typed.print_rows(rows(args.rounds, args.chunks))


if __name__ == "__main__":
    main()
