// Backslash escapes of the text formats the system reads: JSON strings
// (JMESPath quoted identifiers and literals among them) and Starlark string
// literals. Each format picks its one-letter escapes from one table, and
// reads hex digits and \u escapes here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace base::escape {

// The value of the hex digit c, or -1.
constexpr int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `n` hex digits at p into `value`; false, leaving value undefined,
// when fewer than n are there or one is no hex digit.
bool read_hex(const unsigned char* p, const unsigned char* end, int n, uint32_t& value);

// The one-letter escapes of one format: the byte each letter stands for.
class LetterEscapes {
 public:
  // `letters` are taken from the table of every letter any format knows.
  consteval explicit LetterEscapes(std::string_view letters) : byte_{} {
    byte_.fill(-1);
    for (char letter : letters) {
      bool known = false;
      for (const auto& [l, b] : kEveryLetter) {
        if (l == letter) {
          byte_[static_cast<unsigned char>(l)] = b;
          known = true;
        }
      }
      if (!known) throw "an escape letter no format knows";
    }
  }

  // The byte `letter` stands for, or -1 when the format has no such escape.
  constexpr int operator[](unsigned char letter) const {
    return letter < byte_.size() ? byte_[letter] : -1;
  }

 private:
  static constexpr std::pair<char, char> kEveryLetter[] = {
      {'a', '\a'}, {'b', '\b'},  {'f', '\f'},  {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
      {'v', '\v'}, {'\\', '\\'}, {'\'', '\''}, {'"', '"'},  {'/', '/'},
  };
  std::array<int16_t, 128> byte_;
};

inline constexpr LetterEscapes kJsonEscapes{"\"\\/bfnrt"};

enum class UnicodeEscape : uint8_t { kOk, kBadHex, kLoneSurrogate };

// Reads the JSON escape \uXXXX whose backslash is at p into `cp`, joining a
// high surrogate with the \uXXXX low surrogate that must follow it. On kOk
// p moves past what was read; on failure it stays, so that the whole escape
// is at fault.
UnicodeEscape read_json_unicode(const unsigned char*& p, const unsigned char* end, char32_t& cp);

}  // namespace base::escape
