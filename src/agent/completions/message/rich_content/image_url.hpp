// ImageUrl: the image reference of an "image_url" content part, with an
// optional detail level.
//
// A plain value: `url` is any text (its form is never checked, an empty text
// is present); an absent `detail` is a state of its own, distinct from "auto".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::rich_content {

// ORDER ImageUrlDetail: the position of each value is its index when read by
// number and when drawn at random.
enum class ImageUrlDetail { kAuto, kLow, kHigh };

}  // namespace agent::completions::message::rich_content

template <>
struct record::EnumNames<agent::completions::message::rich_content::ImageUrlDetail> {
  static constexpr std::array<std::string_view, 3> names = {"auto", "low", "high"};
};

namespace agent::completions::message::rich_content {

struct ImageUrl {
  std::string url;
  std::optional<ImageUrlDetail> detail;

  static constexpr std::string_view record_name = "ImageUrl";
  static constexpr auto fields = record::fields(record::field<&ImageUrl::url>("url"),
                                                record::field<&ImageUrl::detail>("detail"));

  // How a Starlark program's dict becomes one (rich_content_starlark.cpp).
  static const functions::expression::starlark::Rows<ImageUrl> starlark_rows;

  friend bool operator==(const ImageUrl&, const ImageUrl&) = default;
};

}  // namespace agent::completions::message::rich_content
