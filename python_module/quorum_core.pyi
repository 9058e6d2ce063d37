# Type stubs of the quorum_core extension module (installed as the package's
# __init__.pyi, with py.typed). The docstrings are the module's own;
# tests/python/test_stubs.py keeps them and the records' keys in step with the
# module.
#
# Arguments are read from the Python forms of the records' JSON: a record
# from a dict, another mapping or a dataclass instance (keys str), a list
# from a list, tuple, other sequence or set, an integer from an int or an
# object with __index__. Results are new dicts, lists, str, int, float, bool
# and None.
from collections.abc import Mapping, Sequence, Set
from typing import Any, Literal, SupportsIndex, TypeVar

from _typeshed import DataclassInstance
from typing_extensions import NotRequired, TypeAlias, TypedDict

_T = TypeVar("_T")

_Record: TypeAlias = Mapping[str, Any] | DataclassInstance
_Items: TypeAlias = Sequence[_T] | Set[_T]
# Content: a text, or a list of content parts.
_RichContent: TypeAlias = str | _Items[_Record]

# A function's input value as read: an object, an array, a text (bytes that
# are UTF-8 too), an integer, a float or a bool; never None.
InputValueArg: TypeAlias = (
    Mapping[str, InputValueArg] | DataclassInstance | _Items[InputValueArg] | str | bytes | int | float | bool
)
# A function's input value as written.
InputValue: TypeAlias = dict[str, InputValue] | list[InputValue] | str | int | float | bool

__all__ = [
    "validate_agent",
    "validate_swarm",
    "prompt_id",
    "vector_response_id",
    "validate_function_input",
    "compile_function_tasks",
    "compile_function_output_length",
    "compile_function_input_split",
    "compile_function_input_merge",
    "check_vector_fields",
    "check_scalar_fields",
    "alpha_check_leaf_scalar_function",
    "alpha_check_branch_scalar_function",
    "alpha_check_leaf_vector_function",
    "alpha_check_branch_vector_function",
    "agent_completion_chunk_merged",
    "vector_completion_chunk_merged",
    "function_execution_chunk_merged",
    "function_invention_chunk_merged",
    "function_invention_recursive_chunk_merged",
    "function_profile_computation_chunk_merged",
    "laboratory_execution_chunk_merged",
    "agent_completion_chunk_normalized",
    "vector_completion_chunk_normalized",
    "function_execution_chunk_normalized",
    "function_invention_chunk_normalized",
    "function_invention_recursive_chunk_normalized",
    "function_profile_computation_chunk_normalized",
    "laboratory_execution_chunk_normalized",
    "agent_completion_chunk_to_unary",
    "vector_completion_chunk_to_unary",
    "function_execution_chunk_to_unary",
    "function_invention_chunk_to_unary",
    "function_invention_recursive_chunk_to_unary",
    "function_profile_computation_chunk_to_unary",
    "laboratory_execution_chunk_to_unary",
    "normalize_agent_completion_for_tests",
    "normalize_vector_completion_for_tests",
    "normalize_function_execution_for_tests",
    "normalize_function_invention_for_tests",
    "normalize_function_invention_recursive_for_tests",
    "normalize_function_profile_computation_for_tests",
    "normalize_laboratory_execution_for_tests",
    "generate_agent_completion_chunk",
    "generate_vector_completion_chunk",
    "generate_function_execution_chunk",
    "generate_function_invention_chunk",
    "generate_function_invention_recursive_chunk",
    "generate_function_profile_computation_chunk",
    "generate_laboratory_execution_chunk",
]

