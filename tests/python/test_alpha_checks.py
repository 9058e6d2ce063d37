import pytest

import quorum_core

QI01_ONE = "QI01: input_schema must produce at least 2 distinct example inputs, got 1"
DASH = "\u2014"
PARAMS = {
    "depth": 1,
    "min_branch_width": 2,
    "max_branch_width": 3,
    "min_leaf_width": 2,
    "max_leaf_width": 3,
    "name": "n",
    "spec": "s",
}


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


def parts(text_expr):
    return "[{'type': 'text', 'text': %s}]" % text_expr


# Scalar functions take an object with one string: two distinct inputs.
OBJECT = {"type": "object", "properties": {"q": {"type": "string"}}, "required": ["q"]}
EMPTY_OBJECT = {"type": "object", "properties": {}}
ASK = star("[{'role': 'user', 'content': %s}]" % parts("'q: ' + input['q']"))
FIXED_ASK = star("[{'role': 'user', 'content': %s}]" % parts("'q'"))
RESPONSES = [[{"type": "text", "text": "yes"}], [{"type": "text", "text": "no"}]]


def scalar_leaf(tasks=None, description="Judges a question.", schema=OBJECT):
    if tasks is None:
        tasks = [{"type": "vector.completion", "messages": ASK, "responses": RESPONSES}]
    return {"type": "alpha.scalar.leaf.function", "description": description,
            "input_schema": schema, "tasks": tasks}


def scalar_call(input_expr=None, **extra):
    return {"type": "alpha.scalar.function", "remote": "mock", "name": "judge",
            "input": input_expr or jp("input"), **extra}


def scalar_branch(tasks=None, description="Combines judges.", schema=OBJECT):
    if tasks is None:
        tasks = [scalar_call()]
    return {"type": "alpha.scalar.branch.function", "description": description,
            "input_schema": schema, "tasks": tasks}


# Vector functions rank a list of strings.
ITEMS = {"items": {"type": "string"}}
RANK = star("[{'role': 'user', 'content': %s}]" % parts("'rank'"))
EACH_ITEM = star("[%s for x in input['items']]" % parts("'item: ' + x"))


def vector_leaf(responses=EACH_ITEM, tasks=None, description="Ranks items."):
    if tasks is None:
        tasks = [{"type": "vector.completion", "messages": RANK, "responses": responses}]
    return {"type": "alpha.vector.leaf.function", "description": description,
            "input_schema": ITEMS, "tasks": tasks}


VECTOR_CALL = {"type": "alpha.vector.function", "remote": "mock", "name": "ranker",
               "input": {"items": jp("input.items")}}
SCALAR_ITEM_CALL = scalar_call(star("{'q': input['items'][map]}"))


def vector_branch(tasks=None, description="Combines rankers."):
    if tasks is None:
        tasks = [VECTOR_CALL]
    return {"type": "alpha.vector.branch.function", "description": description,
            "input_schema": ITEMS, "tasks": tasks}


CHILDREN = {"mock/judge": scalar_leaf(), "mock/ranker": vector_leaf()}

leaf_scalar = quorum_core.alpha_check_leaf_scalar_function
leaf_vector = quorum_core.alpha_check_leaf_vector_function


def branch_scalar(function):
    return quorum_core.alpha_check_branch_scalar_function(function, None)


def branch_vector(function):
    return quorum_core.alpha_check_branch_vector_function(function, None)


@pytest.mark.parametrize(
    "check, function",
    [
        (leaf_scalar, scalar_leaf()),
        (leaf_scalar, scalar_leaf(description="x" * 350)),
        (leaf_vector, vector_leaf()),
        (branch_vector, vector_branch([VECTOR_CALL, SCALAR_ITEM_CALL])),
    ],
)
def test_passing_definitions(check, function):
    assert check(function) is None


def test_branch_checks_pass_with_children():
    check = quorum_core.alpha_check_branch_scalar_function
    assert check(scalar_branch(), CHILDREN) is None
    assert check(scalar_branch(), None) is None
    check = quorum_core.alpha_check_branch_vector_function
    assert check(vector_branch([VECTOR_CALL, SCALAR_ITEM_CALL]), CHILDREN) is None


