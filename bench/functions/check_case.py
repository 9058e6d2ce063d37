"""The check cases measured by bench_check.py and run by the tests: alpha
functions whose tasks are a few ordinary ones repeated to any count.

The branch vector function repeats six tasks: a stored vector function, a
stored scalar function mapped over the items, a placeholder of each kind,
and one more of each stored kind, with small JMESPath and Starlark inputs.
Half of them are scalar-like, the most a branch vector function may have.
The leaf functions repeat one vector completion, the scalar branch function
one stored scalar function and one placeholder.
"""


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


def parts(text_expr):
    return "[{'type': 'text', 'text': %s}]" % text_expr


ITEMS = {"items": {"type": "string"}}
OBJECT = {"type": "object", "properties": {"q": {"type": "string"}}, "required": ["q"]}
PARAMS = {"depth": 1, "min_branch_width": 2, "max_branch_width": 3, "min_leaf_width": 2,
          "max_leaf_width": 3, "name": "n", "spec": "s"}
RESPONSES = [[{"type": "text", "text": "yes"}], [{"type": "text", "text": "no"}]]
ASK = star("[{'role': 'user', 'content': %s}]" % parts("'q: ' + input['q']"))
RANK = star("[{'role': 'user', 'content': %s}]" % parts("'rank'"))
EACH_ITEM = star("[%s for x in input['items']]" % parts("'item: ' + x"))


def placeholder(kind, schema, input_expr):
    return {"type": "placeholder.alpha.%s.function" % kind, **PARAMS, "input_schema": schema,
            "input": input_expr}


BRANCH_VECTOR_TASKS = [
    {"type": "alpha.vector.function", "remote": "mock", "name": "ranker",
     "input": {"items": jp("input.items")}},
    {"type": "alpha.scalar.function", "remote": "mock", "name": "judge",
     "input": star("{'q': input['items'][map]}")},
    placeholder("vector", ITEMS, {"items": star("[x.upper() for x in input['items']]")}),
    placeholder("scalar", OBJECT, star("{'q': 'item: ' + input['items'][map]}")),
    {"type": "alpha.vector.function", "remote": "mock", "name": "ranker",
     "input": {"items": jp("reverse(input.items)")}},
    {"type": "alpha.scalar.function", "remote": "mock", "name": "judge",
     "input": star("{'q': '%d: %s' % (map, input['items'][map])}")},
]


def repeated(tasks, count):
    return [tasks[i % len(tasks)] for i in range(count)]


def branch_vector(task_count):
    return {"type": "alpha.vector.branch.function", "description": "Ranks items.",
            "input_schema": ITEMS, "tasks": repeated(BRANCH_VECTOR_TASKS, task_count)}


def leaf_vector(task_count):
    task = {"type": "vector.completion", "messages": RANK, "responses": EACH_ITEM}
    return {"type": "alpha.vector.leaf.function", "description": "Ranks items.",
            "input_schema": ITEMS, "tasks": [task] * task_count}


def leaf_scalar(task_count):
    task = {"type": "vector.completion", "messages": ASK, "responses": RESPONSES}
    return {"type": "alpha.scalar.leaf.function", "description": "Judges a question.",
            "input_schema": OBJECT, "tasks": [task] * task_count}


def branch_scalar(task_count):
    tasks = [{"type": "alpha.scalar.function", "remote": "mock", "name": "judge",
              "input": jp("input")},
             placeholder("scalar", OBJECT, star("{'q': 'about ' + input['q']}"))]
    return {"type": "alpha.scalar.branch.function", "description": "Combines judges.",
            "input_schema": OBJECT, "tasks": repeated(tasks, task_count)}


# The stored functions the branch tasks call, for the checks given children.
CHILDREN = {"mock/judge": leaf_scalar(1), "mock/ranker": leaf_vector(1)}
