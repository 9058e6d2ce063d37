// File: the file reference of a "file" content part. All four fields are
// optional texts, so an empty object is a File with nothing present.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::rich_content {

struct File {
  std::optional<std::string> file_data;
  std::optional<std::string> file_id;
  std::optional<std::string> filename;
  std::optional<std::string> file_url;

  static constexpr std::string_view record_name = "File";
  static constexpr auto fields = record::fields(
      record::field<&File::file_data>("file_data"), record::field<&File::file_id>("file_id"),
      record::field<&File::filename>("filename"), record::field<&File::file_url>("file_url"));

  // How a Starlark program's dict becomes one (rich_content_starlark.cpp).
  static const functions::expression::starlark::Rows<File> starlark_rows;

  // Canonical form: every field holding the empty string becomes absent.
  void prepare();
  // Whether no field is present.
  bool is_empty() const { return !file_data && !file_id && !filename && !file_url; }

  friend bool operator==(const File&, const File&) = default;
};

}  // namespace agent::completions::message::rich_content