# The validated agent of validate_agent: its id, then the canonical keys of
# its upstream kind (the description first when one was given). Keys that are
# absent or hold their default are left out; each upstream kind has its own.
class Agent(TypedDict):
    description: NotRequired[str]
    id: str
    upstream: Literal["openrouter", "claude_agent_sdk", "codex_sdk", "mock"]
    model: NotRequired[str]
    output_mode: Literal["instruction", "json_schema", "tool_call"]
    # openrouter
    synthetic_reasoning: NotRequired[bool]
    top_logprobs: NotRequired[int]
    prefix_messages: NotRequired[list[dict[str, Any]]]
    post_system_prefix_messages: NotRequired[list[dict[str, Any]]]
    suffix_messages: NotRequired[list[dict[str, Any]]]
    mcp_servers: NotRequired[list[dict[str, Any]]]
    frequency_penalty: NotRequired[float]
    logit_bias: NotRequired[dict[str, int]]
    max_completion_tokens: NotRequired[int]
    presence_penalty: NotRequired[float]
    stop: NotRequired[str | list[str]]
    temperature: NotRequired[float]
    top_p: NotRequired[float]
    max_tokens: NotRequired[int]
    min_p: NotRequired[float]
    provider: NotRequired[dict[str, Any]]
    reasoning: NotRequired[dict[str, Any]]
    repetition_penalty: NotRequired[float]
    top_a: NotRequired[float]
    top_k: NotRequired[int]
    verbosity: NotRequired[Literal["low", "medium", "high", "max"]]
    # claude_agent_sdk and codex_sdk
    thinking: NotRequired[bool]
    effort: NotRequired[Literal["minimal", "low", "medium", "high", "max"]]
    system_prompt: NotRequired[str]
    prefix_content: NotRequired[str | list[dict[str, Any]]]
    suffix_content: NotRequired[str | list[dict[str, Any]]]
    web_search_enabled: NotRequired[bool]
    # mock
    error: NotRequired[bool]
    mode: NotRequired[Literal["default", "invention", "laboratory_builder", "laboratory_evaluation"]]
    error_probability: NotRequired[int]

# A member of a validated swarm: its count, then the agent (a stored one with
# its description) and its fallbacks.
class SwarmAgent(Agent):
    count: int
    fallbacks: NotRequired[list[Agent]]

class SwarmWeight(TypedDict):
    weight: float
    invert: NotRequired[bool]

# The validated swarm of validate_swarm: members merged by identifier and
# sorted, one weight each.
class Swarm(TypedDict):
    description: NotRequired[str]
    id: str
    agents: list[SwarmAgent]
    weights: list[SwarmWeight]


# The records of the seven response families: the streamed chunk and the
# final record. Keys marked NotRequired are left out when absent.
class AgentCompletionChunk(TypedDict):
    id: str
    created: int
    messages: list[Any]
    object: Literal["agent.completion.chunk"]
    upstream: str
    error: NotRequired[dict[str, Any]]
    usage: NotRequired[dict[str, Any]]
    continuation: NotRequired[str]

class AgentCompletion(TypedDict):
    id: str
    created: int
    messages: list[Any]
    object: Literal["agent.completion"]
    usage: dict[str, Any]
    upstream: str
    error: dict[str, Any] | None
    continuation: str | None


class VectorCompletionChunk(TypedDict):
    id: str
    completions: list[Any]
    votes: list[Any]
    scores: list[Any]
    weights: list[Any]
    created: int
    swarm: str
    object: Literal["vector.completion.chunk"]
    usage: NotRequired[dict[str, Any]]

class VectorCompletion(TypedDict):
    id: str
    completions: list[Any]
    votes: list[Any]
    scores: list[Any]
    weights: list[Any]
    created: int
    swarm: str
    object: Literal["vector.completion"]
    usage: dict[str, Any]


class FunctionExecutionChunk(TypedDict):
    id: str
    tasks: list[Any]
    retry_token: NotRequired[str]
    created: int
    function: dict[str, Any] | None
    profile: dict[str, Any] | None
    object: Literal["scalar.function.execution.chunk", "vector.function.execution.chunk"]
    usage: NotRequired[dict[str, Any]]
    tasks_errors: NotRequired[bool]
    reasoning: NotRequired[dict[str, Any]]
    output: NotRequired[dict[str, Any]]
    error: NotRequired[dict[str, Any]]

