// Standard base64 (RFC 4648 alphabet, "=" padding) for the continuation text.
//
// The decoder is strict, so that a text decodes only when encoding its bytes
// gives the very same text: the length is a multiple of four, only the 64
// alphabet characters appear before the padding, the padding is exactly what
// the last group needs, and the unused low bits of the last data character
// are zero. Whitespace and line breaks are refused like any other character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace agent::continuation_base64 {

// Appends the encoding of `bytes` to `out`.
void encode(std::string_view bytes, std::string& out);

// The decoded bytes, or nullopt when `text` is not canonical base64.
std::optional<std::string> decode(std::string_view text);

}  // namespace agent::continuation_base64
