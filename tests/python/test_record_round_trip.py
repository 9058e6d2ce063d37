"""Every record type drawn at random from seeds, written to Python objects and
to compact JSON, and read back from both: each reading gives the record again.
New record types join by one row in python_module/testing/round_trip.cpp."""
import pytest

import quorum_core_testing as testing

SEEDS = range(40)


@pytest.mark.parametrize("record_type", testing.record_types())
def test_round_trip(record_type):
    for seed in SEEDS:
        testing.record_round_trip(record_type, seed)


def test_table_names_the_seeded_draws():
    assert len(testing.record_types()) >= 40
    assert testing.record_round_trip("ImageUrl", 3) == testing.record_round_trip("ImageUrl", 3)
    with pytest.raises(ValueError, match="no record type"):
        testing.record_round_trip("Nope", 0)
