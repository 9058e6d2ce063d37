"""The README's Python examples, run as written: each ```python block is an
interactive session, the blocks run one after another in one namespace (a
later example uses what an earlier one made), and every result the README
shows must be what the call returns."""
import doctest
import pathlib
import re

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_the_readme_examples_return_what_they_show():
    text = README.read_text()
    blocks = [(text.count("\n", 0, m.start(1)), m.group(1))
              for m in re.finditer(r"^```python\n(.*?)^```$", text, re.S | re.M)]
    assert blocks, "no python examples in the README"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.REPORT_NDIFF)
    report = []
    namespace = {}
    for line, block in blocks:
        test = parser.get_doctest(block, namespace, "README.md line %d" % (line + 1), str(README), line)
        assert test.examples, "a python block without examples at README.md line %d" % (line + 1)
        runner.run(test, out=report.append, clear_globs=False)
        namespace = test.globs  # a DocTest runs in a copy of what it is given
    assert runner.failures == 0, "".join(report)
