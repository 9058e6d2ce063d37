import gc
import inspect
import os
import subprocess
import sys
import textwrap
import tracemalloc

import pytest

import quorum_core

FAMILIES = [
    ("agent_completion", "AgentCompletionChunk", "AgentCompletion"),
    ("vector_completion", "VectorCompletionChunk", "VectorCompletion"),
    ("function_execution", "FunctionExecutionChunk", "FunctionExecution"),
    ("function_invention", "FunctionInventionChunk", "FunctionInvention"),
    ("function_invention_recursive", "FunctionInventionRecursiveChunk", "FunctionInventionRecursive"),
    ("function_profile_computation", "FunctionProfileComputationChunk", "FunctionProfileComputation"),
    ("laboratory_execution", "LaboratoryExecutionChunk", "LaboratoryExecution"),
]

NAMES = [
    "validate_agent", "validate_swarm", "prompt_id", "vector_response_id",
    "validate_function_input", "compile_function_tasks", "compile_function_output_length",
    "compile_function_input_split", "compile_function_input_merge", "check_vector_fields",
    "check_scalar_fields", "alpha_check_leaf_scalar_function",
    "alpha_check_branch_scalar_function", "alpha_check_leaf_vector_function",
    "alpha_check_branch_vector_function",
] + [f + "_chunk_merged" for f, _, _ in FAMILIES] \
  + [f + "_chunk_normalized" for f, _, _ in FAMILIES] \
  + [f + "_chunk_to_unary" for f, _, _ in FAMILIES] \
  + ["normalize_" + f + "_for_tests" for f, _, _ in FAMILIES] \
  + ["generate_" + f + "_chunk" for f, _, _ in FAMILIES]


def test_registration_order_and_module_doc():
    assert quorum_core.__all__ == NAMES
    assert quorum_core.__doc__ == ""
    for name in NAMES:
        fn = getattr(quorum_core, name)
        assert fn.__module__ == "quorum_core"
        assert fn.__self__ is quorum_core
        assert fn.__name__ == name


@pytest.mark.parametrize("name,signature", [
    ("validate_swarm", "(swarm, remote_agents=None)"),
    ("prompt_id", "(prompt)"),
    ("compile_function_tasks", "(function, input)"),
    ("alpha_check_branch_vector_function", "(function, children)"),
    ("agent_completion_chunk_merged", "(a, b)"),
    ("normalize_laboratory_execution_for_tests", "(a)"),
    ("generate_function_invention_chunk", "(seed=None)"),
])
def test_signatures(name, signature):
    assert str(inspect.signature(getattr(quorum_core, name))) == signature


def test_docstrings():
    assert quorum_core.prompt_id.__doc__ == (
        "Computes a content-addressed ID for chat messages.\n\n"
        "Returns a base62-encoded hash string uniquely identifying the prompt content.")
    assert quorum_core.agent_completion_chunk_to_unary.__doc__ == (
        "Converts an accumulated AgentCompletionChunk to an AgentCompletion (unary).")
    assert quorum_core.normalize_vector_completion_for_tests.__doc__ == (
        "Normalizes a VectorCompletion for test snapshot stability.")
    assert quorum_core.agent_completion_chunk_normalized.__doc__.startswith(
        "Normalizes an AgentCompletionChunk by round-tripping through ")
    assert quorum_core.generate_laboratory_execution_chunk.__doc__ == (
        "Generates a random LaboratoryExecutionChunk. Optional seed for reproducibility.")
    for name in NAMES:
        assert getattr(quorum_core, name).__text_signature__ is not None


@pytest.mark.parametrize("call,message", [
    (lambda: quorum_core.prompt_id(), "prompt_id() missing 1 required positional argument: 'prompt'"),
    (lambda: quorum_core.prompt_id([], prompt=[]), "prompt_id() got multiple values for argument 'prompt'"),
    (lambda: quorum_core.prompt_id([], []), "prompt_id() takes 1 positional argument but 2 were given"),
    (lambda: quorum_core.prompt_id(x=1), "prompt_id() got an unexpected keyword argument 'x'"),
    (lambda: quorum_core.compile_function_tasks(),
     "compile_function_tasks() missing 2 required positional arguments: 'function' and 'input'"),
    (lambda: quorum_core.compile_function_tasks(function={}),
     "compile_function_tasks() missing 1 required positional argument: 'input'"),
    (lambda: quorum_core.validate_swarm(1, 2, 3),
     "validate_swarm() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: quorum_core.generate_agent_completion_chunk(1, 2),
     "generate_agent_completion_chunk() takes from 0 to 1 positional arguments but 2 were given"),
    (lambda: quorum_core.agent_completion_chunk_merged({}),
     "agent_completion_chunk_merged() missing 1 required positional argument: 'b'"),
    (lambda: quorum_core.alpha_check_branch_scalar_function({}),
     "alpha_check_branch_scalar_function() missing 1 required positional argument: 'children'"),
    # Keyword names that are not plain UTF-8 text are still named whole.
    (lambda: quorum_core.prompt_id(**{"a\0b": 1}), "prompt_id() got an unexpected keyword argument 'a\0b'"),
    (lambda: quorum_core.prompt_id(**{"\udc80": 1}),
     "prompt_id() got an unexpected keyword argument '\udc80'"),
])
def test_binding_type_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


class _CustomTypeError(TypeError):
    pass


class _BadIndex:
    def __index__(self):
        raise _CustomTypeError("no index")