class FunctionExecution(TypedDict):
    id: str
    tasks: list[Any]
    tasks_errors: bool
    reasoning: dict[str, Any] | None
    output: dict[str, Any]
    error: dict[str, Any] | None
    retry_token: str | None
    created: int
    function: dict[str, Any] | None
    profile: dict[str, Any] | None
    object: Literal["scalar.function.execution", "vector.function.execution"]
    usage: dict[str, Any]


class FunctionInventionChunk(TypedDict):
    id: str
    completions: list[Any]
    state: NotRequired[dict[str, Any]]
    path: NotRequired[dict[str, Any]]
    created: int
    object: Literal["alpha.scalar.function.invention.chunk", "alpha.vector.function.invention.chunk"]
    error: NotRequired[dict[str, Any]]
    function: NotRequired[dict[str, Any]]
    usage: NotRequired[dict[str, Any]]

class FunctionInvention(TypedDict):
    id: str
    completions: list[Any]
    state: dict[str, Any]
    path: dict[str, Any] | None
    function: dict[str, Any] | None
    created: int
    object: Literal["alpha.scalar.function.invention", "alpha.vector.function.invention"]
    usage: dict[str, Any]
    error: dict[str, Any] | None


class FunctionInventionRecursiveChunk(TypedDict):
    id: str
    inventions: list[Any]
    created: int
    object: Literal["alpha.scalar.function.invention.recursive.chunk", "alpha.vector.function.invention.recursive.chunk"]
    usage: NotRequired[dict[str, Any]]
    inventions_errors: NotRequired[bool]

class FunctionInventionRecursive(TypedDict):
    id: str
    inventions: list[Any]
    inventions_errors: bool
    created: int
    object: Literal["alpha.scalar.function.invention.recursive", "alpha.vector.function.invention.recursive"]
    usage: dict[str, Any]


class FunctionProfileComputationChunk(TypedDict):
    id: str
    executions: list[Any]
    executions_errors: NotRequired[bool]
    profile: NotRequired[dict[str, Any]]
    fitting_stats: NotRequired[dict[str, Any]]
    created: int
    function: dict[str, Any] | None
    object: Literal["function.profile.computation.chunk"]
    retry_token: NotRequired[str]
    usage: NotRequired[dict[str, Any]]

class FunctionProfileComputation(TypedDict):
    id: str
    executions: list[Any]
    executions_errors: bool
    profile: dict[str, Any]
    fitting_stats: dict[str, Any]
    retry_token: str | None
    created: int
    function: dict[str, Any] | None
    object: Literal["function.profile.computation"]
    usage: dict[str, Any]


class LaboratoryExecutionChunk(TypedDict):
    id: str
    builders: list[Any]
    evaluations: list[Any]
    error: NotRequired[dict[str, Any]]
    created: int
    object: Literal["laboratory.execution.chunk"]
    usage: NotRequired[dict[str, Any]]

class LaboratoryExecution(TypedDict):
    id: str
    builders: list[Any]
    evaluations: list[Any]
    error: dict[str, Any] | None
    created: int
    object: Literal["laboratory.execution"]
    usage: dict[str, Any]


def validate_agent(agent: _Record) -> Agent:
    """Validates an Agent configuration and computes its content-addressed ID.

    Returns the validated Agent as a Python dict with its computed `id` field."""

def validate_swarm(swarm: _Record, remote_agents: Mapping[str, _Record] | None = None) -> Swarm:
    """Validates an Swarm configuration and computes its content-addressed ID.

    Returns the validated Swarm as a Python dict with its computed `id` field."""

def prompt_id(prompt: _Items[_Record]) -> str:
    """Computes a content-addressed ID for chat messages.

    Returns a base62-encoded hash string uniquely identifying the prompt content."""

def vector_response_id(response: _RichContent) -> str:
    """Computes a content-addressed ID for a vector completion response option.

    Returns a base62-encoded hash string uniquely identifying the response content."""

def validate_function_input(function: _Record, input: InputValueArg) -> bool | None:
    """Validates function input against its schema.

    Returns True if valid, False if invalid, None for inline functions."""

