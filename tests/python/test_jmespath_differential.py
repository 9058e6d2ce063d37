"""The JMESPath engine against jmespath.py on seeded random expressions and
documents (the long run: tests/python/jmespath_differential.py --cases N)."""
import jmespath_differential


def test_engine_agrees_with_the_reference_peer():
    mismatches = jmespath_differential.run(3000, seed=7)
    assert not mismatches, mismatches[:5]