def placeholder(kind, schema, input_expr):
    return {"type": "placeholder.alpha.%s.function" % kind, **PARAMS, "input_schema": schema,
            "input": input_expr}


# Each row fails at one step; where a definition breaks several rules, the
# expected code shows which step comes first.
FAILING = [
    # Shape comes before everything else.
    (leaf_scalar, scalar_branch(description=""),
     "AS01: Expected alpha.scalar.leaf.function, got alpha.scalar.branch.function"),
    (branch_scalar, scalar_leaf(description=""),
     "AB01: Expected alpha.scalar.branch.function, got alpha.scalar.leaf.function"),
    (leaf_vector, vector_branch(),
     "AV01: Expected alpha.vector.leaf.function, got alpha.vector.branch.function"),
    (branch_vector, vector_leaf(),
     "AW01: Expected alpha.vector.branch.function, got alpha.vector.leaf.function"),
    # Description, then schema, then tasks.
    (leaf_scalar, scalar_leaf(description=" \n\t\u3000\u2028", tasks=[]),
     "QD01: Description must not be empty"),
    (branch_vector, vector_branch(description="x" * 351, tasks=[]),
     "QD02: Description is 351 bytes, exceeds maximum of 350 bytes"),
    (leaf_scalar, scalar_leaf(description="\u00e9" * 176),
     "QD02: Description is 352 bytes, exceeds maximum of 350 bytes"),
    (leaf_scalar, scalar_leaf(schema=EMPTY_OBJECT, tasks=[]), QI01_ONE),
    (branch_scalar, scalar_branch(schema=EMPTY_OBJECT, tasks=[]), QI01_ONE),
    (leaf_scalar, scalar_leaf(tasks=[]), "AS03: Functions must have at least one task"),
    (branch_scalar, scalar_branch(tasks=[]), "AB03: Functions must have at least one task"),
    (leaf_vector, vector_leaf(tasks=[]), "AV03: Functions must have at least one task"),
    (branch_vector, vector_branch(tasks=[]), "AW02: Functions must have at least one task"),
    # Leaf scalar.
    (leaf_scalar,
     scalar_leaf(tasks=[{"type": "vector.completion", "messages": ASK, "responses": RESPONSES},
                        {"type": "vector.completion", "messages": ASK,
                         "responses": RESPONSES[:1]}]),
     "AS10: Task [1]: responses must have at least 2 responses, found 1"),
    (leaf_scalar,
     scalar_leaf(tasks=[{"type": "vector.completion", "messages": ASK, "responses": RESPONSES},
                        {"type": "vector.completion", "messages": FIXED_ASK,
                         "responses": RESPONSES}]),
     "AS19: Task [1]: task has fixed parameters %s messages, tools, and/or responses must be "
     "derived from the parent input, otherwise the score is useless" % DASH),
    (leaf_scalar,
     scalar_leaf(schema={"type": "object", "properties": {"q": {"type": "string"},
                                                           "photo": {"type": "image"}},
                         "required": ["q", "photo"]}),
     "AS20: input_schema declares multimodal type(s) [image] but no compiled task contains "
     "content"),
    # Branch scalar.
    (branch_scalar, scalar_branch([scalar_call(), scalar_call(jp("`{\"q\": \"x\"}`"))]),
     "AB10: Task [1]: task input is a fixed value %s task inputs must be derived from the parent "
     "input, otherwise the score is useless" % DASH),
    (branch_scalar, scalar_branch([placeholder("scalar", EMPTY_OBJECT, jp("input"))]),
     "AB11: Task [0]: placeholder scalar field validation failed: " + QI01_ONE),
    # Leaf vector.
    (leaf_vector, vector_leaf(star("[%s for x in input['items']]" % parts("'same'"))),
     "AV16: Task [0]: response at index 0 is a fixed value %s responses must be derived from an "
     "array in the input" % DASH),
    (leaf_vector, vector_leaf(star("[%s for x in input['items']]" % parts("','.join(input['items'])"))),
     "AV17: Task [0]: all responses are equal to each other for every example input %s rankings "
     "are useless if every item is the same" % DASH),
    # Branch vector: the task mix first.
    (branch_vector, vector_branch([SCALAR_ITEM_CALL]),
     "AW08: A branch vector function with a single task must use a vector-like task "
     "(vector.function or placeholder.vector.function)"),
    (branch_vector, vector_branch([SCALAR_ITEM_CALL, SCALAR_ITEM_CALL, VECTOR_CALL]),
     "AW09: At most 50% of tasks in a branch vector function may be scalar-like, found 2/3 (67%)"),
    (branch_vector, vector_branch([SCALAR_ITEM_CALL] * 3 + [VECTOR_CALL]),
     "AW09: At most 50% of tasks in a branch vector function may be scalar-like, found 3/4 (75%)"),
    (branch_vector, vector_branch([SCALAR_ITEM_CALL] * 5 + [VECTOR_CALL] * 3),
     "AW09: At most 50% of tasks in a branch vector function may be scalar-like, found 5/8 (62%)"),
    (branch_vector,
     vector_branch([VECTOR_CALL, {**VECTOR_CALL, "input": {"items": jp("`[\"a\", \"b\"]`")}}]),
     "AW18: Task [1]: task input is a fixed value %s task inputs must be derived from the parent "
     "input, otherwise the score is useless" % DASH),
    (branch_vector, vector_branch([VECTOR_CALL, scalar_call(jp("`{\"q\": \"x\"}`"))]),
     "AW19: Task [1]: mapped input at index 0 is a fixed value %s mapped inputs must be derived "
     "from the parent input" % DASH),
    (branch_vector, vector_branch([VECTOR_CALL, scalar_call(star("{'q': ','.join(input['items'])}"))]),
     "AW20: Task [1]: all mapped inputs are equal to each other for every example input %s "
     "rankings are useless if every item is the same" % DASH),
    (branch_vector,
     vector_branch([VECTOR_CALL, placeholder("scalar", EMPTY_OBJECT, star("{'q': input['items'][map]}"))]),
     "AW21: Task [1]: placeholder scalar field validation failed: " + QI01_ONE),
]


