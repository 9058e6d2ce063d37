"""A short differential run of the Starlark engine against starlark-rust
(the long run and the list of deliberate differences are in
tests/fuzz/starlark_differential.py)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz"))

import starlark_differential as sd  # noqa: E402


def test_engines_agree_on_generated_programs():
    mismatches, failures = sd.run(3000, seed=1)
    assert not mismatches, "\n\n".join(mismatches[:5])
    # Runtime errors are compared too, but most programs must get to a value.
    assert 0 < failures < 2400

