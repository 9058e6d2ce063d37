// VideoUrl: the video reference of an "input_video" or "video_url" content
// part. `url` is any text; its form is never checked.
#pragma once

#include <string>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::rich_content {

struct VideoUrl {
  std::string url;

  static constexpr std::string_view record_name = "VideoUrl";
  static constexpr auto fields = record::fields(record::field<&VideoUrl::url>("url"));

  // How a Starlark program's dict becomes one (rich_content_starlark.cpp).
  static const functions::expression::starlark::Rows<VideoUrl> starlark_rows;

  friend bool operator==(const VideoUrl&, const VideoUrl&) = default;
};

}  // namespace agent::completions::message::rich_content
