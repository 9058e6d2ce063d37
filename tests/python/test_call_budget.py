"""One work budget per call, across all of the call's evaluations."""
import os
import re
import sys

import pytest

import quorum_core
import quorum_core_testing as testing

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench",
                                "functions"))
import check_case  # noqa: E402

BUDGET = "work limit exceeded: the call's evaluations took more than 500000000 units of work"
ITEMS = {"type": "object", "properties": {"items": {"type": "array", "items": {"type": "string"},
                                                    "minItems": 2, "maxItems": 4}},
         "required": ["items"]}


def star(text):
    return {"$starlark": text}


def jp(text):
    return {"$jmespath": text}


@pytest.fixture
def within_a_second(cpu_within):
    # The budget's message proves the bound by its count of units; the CPU
    # time is a backstop against units that undercount the work (each call
    # spends about half a second).
    with cpu_within(2.5):
        yield


def split_list(output_length, n=200_000):
    # Each of n splits gets an output_length evaluation of its own: every one
    # is small, all of them together take seconds.
    return {"input_schema": ITEMS, "output_length": output_length,
            "input_split": star("[{'x': 1}] * %d" % n),
            "input_merge": star("{'items': ['a', 'b']}")}


@pytest.mark.parametrize("output_length", [
    star("200000 if 'items' in input else 1"),
    jp("input.items && `200000` || `1`"),
])
def test_a_long_split_list_ends_within_the_budget(output_length, within_a_second):
    with pytest.raises(ValueError, match=BUDGET):
        quorum_core.check_vector_fields(split_list(output_length))


def test_many_mapped_instances_end_within_the_budget(within_a_second):
    messages = star("[{'role': 'user', 'content': 'item %d' % map}] * 20")
    task = {"type": "vector.completion", "messages": messages, "responses": star("['a', 'b']"),
            "map": jp("`65536`"), "output": jp("output")}
    with pytest.raises(ValueError, match=BUDGET):
        quorum_core.compile_function_tasks({"type": "scalar.function", "tasks": [task]},
                                           {"items": ["a"]})


def test_each_call_has_a_budget_of_its_own():
    # A call that spent its budget leaves none spent for the next one.
    with pytest.raises(ValueError, match=BUDGET):
        quorum_core.check_vector_fields(split_list(star("200000 if 'items' in input else 1")))
    fields = split_list(star("len(input['items']) if 'items' in input else 1"), n=0)
    fields["input_split"] = star("[{'items': [x]} for x in input['items']]")
    fields["input_merge"] = star("{'items': [x['items'][0] for x in input]}")
    assert quorum_core.check_vector_fields(fields) is None


def ranking_branch(task_count):
    # Half the tasks rank the items, half judge each item: every task's output
    # expression runs the output checks' trials on each example input.
    def call(i):
        if i % 2 == 0:
            return {"type": "alpha.vector.function", "remote": "mock", "name": "r%d" % i,
                    "input": {"items": jp("input.items")}}
        return {"type": "alpha.scalar.function", "remote": "mock", "name": "s%d" % i,
                "input": star("{'q': input['items'][map]}")}
    return {"type": "alpha.vector.branch.function", "description": "Ranks items.",
            "input_schema": {"items": {"type": "string"}},
            "tasks": [call(i) for i in range(task_count)]}


def test_a_check_of_twenty_tasks_stays_within_the_budget():
    assert quorum_core.alpha_check_branch_vector_function(ranking_branch(20), None) is None


@pytest.mark.parametrize("name, function, args", [
    ("alpha_check_branch_vector_function", ranking_branch, (None,)),
    ("alpha_check_branch_vector_function", check_case.branch_vector, (None,)),
    ("alpha_check_leaf_vector_function", check_case.leaf_vector, ()),
])
def test_the_budget_grows_with_the_tasks_checked(name, function, args, cpu_within):
    # Checks of ordinary tasks are never refused for work, whatever their
    # number: each task checked grows the call's budget, and 200 tasks once
    # spent the fixed budget of 500,000,000 units.
    limits = []
    with cpu_within(4.0):
        for tasks in (20, 200):
            assert testing.run_function(name, (function(tasks),) + args) is None
            used, limit = testing.call_units()
            assert used <= limit
            limits.append(limit)
    assert 500_000_000 < limits[0] < limits[1]


def test_a_grown_budget_says_what_it_allows(within_a_second):
    # A hostile expression still ends: its one task grants far less than one
    # evaluation spends.
    task = {"type": "scalar.function", "remote": "mock", "name": "x", "map": jp("`65536`"),
            "input": star("{'n': len(str([input] * 2000))}"), "output": {"$special": "output"}}
    with pytest.raises(ValueError) as info:
        quorum_core.compile_function_tasks({"type": "scalar.function", "tasks": [task]},
                                           {"items": ["a"]})
    assert re.fullmatch(re.escape(BUDGET) + r" and the (\d+) more that its size allows",
                        str(info.value))


@pytest.mark.parametrize("task_input, items", [
    # Nothing is evaluated: each instance copies the whole input.
    ({"$special": "input"}, list(range(50))),
    # Each instance reads back a JMESPath result of fifty strings.
    (jp("input.items"), ["abcdefgh"] * 50),
])
def test_what_mapped_instances_hold_spends_the_budget(task_input, items, within_a_second):
    task = {"type": "scalar.function", "remote": "mock", "name": "x", "map": jp("`65536`"),
            "input": task_input, "output": {"$special": "output"}}
    with pytest.raises(ValueError, match=BUDGET):
        quorum_core.compile_function_tasks({"type": "scalar.function", "tasks": [task]},
                                           {"items": items})


def test_a_result_past_the_budget_is_not_read_back(within_a_second):
    # Thirty-two copies of a 125,000-value input: the result alone spends
    # the budget. Reading it back first (each map shaped like an expression
    # read as one) took about two seconds and 300 MB.
    item = ["a", "b", {"$special": "input_audio"}]
    task = {"type": "scalar.function", "remote": "mock", "name": "x",
            "input": jp("[" + ", ".join(["input"] * 32) + "]"), "output": {"$special": "output"}}
    with pytest.raises(ValueError, match=BUDGET):
        quorum_core.compile_function_tasks({"type": "scalar.function", "tasks": [task]},
                                           {"items": [item] * 25_000})
