"""The seeded byte source, the decimal conversions and the shared records
(response error, stored-definition locator, weights) read from Python."""
import collections
import dataclasses
import struct

import pytest

import quorum_core_testing as testing

M64 = (1 << 64) - 1
M32 = (1 << 32) - 1


def _pcg32_key(seed):
    state = seed & M64
    words = []
    for _ in range(8):
        state = (state * 6364136223846793005 + 11634580027462260723) & M64
        x = (((state >> 18) ^ state) >> 27) & M32
        r = state >> 59
        words.append(((x >> r) | (x << (-r & 31))) & M32)
    return words


def _chacha12_stream(key, blocks):
    def rotl(v, n):
        return ((v << n) | (v >> (32 - n))) & M32

    def quarter(s, a, b, c, d):
        s[a] = (s[a] + s[b]) & M32; s[d] = rotl(s[d] ^ s[a], 16)
        s[c] = (s[c] + s[d]) & M32; s[b] = rotl(s[b] ^ s[c], 12)
        s[a] = (s[a] + s[b]) & M32; s[d] = rotl(s[d] ^ s[a], 8)
        s[c] = (s[c] + s[d]) & M32; s[b] = rotl(s[b] ^ s[c], 7)

    out = bytearray()
    for counter in range(blocks):
        init = [0x61707865, 0x3320646E, 0x79622D32, 0x6B206574] + key + [counter, 0, 0, 0]
        s = list(init)
        for _ in range(6):
            quarter(s, 0, 4, 8, 12); quarter(s, 1, 5, 9, 13)
            quarter(s, 2, 6, 10, 14); quarter(s, 3, 7, 11, 15)
            quarter(s, 0, 5, 10, 15); quarter(s, 1, 6, 11, 12)
            quarter(s, 2, 7, 8, 13); quarter(s, 3, 4, 9, 14)
        out += struct.pack("<16I", *[(a + b) & M32 for a, b in zip(s, init)])
    return bytes(out)


# --- seed_to_bytes ---------------------------------------------------------

@pytest.mark.parametrize("seed", [0, 1, -1, 2 ** 63 - 1, -2 ** 63])
def test_seed_to_bytes_follows_the_expansion_and_chacha12(seed):
    expected = _chacha12_stream(_pcg32_key(seed), 64)
    assert testing.seed_to_bytes(seed) == expected
    assert len(expected) == 4096


def test_seed_zero_key_comes_from_the_expanded_state():
    assert _pcg32_key(0) != [0] * 8
    assert testing.seed_to_bytes(0) != _chacha12_stream([0] * 8, 64)


def test_seed_forms():
    assert testing.seed_to_bytes(True) == testing.seed_to_bytes(1)
    assert testing.seed_to_bytes(seed=7) == testing.seed_to_bytes(7)
    fresh = {testing.seed_to_bytes(None) for _ in range(3)}
    assert len(fresh) == 3 and all(len(b) == 4096 for b in fresh)


@pytest.mark.parametrize("seed,exception,prefix", [
    (2 ** 63, OverflowError, ""),
    (-2 ** 63 - 1, OverflowError, ""),
    ("1", TypeError, "argument 'seed': "),
    (1.5, TypeError, "argument 'seed': "),
])
def test_bad_seeds(seed, exception, prefix):
    with pytest.raises(exception) as info:
        testing.seed_to_bytes(seed)
    assert str(info.value).startswith(prefix)


# --- decimal conversions ---------------------------------------------------

@pytest.mark.parametrize("x,text", [
    (0.1, "0.1"),
    (1 / 3, "0.3333333333333333"),
    (2 / 3, "0.666666666666667"),
    (1e28, "9999999999999999583119736832"),
    (1e-28, "0.0000000000000000000000000001"),
    (1e-30, "0"),
    (-0.0, "0"),
    (0.0, "0"),
    (-2.5, "-2.5"),
    (3, "3"),
    (5e-324, "0"),
])
def test_decimal_from_f64(x, text):
    assert testing.decimal_from_f64(x) == text


@pytest.mark.parametrize("x", [8e28, 1e29, -1e29, float("nan"), float("inf"), float("-inf")])
def test_decimal_from_f64_refusals(x):
    with pytest.raises(ValueError, match="^Error while converting to Decimal$"):
        testing.decimal_from_f64(x)


@pytest.mark.parametrize("x,expected", [
    (0.1, 0.1),
    (3, 3.0),
    (-0.0, 0.0),
    (1e-30, 0.0),
    (1e-28, 1.0000000000000001e-28),  # the fixed conversion's rounding
    (2 ** 64 - 1, 18446744073709551615.0),
    (-2 ** 63, -9223372036854775808.0),
    (1 / 3, 0.3333333333333333),
])
def test_decimal_to_f64(x, expected):
    result = testing.decimal_to_f64(x)
    assert type(result) is float and result == expected
    assert str(result) != "-0.0"