def test_seed_type_error_keeps_the_conversion_text_only():
    with pytest.raises(TypeError) as info:
        quorum_core.generate_agent_completion_chunk(_BadIndex())
    assert str(info.value) == "argument 'seed': no index"
    with pytest.raises(TypeError) as info:
        quorum_core.generate_agent_completion_chunk(seed=1.5)
    assert str(info.value) == "argument 'seed': 'float' object cannot be interpreted as an integer"


@pytest.mark.parametrize("seed,exc,prefix", [
    ("1", TypeError, "argument 'seed': "),
    (1.5, TypeError, "argument 'seed': "),
    (2 ** 63, OverflowError, ""),
    (-2 ** 63 - 1, OverflowError, ""),
])
def test_seed_errors(seed, exc, prefix):
    with pytest.raises(exc) as info:
        quorum_core.generate_agent_completion_chunk(seed)
    assert str(info.value).startswith(prefix)
    assert not isinstance(info.value, TypeError) or str(info.value) != prefix


def test_fault_guard_raises_base_exception_and_module_keeps_working():
    import quorum_core_testing as testing
    with pytest.raises(BaseException) as info:
        try:
            testing.raise_fault("broken invariant")
        except Exception:  # must not catch the fault
            pytest.fail("fault caught as Exception")
    assert not isinstance(info.value, Exception)
    assert str(info.value) == "broken invariant"
    assert testing.compact_json([1]) == b"[1]"


def _fresh_module(prepare):
    """Creates a new module object from the extension and runs its execution
    step after `prepare(module)`."""
    import importlib.util
    spec = importlib.util.find_spec("quorum_core")
    module = importlib.util.module_from_spec(spec)
    prepare(module)
    spec.loader.exec_module(module)
    return module


def test_all_is_built_on_each_new_module_object():
    module = _fresh_module(lambda m: None)
    assert module.__all__ == NAMES
    assert module.prompt_id.__self__ is module
    # An existing list is appended to; anything else stops registration.
    module = _fresh_module(lambda m: setattr(m, "__all__", ["before"]))
    assert module.__all__ == ["before"] + NAMES
    with pytest.raises(TypeError):
        _fresh_module(lambda m: setattr(m, "__all__", ("before",)))


@pytest.mark.parametrize("call,message", [
    (lambda: quorum_core.prompt_id(None), "invalid type: unit value, expected a sequence"),
    (lambda: quorum_core.prompt_id([{1: "x"}]), "dict keys must have type str"),
])
def test_unreadable_argument_raises_value_error(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message
    assert info.value.args == (message,)


# A thread's first C++ exception needs thread-local data that the dynamic
# linker makes on first use and, when that allocation fails, ends the process
# (exit 127). Here the allocator is exhausted on a fresh thread before its
# first call: the call must raise MemoryError and the process go on.
EXHAUSTED_THREAD = textwrap.dedent("""
    import ctypes, resource, threading
    import quorum_core_testing
    libc = ctypes.CDLL(None)
    libc.malloc.restype = ctypes.c_void_p
    libc.malloc.argtypes = [ctypes.c_size_t]
    libc.free.argtypes = [ctypes.c_void_p]
    slot = ctypes.c_void_p
    out = []
    def work():
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        with open("/proc/self/statm") as f:
            used = int(f.read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (used + (16 << 20), hard))
        head = 0  # small blocks chained through themselves
        try:
            while True:
                p = libc.malloc(32)
                if not p:
                    break
                slot.from_address(p).value = head
                head = p
        except MemoryError:
            pass
        try:
            quorum_core_testing.jmespath_search("a.b", {"a": {"b": [1]}})
            result = "ok"
        except MemoryError:
            result = "MemoryError"
        while head:
            nxt = slot.from_address(head).value or 0
            libc.free(head)
            head = nxt
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
        out.append(result)
    thread = threading.Thread(target=work)
    thread.start()
    thread.join()
    print(out[0])
    print(quorum_core_testing.jmespath_search("a.b", {"a": {"b": [1]}}))
""")


@pytest.mark.skipif(not sys.platform.startswith("linux") or "asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="needs RLIMIT_AS and /proc; the address sanitizer reserves more than the limit")
def test_memory_exhausted_on_a_new_thread_raises_memory_error():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    done = subprocess.run([sys.executable, "-c", EXHAUSTED_THREAD], env=env,
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["MemoryError", "[1]"]


def test_results_keep_the_collector_state_and_every_key():
    # Keys and texts empty, non-ASCII, longer than the cached ones, and more
    # of them than the caches hold, written twice so that the second finds
    # them cached; long texts that differ only in the middle, at the longest
    # cached length and past it; the collector is left as the caller had it.
    keys = ["", "é", "k" * 33, "k" * 32] + [f"key{i}" for i in range(3000)]
    keys += [f"{'<' * 60}{i:04d}{'>' * 60}" for i in range(600)] + ["é" * 100, "t" * 256, "t" * 257]
    message = {k: [i, k] for i, k in enumerate(keys)}
    given = {"id": "c", "created": 1, "messages": [], "object": "agent.completion.chunk",
             "upstream": "mock", "error": {"code": 500, "message": message}}
    for enabled in (True, False):
        (gc.enable if enabled else gc.disable)()
        try:
            for _ in range(2):
                written = quorum_core.agent_completion_chunk_normalized(given)["error"]["message"]
                assert written == message and list(written) == keys
            assert gc.isenabled() is enabled
        finally:
            gc.enable()
