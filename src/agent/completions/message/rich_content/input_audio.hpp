// InputAudio: the inline audio of an "input_audio" content part: the audio
// itself as text and the name of its format, both required, neither checked.
#pragma once

#include <string>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::rich_content {

struct InputAudio {
  std::string data;
  std::string format;

  static constexpr std::string_view record_name = "InputAudio";
  static constexpr auto fields = record::fields(record::field<&InputAudio::data>("data"),
                                                record::field<&InputAudio::format>("format"));

  // How a Starlark program's dict becomes one (rich_content_starlark.cpp).
  static const functions::expression::starlark::Rows<InputAudio> starlark_rows;

  friend bool operator==(const InputAudio&, const InputAudio&) = default;
};

}  // namespace agent::completions::message::rich_content