@pytest.mark.parametrize("x,message", [
    (2 ** 64, "invalid type: integer `18446744073709551616` as u128, expected a number"),
    (-2 ** 63 - 1, "invalid type: integer `-9223372036854775809` as i128, expected a number"),
    (2 ** 128 - 1, "invalid type: integer `340282366920938463463374607431768211455` as u128, "
                   "expected a number"),
    (2 ** 128, "OverflowError: "),
    (-2 ** 127 - 1, "OverflowError: "),
    (True, "invalid type: boolean `true`, expected a number"),
    ("1.5", 'invalid type: string "1.5", expected a number'),
    (None, "invalid type: unit value, expected a number"),
    ([1], "invalid type: sequence, expected a number"),
    ({"a": 1}, "invalid type: map, expected a number"),
    (b"1", "invalid type: byte array, expected a number"),
    (float("nan"), "Error while converting to Decimal"),
    (8e28, "Error while converting to Decimal"),
])
def test_decimal_reader_refusals(x, message):
    with pytest.raises(ValueError) as info:
        testing.decimal_to_f64(x)
    assert str(info.value).startswith(message)


@pytest.mark.parametrize("bits,text", [
    (0x3DCCCCCD, "0.1"),      # 0.1f
    (0x3F800000, "1"),        # 1.0f
    (0xBFC00000, "-1.5"),     # -1.5f
    (0x00000000, "0"),
    (0x80000000, "0"),        # -0.0f
    (0x7F800000, "0"),        # inf
    (0xFF800000, "0"),        # -inf
    (0x7FC00000, "0"),        # NaN
    (0x7149F2CA, "0"),        # 1e30f: beyond the decimal range
])
def test_decimal_from_f32_bits(bits, text):
    assert testing.decimal_from_f32_bits(bits) == text


def test_decimal_lists_from_python():
    assert testing.read_decimal_vec_vec([[1, 0.1], (), [-2]]) == [[1.0, 0.1], [], [-2.0]]
    assert testing.read_decimal_vec_vec(((0.5,),)) == [[0.5]]
    for value, message in [
        (5, "invalid type: integer `5`, expected an array of arrays of numbers"),
        ([5], "invalid type: integer `5`, expected an array of numbers"),
        ([[1, "x"]], 'invalid type: string "x", expected a number'),
        ([[1, True]], "invalid type: boolean `true`, expected a number"),
    ]:
        with pytest.raises(ValueError) as info:
            testing.read_decimal_vec_vec(value)
        assert str(info.value) == message


class LyingLength(collections.abc.Sequence):
    """Claims an enormous length; its items run out at once."""

    def __len__(self):
        return 2 ** 62

    def __getitem__(self, i):
        raise IndexError(i)


@pytest.mark.parametrize("read", ["read_decimal_vec_vec", "weights_and_invert"])
def test_a_lying_python_length_fails_cleanly(read):
    with pytest.raises(ValueError):
        getattr(testing, read)([LyingLength()])


# --- ResponseError ---------------------------------------------------------

@dataclasses.dataclass
class ErrorDC:
    code: int
    message: object


@pytest.mark.parametrize("value,expected", [
    ({"code": 404, "message": "not found"}, {"code": 404, "message": "not found"}),
    ({"code": 1, "message": None}, {"code": 1, "message": None}),
    ({"message": {"b": 1, "a": [1, 2.5]}, "code": 7, "extra": True},
     {"code": 7, "message": {"b": 1, "a": [1, 2.5]}}),
    ({"code": 65535, "message": [True, -1]}, {"code": 65535, "message": [True, -1]}),
    ({"code": True, "message": float("nan")}, {"code": 1, "message": None}),
    (collections.OrderedDict([("message", "m"), ("code", 0)]), {"code": 0, "message": "m"}),
    (ErrorDC(3, ("x",)), {"code": 3, "message": ["x"]}),
])
def test_response_error_reads(value, expected):
    written = testing.read_response_error(value)
    assert written == expected
    assert list(written) == ["code", "message"]
    if isinstance(written["message"], dict):
        assert list(written["message"]) == list(expected["message"])


@pytest.mark.parametrize("value,message", [
    ({"code": 1}, "missing field `message`"),
    ({"message": 1}, "missing field `code`"),
    # Out of the u16 range from Python: the interpreter's overflow error.
    ({"code": 65536, "message": 1}, "OverflowError: int too big to convert"),
    ({"code": -1, "message": 1}, "OverflowError: can't convert negative int to unsigned"),
    ({"code": 1.5, "message": 1}, "TypeError: "),
    ({"code": 2 ** 70, "message": 1}, "OverflowError: "),
    ({"code": 1, "message": object()}, "invalid type: `object` object"),
    ([1, "m"], "invalid type: sequence, expected struct ResponseError"),
    (5, "invalid type: integer `5`, expected struct ResponseError"),
    (None, "invalid type: unit value, expected struct ResponseError"),
])
def test_response_error_reading_errors(value, message):
    with pytest.raises(ValueError) as info:
        testing.read_response_error(value)
    assert str(info.value).startswith(message)


