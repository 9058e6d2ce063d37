"""Reads and writes back a realistic accumulated agent completion chunk with
agent_completion_chunk_normalized, and compares it in the same run with a
pydantic v2 model of the same shape (model_validate + model_dump). Prints
best-of-rounds times per call and the ratio (ours over the peer's).

    PYTHONPATH=build/dev/python_module python3 bench/completions/typed_records.py

bench/run.py prints the same case (typed_record_cases.py) with these models.
"""
import argparse
import os
import sys
from typing import Annotated, Literal, Optional, Union

from pydantic import BaseModel, Field

import quorum_core

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import streaming_merge  # noqa: E402

# At least 3x faster than the peer: ours / peer at most 1/3.
GOAL = 1 / 3


class CompletionTokensDetails(BaseModel):
    accepted_prediction_tokens: Optional[int] = None
    audio_tokens: Optional[int] = None
    reasoning_tokens: Optional[int] = None
    rejected_prediction_tokens: Optional[int] = None


class PromptTokensDetails(BaseModel):
    audio_tokens: Optional[int] = None
    cached_tokens: Optional[int] = None
    cache_write_tokens: Optional[int] = None
    video_tokens: Optional[int] = None


class CostDetails(BaseModel):
    upstream_inference_cost: Optional[float] = None
    upstream_upstream_inference_cost: Optional[float] = None


class Usage(BaseModel):
    completion_tokens: int
    prompt_tokens: int
    total_tokens: int
    completion_tokens_details: Optional[CompletionTokensDetails] = None
    prompt_tokens_details: Optional[PromptTokensDetails] = None
    cost: Optional[float] = None
    cost_details: Optional[CostDetails] = None
    total_cost: Optional[float] = None


class UpstreamUsage(Usage):
    cost_multiplier: Optional[float] = None
    is_byok: bool = False


class FunctionDelta(BaseModel):
    name: Optional[str] = None
    arguments: Optional[str] = None


class ToolCallDelta(BaseModel):
    index: int
    type: Optional[Literal["function"]] = None
    id: Optional[str] = None
    function: Optional[FunctionDelta] = None


class TopLogprob(BaseModel):
    token: str
    bytes: Optional[list[int]]
    logprob: Optional[float]


class Logprob(TopLogprob):
    top_logprobs: list[TopLogprob]


class Logprobs(BaseModel):
    content: Optional[list[Logprob]] = None
    refusal: Optional[list[Logprob]] = None


class TextPart(BaseModel):
    type: Literal["text"]
    text: str


class ImageUrl(BaseModel):
    url: str
    detail: Optional[Literal["auto", "low", "high"]] = None


class ImageUrlPart(BaseModel):
    type: Literal["image_url"]
    image_url: ImageUrl


Part = Annotated[Union[TextPart, ImageUrlPart], Field(discriminator="type")]
RichContent = Union[str, list[Part]]


class AssistantResponseChunk(BaseModel):
    role: Literal["assistant"]
    index: int
    created: int
    agent: str
    model: str
    upstream_id: str
    reasoning: Optional[str] = None
    tool_calls: Optional[list[ToolCallDelta]] = None
    content: Optional[RichContent] = None
    refusal: Optional[str] = None
    finish_reason: Optional[Literal["stop", "length", "tool_calls", "content_filter",
                                    "error"]] = None
    logprobs: Optional[Logprobs] = None
    service_tier: Optional[str] = None
    system_fingerprint: Optional[str] = None
    provider: Optional[str] = None
    usage: Optional[UpstreamUsage] = None


class ToolResponse(BaseModel):
    role: Literal["tool"]
    index: int
    content: RichContent
    tool_call_id: str


class ResponseError(BaseModel):
    code: int
    message: object


MessageChunk = Annotated[Union[AssistantResponseChunk, ToolResponse],
                         Field(discriminator="role")]


class AgentCompletionChunk(BaseModel):
    id: str
    created: int
    messages: list[MessageChunk]
    object: Literal["agent.completion.chunk"]
    usage: Optional[Usage] = None
    upstream: Literal["unknown", "openrouter", "claude_agent_sdk", "codex_sdk", "mock"]
    error: Optional[ResponseError] = None
    continuation: Optional[str] = None


def peer(model, value):
    return model.model_validate(value).model_dump(exclude_none=True)


def without_nulls(value):
    if isinstance(value, dict):
        return {k: without_nulls(v) for k, v in value.items() if v is not None}
    if isinstance(value, list):
        return [without_nulls(v) for v in value]
    return value


def per_call(fn, arg, rounds, number):
    return streaming_merge.best(lambda a: [fn(a) for _ in range(number)], arg, rounds) / number


def sample(chunks):
    """The stream's chunks accumulated: text, reasoning, a tool call, a tool
    message, log-probabilities and usage."""
    return streaming_merge.run_ours(streaming_merge.stream(chunks))


def rows(rounds=5, chunks=200, number=20):
    """One row per case: (case, ours seconds, peer seconds, goal)."""
    value = sample(chunks)
    ours = per_call(quorum_core.agent_completion_chunk_normalized, value, rounds, number)
    theirs = per_call(lambda v: peer(AgentCompletionChunk, v), value, rounds, number)
    return [(f"agent_completion_chunk_normalized ({chunks} chunks)", ours, theirs, GOAL)]


def print_rows(table):
    print(f"{'case':48} {'ours':>10} {'peer':>10} {'ratio':>7} {'goal':>6} met")
    for case, ours, theirs, goal in table:
        ratio = ours / theirs
        print(f"{case:48} {ours * 1e6:8.1f}us {theirs * 1e6:8.1f}us {ratio:7.2f} {goal:6.2f} "
              f"{'yes' if ratio <= goal else 'no'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chunks", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    value = sample(args.chunks)
    # The peer writes back what we write, but for the nulls we keep.
    assert peer(AgentCompletionChunk, value) == without_nulls(
        quorum_core.agent_completion_chunk_normalized(value))
    print_rows(rows(args.rounds, args.chunks))


if __name__ == "__main__":
    main()