def compile_function_tasks(function: _Record, input: InputValueArg) -> list[dict[str, Any] | list[dict[str, Any]] | None]:
    """Compiles a Function's task expressions for a given input.

    Returns a list with one entry per task expression: None for a skipped task, a task dict, or a list of task dicts for a mapped task."""

def compile_function_output_length(function: _Record, input: InputValueArg) -> int | None:
    """Computes the expected output length for a vector Function.

    Returns the expected output length, or None for scalar/inline functions."""

def compile_function_input_split(function: _Record, input: InputValueArg) -> list[InputValue] | None:
    """Compiles the `input_split` expression to split input into sub-inputs.

    Returns a list of split inputs, or None for scalar functions."""

def compile_function_input_merge(function: _Record, input: _Items[InputValueArg]) -> InputValue | None:
    """Compiles the `input_merge` expression to merge sub-inputs back into one.

    Returns the merged input, or None for scalar functions."""

def check_vector_fields(fields: _Record) -> None:
    """Validates vector function fields (output_length, input_split, input_merge)."""

def check_scalar_fields(fields: _Record) -> None:
    """Validates scalar function fields (input_schema only)."""

def alpha_check_leaf_scalar_function(function: _Record) -> None:
    """Alpha check for a leaf scalar function (depth 0, scalar output)."""

def alpha_check_branch_scalar_function(function: _Record, children: Mapping[str, _Record] | None) -> None:
    """Alpha check for a branch scalar function (depth > 0, scalar output)."""

def alpha_check_leaf_vector_function(function: _Record) -> None:
    """Alpha check for a leaf vector function (depth 0, vector output)."""

def alpha_check_branch_vector_function(function: _Record, children: Mapping[str, _Record] | None) -> None:
    """Alpha check for a branch vector function (depth > 0, vector output)."""

def agent_completion_chunk_merged(a: _Record, b: _Record) -> AgentCompletionChunk:
    """Merges two AgentCompletionChunks via push and returns the merged result."""

def vector_completion_chunk_merged(a: _Record, b: _Record) -> VectorCompletionChunk:
    """Merges two VectorCompletionChunks via push and returns the merged result."""

def function_execution_chunk_merged(a: _Record, b: _Record) -> FunctionExecutionChunk:
    """Merges two FunctionExecutionChunks via push and returns the merged result."""

def function_invention_chunk_merged(a: _Record, b: _Record) -> FunctionInventionChunk:
    """Merges two FunctionInventionChunks via push and returns the merged result."""

def function_invention_recursive_chunk_merged(a: _Record, b: _Record) -> FunctionInventionRecursiveChunk:
    """Merges two FunctionInventionRecursiveChunks via push and returns the merged result."""

def function_profile_computation_chunk_merged(a: _Record, b: _Record) -> FunctionProfileComputationChunk:
    """Merges two FunctionProfileComputationChunks via push and returns the merged result."""

def laboratory_execution_chunk_merged(a: _Record, b: _Record) -> LaboratoryExecutionChunk:
    """Merges two LaboratoryExecutionChunks via push and returns the merged result."""

def agent_completion_chunk_normalized(a: _Record) -> AgentCompletionChunk:
    """Normalizes an AgentCompletionChunk by round-tripping through records."""

def vector_completion_chunk_normalized(a: _Record) -> VectorCompletionChunk:
    """Normalizes a VectorCompletionChunk by round-tripping through records."""

def function_execution_chunk_normalized(a: _Record) -> FunctionExecutionChunk:
    """Normalizes a FunctionExecutionChunk by round-tripping through records."""

def function_invention_chunk_normalized(a: _Record) -> FunctionInventionChunk:
    """Normalizes a FunctionInventionChunk by round-tripping through records."""

def function_invention_recursive_chunk_normalized(a: _Record) -> FunctionInventionRecursiveChunk:
    """Normalizes a FunctionInventionRecursiveChunk by round-tripping through records."""

def function_profile_computation_chunk_normalized(a: _Record) -> FunctionProfileComputationChunk:
    """Normalizes a FunctionProfileComputationChunk by round-tripping through records."""

