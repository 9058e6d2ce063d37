"""A typed client of quorum_core: `mypy --strict` passes on it with the
module's stubs, so every call below is typed as written, and every line
marked `type: ignore` is an error the stubs must report (--strict warns of an
ignore that is not needed)."""
from typing import Any

import quorum_core


def agent_id(model: str) -> str:
    agent = quorum_core.validate_agent({"upstream": "openrouter", "model": model})
    identifier: str = agent["id"]
    return identifier


def swarm_members(model: str) -> list[tuple[str, int]]:
    member = {"upstream": "openrouter", "model": model, "count": 2}
    swarm = quorum_core.validate_swarm({"agents": [member], "weights": [1]})
    weight: float = swarm["weights"][0]["weight"]
    del weight
    return [(agent["id"], agent["count"]) for agent in swarm["agents"]]


def prompt_and_response_ids(text: str) -> tuple[str, str]:
    prompt = [{"role": "user", "content": text}]
    return quorum_core.prompt_id(prompt), quorum_core.vector_response_id([{"type": "text", "text": text}])


def task_count(function: dict[str, Any], items: list[str]) -> int:
    entries = quorum_core.compile_function_tasks(function, {"items": items})
    count = 0
    for entry in entries:
        if entry is None:
            continue
        count += len(entry) if isinstance(entry, list) else 1
    return count


def split_and_merge(function: dict[str, Any], input: dict[str, Any]) -> int | None:
    if quorum_core.validate_function_input(function, input) is False:
        return None
    parts = quorum_core.compile_function_input_split(function, input)
    if parts is not None:
        quorum_core.compile_function_input_merge(function, parts)
    return quorum_core.compile_function_output_length(function, input)


def stream(seed: int) -> str:
    first = quorum_core.generate_agent_completion_chunk(seed)
    merged = quorum_core.agent_completion_chunk_merged(first, quorum_core.generate_agent_completion_chunk())
    final = quorum_core.agent_completion_chunk_to_unary(merged)
    created: int = final["created"]
    return quorum_core.normalize_agent_completion_for_tests(final)["id"] + str(created)


def checks(fields: dict[str, Any], children: dict[str, dict[str, Any]]) -> None:
    quorum_core.check_scalar_fields(fields)
    quorum_core.alpha_check_branch_scalar_function(fields, children)
    quorum_core.alpha_check_branch_vector_function(fields, None)


def errors_the_stubs_report() -> None:
    quorum_core.prompt_id("not a list of messages")  # type: ignore[arg-type]
    quorum_core.generate_vector_completion_chunk(seed="1")  # type: ignore[arg-type]
    quorum_core.validate_swarm({}, remote_agents=[])  # type: ignore[arg-type]
    quorum_core.alpha_check_branch_scalar_function({})  # type: ignore[call-arg]
    length: str = quorum_core.compile_function_output_length({}, {})  # type: ignore[assignment]
    del length
    quorum_core.validate_agent({})["no_such_key"]  # type: ignore[typeddict-item]
