/*
 * Maps a remote kind to its display text, and builds a RemotePath's lookup key by appending each
 * variant's fields to that text.
 */
#include "src/remote/remote_path.hpp"

#include <type_traits>

namespace remote {

std::string_view display(Remote r) {
  // The names are indexed by the enum's numeric value, so the enum and the array must keep the
  // same order.
  return record::EnumNames<Remote>::names[static_cast<size_t>(r)];
}

std::string RemotePath::key() const {
  std::string out(display(remote()));
  std::visit(
      [&](const auto& v) {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Mock>) {
          out.reserve(out.size() + 1 + v.name.size());
          out += '/';
          out += v.name;
        } else {
          // The 3 covers the three "/" separators.
          out.reserve(out.size() + 3 + v.owner.size() + v.repository.size() + v.commit.size());
          out += '/';
          out += v.owner;
          out += '/';
          out += v.repository;
          out += '/';
          out += v.commit;
        }
      },
      value);
  return out;
}

}  // namespace remote