def laboratory_execution_chunk_normalized(a: _Record) -> LaboratoryExecutionChunk:
    """Normalizes a LaboratoryExecutionChunk by round-tripping through records."""

def agent_completion_chunk_to_unary(a: _Record) -> AgentCompletion:
    """Converts an accumulated AgentCompletionChunk to an AgentCompletion (unary)."""

def vector_completion_chunk_to_unary(a: _Record) -> VectorCompletion:
    """Converts an accumulated VectorCompletionChunk to a VectorCompletion (unary)."""

def function_execution_chunk_to_unary(a: _Record) -> FunctionExecution:
    """Converts an accumulated FunctionExecutionChunk to a FunctionExecution (unary)."""

def function_invention_chunk_to_unary(a: _Record) -> FunctionInvention:
    """Converts an accumulated FunctionInventionChunk to a FunctionInvention (unary)."""

def function_invention_recursive_chunk_to_unary(a: _Record) -> FunctionInventionRecursive:
    """Converts an accumulated FunctionInventionRecursiveChunk to a FunctionInventionRecursive (unary)."""

def function_profile_computation_chunk_to_unary(a: _Record) -> FunctionProfileComputation:
    """Converts an accumulated FunctionProfileComputationChunk to a FunctionProfileComputation (unary)."""

def laboratory_execution_chunk_to_unary(a: _Record) -> LaboratoryExecution:
    """Converts an accumulated LaboratoryExecutionChunk to a LaboratoryExecution (unary)."""

def normalize_agent_completion_for_tests(a: _Record) -> AgentCompletion:
    """Normalizes an AgentCompletion for test snapshot stability."""

def normalize_vector_completion_for_tests(a: _Record) -> VectorCompletion:
    """Normalizes a VectorCompletion for test snapshot stability."""

def normalize_function_execution_for_tests(a: _Record) -> FunctionExecution:
    """Normalizes a FunctionExecution for test snapshot stability."""

def normalize_function_invention_for_tests(a: _Record) -> FunctionInvention:
    """Normalizes a FunctionInvention for test snapshot stability."""

def normalize_function_invention_recursive_for_tests(a: _Record) -> FunctionInventionRecursive:
    """Normalizes a FunctionInventionRecursive for test snapshot stability."""

def normalize_function_profile_computation_for_tests(a: _Record) -> FunctionProfileComputation:
    """Normalizes a FunctionProfileComputation for test snapshot stability."""

def normalize_laboratory_execution_for_tests(a: _Record) -> LaboratoryExecution:
    """Normalizes a LaboratoryExecution for test snapshot stability."""

def generate_agent_completion_chunk(seed: SupportsIndex | None = None) -> AgentCompletionChunk:
    """Generates a random AgentCompletionChunk. Optional seed for reproducibility."""

def generate_vector_completion_chunk(seed: SupportsIndex | None = None) -> VectorCompletionChunk:
    """Generates a random VectorCompletionChunk. Optional seed for reproducibility."""

def generate_function_execution_chunk(seed: SupportsIndex | None = None) -> FunctionExecutionChunk:
    """Generates a random FunctionExecutionChunk. Optional seed for reproducibility."""

def generate_function_invention_chunk(seed: SupportsIndex | None = None) -> FunctionInventionChunk:
    """Generates a random FunctionInventionChunk. Optional seed for reproducibility."""

def generate_function_invention_recursive_chunk(seed: SupportsIndex | None = None) -> FunctionInventionRecursiveChunk:
    """Generates a random FunctionInventionRecursiveChunk. Optional seed for reproducibility."""

def generate_function_profile_computation_chunk(seed: SupportsIndex | None = None) -> FunctionProfileComputationChunk:
    """Generates a random FunctionProfileComputationChunk. Optional seed for reproducibility."""

def generate_laboratory_execution_chunk(seed: SupportsIndex | None = None) -> LaboratoryExecutionChunk:
    """Generates a random LaboratoryExecutionChunk. Optional seed for reproducibility."""
