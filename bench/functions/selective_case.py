"""The selective compilation cases: a remote function whose few tasks each
read a small part of a large input (a key, an item or two), so that what a
compilation costs beyond reading its arguments shows what it spends on the
parts of the input no expression touches."""
from compile_case import jp, ranking_function as remote, star


def make_input(size_bytes):
    """An input of about `size_bytes` bytes of JSON: a small context and
    items of about 600 bytes each."""
    count = max(1, size_bytes // 660)
    items = [
        {"name": f"item-{i:05d}", "text": ("lorem ipsum dolor sit amet %d " % i) * 18,
         "score": i % 7, "tags": ["a", "b", "c"]}
        for i in range(count)
    ]
    return {"context": {"question": "Which item reads best?", "locale": "en"}, "items": items}


def five_tasks():
    """Five tasks, JMESPath and Starlark mixed, each reading a key or a few
    items of the input."""
    return remote([
        {"type": "vector.completion",
         "messages": [{"role": "system", "content": "You rank items."},
                      {"role": "user", "content": jp("input.context.question")}],
         "responses": jp("input.items[0:3].text"),
         "output": jp("output")},
        {"type": "scalar.function", "remote": "mock", "name": "first",
         "input": {"question": jp("input.context.question"), "first": jp("input.items[0].name")},
         "output": jp("output")},
        {"type": "scalar.function", "remote": "mock", "name": "locale",
         "input": star("input['context']['locale']"),
         "output": {"$special": "output"}},
        {"type": "vector.function", "remote": "mock", "name": "top",
         "skip": star("len(input['items']) < 2"),
         "input": star("{'context': input['context'], 'top': input['items'][0]}"),
         "output": {"$special": "output"}},
        {"type": "scalar.function", "remote": "mock", "name": "last",
         "input": jp("{name: input.items[-1].name, score: input.items[-1].score}"),
         "output": jp("output")},
    ])


def one_key():
    """One task whose input is one key of the input, searched by JMESPath."""
    return remote([
        {"type": "scalar.function", "remote": "mock", "name": "context",
         "input": jp("input.context"), "output": jp("output")},
    ])