def test_response_error_deep_message_fails_cleanly():
    deep = []
    for _ in range(100000):
        deep = [deep]
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        testing.read_response_error({"code": 1, "message": deep})


# --- RemotePath ------------------------------------------------------------

@pytest.mark.parametrize("value,written,key", [
    ({"remote": "filesystem", "owner": "a", "repository": "b", "commit": "c"},
     {"remote": "filesystem", "owner": "a", "repository": "b", "commit": "c"}, "filesystem/a/b/c"),
    ({"commit": "c", "repository": "b", "owner": "a", "remote": "github"},
     {"remote": "github", "owner": "a", "repository": "b", "commit": "c"}, "github/a/b/c"),
    ({"remote": "mock", "name": "x", "owner": "y"}, {"remote": "mock", "name": "x"}, "mock/x"),
    (["mock", ""], {"remote": "mock", "name": ""}, "mock/"),
    ({"remote": "github", "owner": "a/b", "repository": "c", "commit": "d"}, None, "github/a/b/c/d"),
    ({"remote": "github", "owner": "a", "repository": "b/c", "commit": "d"}, None, "github/a/b/c/d"),
])
def test_remote_path_reads_and_keys(value, written, key):
    got_written, got_key = testing.remote_path_key(value)
    if written is not None:
        assert got_written == written
        assert list(got_written) == list(written)
    assert got_key == key


@pytest.mark.parametrize("value,message", [
    ({"remote": "Mock", "name": "x"},
     "unknown variant `Mock`, expected one of `github`, `filesystem`, `mock`"),
    ({"owner": "a"}, "missing field `remote`"),
    ({"remote": "github", "owner": "a", "repository": "b"}, "missing field `commit`"),
    ({"remote": "mock"}, "missing field `name`"),
    ({"remote": "mock", "name": 1}, "invalid type: integer `1`, expected a string"),
    ({"remote": 0, "name": "x"}, "dict keys must have type str"),
    ({"remote": b"mock", "name": "x"}, "dict keys must have type str"),
    ({"remote": None, "name": "x"}, "dict keys must have type str"),
    ([1, "x"], "dict keys must have type str"),
    (["github", "a"], "invalid length 1, expected struct variant RemotePath::Github with 3 elements"),
    (["mock"], "invalid length 0, expected struct variant RemotePath::Mock with 1 element"),
    (["mock", "a", "b"], "invalid length 2, expected 1 element in sequence"),
    (5, "invalid type: integer `5`, expected internally tagged enum RemotePath"),
    ("mock", 'invalid type: string "mock", expected internally tagged enum RemotePath'),
])
def test_remote_path_reading_errors(value, message):
    with pytest.raises(ValueError) as info:
        testing.remote_path_key(value)
    assert str(info.value) == message


# --- Weights ---------------------------------------------------------------

@pytest.mark.parametrize("value,written,pairs", [
    ([1, 0.5], [1.0, 0.5], [("1", False), ("0.5", False)]),
    ([{"weight": 2}, {"weight": 0.25, "invert": True}, {"weight": 1, "invert": None}],
     [{"weight": 2.0}, {"weight": 0.25, "invert": True}, {"weight": 1.0}],
     [("2", False), ("0.25", True), ("1", False)]),
    ([], [], []),
    ((0.1, 2 ** 64 - 1), [0.1, 18446744073709551615.0],
     [("0.1", False), ("18446744073709551615", False)]),
    ([{"weight": -1, "invert": False}], [{"weight": -1.0, "invert": False}], [("-1", False)]),
])
def test_weights(value, written, pairs):
    got_written, got_pairs = testing.weights_and_invert(value)
    assert got_written == written
    assert all(type(w) is float for w in got_written if not isinstance(w, dict))
    assert got_pairs == pairs


@pytest.mark.parametrize("value", [
    [1, {"weight": 1}],
    [{"invert": True}],
    [True],
    [1.5, "2"],
    [{"weight": 1, "invert": 1}],
    [float("nan")],
    5,
    None,
    {"weight": 1},
])
def test_weights_no_variant(value):
    with pytest.raises(ValueError) as info:
        testing.weights_and_invert(value)
    assert str(info.value) == "data did not match any variant of untagged enum Weights"


def test_weights_wider_than_64_bits_fail_while_buffering():
    # The value is buffered whole before either variant is tried, and
    # buffered content holds integers of at most 64 bits.
    with pytest.raises(ValueError) as info:
        testing.weights_and_invert([2 ** 64])
    assert str(info.value) == (
        "invalid type: integer `18446744073709551616` as u128, expected any value")
