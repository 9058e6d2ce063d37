"""Time per call of the four alpha checks and of compile_function_tasks on the
cases of check_case.py, from 10 to 1,000 tasks: the branch vector function's
six ordinary tasks repeated, and the other functions' own repeated tasks.

compile_function_tasks compiles the branch vector case's tasks written as a
remote vector function's, against a five-item input.

Usage: PYTHONPATH=<build>/python_module python3 bench/functions/bench_check.py
"""
import os
import sys
import time

import quorum_core

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_case  # noqa: E402
from harness import REPORT, Case, under  # noqa: E402

SIZES = (10, 60, 200, 1000)
QUICK_SIZES = (10, 60)
INPUT = {"items": ["alpha", "beta", "gamma", "delta", "epsilon"]}


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


# The branch vector case's six tasks as the tasks of a remote vector function
# calling stored functions: the scalar ones mapped over the items, every
# output normalised.
NORMALISED = {"$special": "task_output_l1_normalized"}
MAP_ITEMS = jp("length(input.items)")
COMPILED_TASKS = [
    {"type": "vector.function", "remote": "mock", "name": "ranker",
     "input": jp("{items: input.items}"), "output": NORMALISED},
    {"type": "scalar.function", "remote": "mock", "name": "judge", "map": MAP_ITEMS,
     "input": star("{'q': input['items'][map]}"), "output": NORMALISED},
    {"type": "vector.function", "remote": "mock", "name": "upper",
     "input": star("{'items': [x.upper() for x in input['items']]}"), "output": NORMALISED},
    {"type": "scalar.function", "remote": "mock", "name": "item", "map": MAP_ITEMS,
     "input": star("{'q': 'item: ' + input['items'][map]}"), "output": NORMALISED},
    {"type": "vector.function", "remote": "mock", "name": "ranker",
     "input": jp("{items: reverse(input.items)}"), "output": NORMALISED},
    {"type": "scalar.function", "remote": "mock", "name": "judge", "map": MAP_ITEMS,
     "input": star("{'q': '%d: %s' % (map, input['items'][map])}"), "output": NORMALISED},
]


def compiled_function(task_count):
    return {"type": "vector.function", "description": "Ranks items.",
            "input_schema": {"type": "object", "properties": {}},
            "tasks": check_case.repeated(COMPILED_TASKS, task_count),
            "output_length": {"$special": "input_items_output_length"},
            "input_split": {"$special": "input_items_optional_context_split"},
            "input_merge": {"$special": "input_items_optional_context_merge"}}


def calls(task_count):
    bv, lv = check_case.branch_vector(task_count), check_case.leaf_vector(task_count)
    bs, ls = check_case.branch_scalar(task_count), check_case.leaf_scalar(task_count)
    compiled = compiled_function(task_count)
    return [
        ("alpha_check_branch_vector_function",
         lambda: quorum_core.alpha_check_branch_vector_function(bv, None)),
        ("alpha_check_leaf_vector_function",
         lambda: quorum_core.alpha_check_leaf_vector_function(lv)),
        ("alpha_check_branch_scalar_function",
         lambda: quorum_core.alpha_check_branch_scalar_function(bs, None)),
        ("alpha_check_leaf_scalar_function",
         lambda: quorum_core.alpha_check_leaf_scalar_function(ls)),
        ("compile_function_tasks", lambda: quorum_core.compile_function_tasks(compiled, INPUT)),
    ]


def outcome(fn):
    """None when the call passes, else the first words of its error."""
    try:
        fn()
        return None
    except ValueError as e:
        return str(e)[:90]


def bench_cases(opts):
    for n in (QUICK_SIZES if opts.quick else SIZES):
        for name, fn in calls(n):
            failure = outcome(fn)
            goal = under(30e-3) if (name, n) == ("alpha_check_branch_vector_function", 10) else REPORT
            case = Case("%s: %d tasks" % (name, n), fn if failure is None else (lambda: None),
                        None, goal, missing="measured alone")
            if failure:
                case.notes.append("fails: " + failure)
            yield case


def main():
    for n in SIZES:
        for name, fn in calls(n):
            start = time.perf_counter()
            failure = outcome(fn)
            ms = (time.perf_counter() - start) * 1e3
            print(f"{name:36s} {n:5d} tasks {ms:9.1f} ms  {failure or 'passes'}")


if __name__ == "__main__":
    main()
