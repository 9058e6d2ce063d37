/*
 * Canonicalises a File: each field holding the empty string becomes absent.
 */
#include "src/agent/completions/message/rich_content/file.hpp"

namespace agent::completions::message::rich_content {

void File::prepare() {
  for (std::optional<std::string>* f : {&file_data, &file_id, &filename, &file_url}) {
    if (*f && (*f)->empty()) f->reset();
  }
}

}  // namespace agent::completions::message::rich_content
