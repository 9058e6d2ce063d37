#include "src/agent/completions/message/rich_content/file.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::rich_content {

void File::prepare() {
  for (std::optional<std::string>* f : {&file_data, &file_id, &filename, &file_url}) {
    if (*f && (*f)->empty()) f->reset();
  }
}

rng::BuildResult<File> File::random(rng::Unstructured& u) {
  return record::random_from_table<File>(u);
}

}  // namespace agent::completions::message::rich_content

template struct record::Traits<agent::completions::message::rich_content::File>;
