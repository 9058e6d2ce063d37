/*
 * Writes a remote path's union tag and variant name into its holder's open map, followed by the
 * variant's fields.
 */
#include "src/functions/flattened_locator.hpp"

namespace remote {

void write_entries(const RemotePath& path, record::Sink& s) {
  std::visit(
      [&](const auto& kind) {
        s.key(RemotePath::union_form.tag);
        s.string(RemotePath::union_form.names[path.value.index()]);
        record::write_entries(kind, s);
      },
      path.value);
}

}  // namespace remote
