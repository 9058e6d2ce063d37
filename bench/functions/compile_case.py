"""The compilation case measured by the benchmarks of this folder: a remote
vector function of 20 tasks, JMESPath and Starlark mixed, one of them mapped
over the 50 items of a 10 KB input."""
import json


def make_input():
    items = [
        {"name": f"item-{i:02d}", "text": "lorem ipsum dolor sit amet " * 5, "score": i % 7, "tags": ["a", "b", "c"]}
        for i in range(50)
    ]
    return {"context": {"question": "Which item reads best?", "locale": "en"}, "items": items}


def jp(text):
    return {"$jmespath": text}


def star(text):
    return {"$starlark": text}


def make_function():
    tasks = []
    for i in range(19):
        if i % 3 == 0:
            tasks.append({
                "type": "vector.completion",
                "skip": jp("length(input.items) < `2`"),
                "messages": [
                    {"role": "system", "content": "You rank items."},
                    {"role": "user", "content": jp("input.context.question")},
                ],
                "responses": jp("input.items[*].text"),
                "output": jp("output"),
            })
        elif i % 3 == 1:
            tasks.append({
                "type": "scalar.function",
                "remote": "github", "owner": "o", "repository": "r", "commit": f"c{i}",
                "input": {"context": jp("input.context"), "first": jp("input.items[0]"), "count": star("len(input['items'])")},
                "output": jp("output"),
            })
        else:
            tasks.append({
                "type": "vector.function",
                "remote": "mock", "name": f"f{i}",
                "skip": star("len(input['items']) == 0"),
                "input": star("{'context': input['context'], 'items': [x for x in input['items'] if x['score'] > 2]}"),
                "output": {"$special": "output"},
            })
    tasks.append({
        "type": "scalar.function",
        "remote": "mock", "name": "per-item",
        "map": jp("length(input.items)"),
        "input": star("{'context': input['context'], 'item': input['items'][map]}"),
        "output": {"$special": "output"},
    })
    return ranking_function(tasks)


def ranking_function(tasks):
    """A remote vector function ranking the input's items with `tasks`."""
    return {
        "type": "vector.function",
        "description": "ranks items",
        "input_schema": {"type": "object", "properties": {}},
        "tasks": tasks,
        "output_length": {"$special": "input_items_output_length"},
        "input_split": {"$special": "input_items_optional_context_split"},
        "input_merge": {"$special": "input_items_optional_context_merge"},
    }


if __name__ == "__main__":
    # The case as one JSON document for the C++ benchmark.
    print(json.dumps({"function": make_function(), "input": make_input()}))
