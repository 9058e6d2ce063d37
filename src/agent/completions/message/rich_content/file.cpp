#include "src/agent/completions/message/rich_content/file.hpp"

namespace agent::completions::message::rich_content {

void File::prepare() {
  for (std::optional<std::string>* f : {&file_data, &file_id, &filename, &file_url}) {
    if (*f && (*f)->empty()) f->reset();
  }
}

rng::BuildResult<File> File::random(rng::Unstructured& u) {
  File out;
  std::optional<std::string>* const fields[] = {&out.file_data, &out.file_id, &out.filename,
                                                &out.file_url};
  for (auto* f : fields) {
    auto drawn = u.optional([](rng::Unstructured& v) { return v.string(); });
    if (!drawn.ok()) return base::err(drawn.error());
    *f = std::move(drawn).value();
  }
  return out;
}

}  // namespace agent::completions::message::rich_content