@pytest.mark.parametrize("check, function, message", FAILING)
def test_failing_definitions(check, function, message):
    with pytest.raises(ValueError) as info:
        check(function)
    assert str(info.value).startswith(message)


def test_children_none_means_no_map():
    check = quorum_core.alpha_check_branch_scalar_function
    # An empty map is a map: the task's child is looked up and missing.
    with pytest.raises(ValueError, match=r"^CV\d\d: .*'mock/judge' not found in children"):
        check(scalar_branch(), {})
    with pytest.raises(TypeError):
        check(scalar_branch())
    with pytest.raises(ValueError):
        check(scalar_branch(), {"mock/judge": {"type": "scalar.function"}})
    with pytest.raises(ValueError):
        check(scalar_branch(), [("mock/judge", scalar_leaf())])


def test_children_are_translated_and_checked():
    # The child's schema wants an integer where the parent passes a string.
    child = scalar_leaf(schema={"type": "object", "properties": {"q": {"type": "integer"}},
                                "required": ["q"]})
    with pytest.raises(ValueError, match=r"^CV\d\d: .*compiled input does not match child"):
        quorum_core.alpha_check_branch_scalar_function(scalar_branch(), {"mock/judge": child})
    with pytest.raises(ValueError, match=r"^CV\d\d: .*'mock/ranker' not found in children"):
        quorum_core.alpha_check_branch_vector_function(vector_branch(), {"mock/judge": child})


def test_reading_failures():
    with pytest.raises(ValueError, match="alpha.scalar.leaf.function"):
        leaf_scalar({"type": "scalar.function"})
    with pytest.raises(ValueError, match="missing field `tasks`"):
        leaf_vector({"type": "alpha.vector.leaf.function", "description": "d",
                     "input_schema": ITEMS})
