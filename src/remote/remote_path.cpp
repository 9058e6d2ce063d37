#include "src/remote/remote_path.hpp"

#include <type_traits>

namespace remote {

std::string_view display(Remote r) {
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

rng::BuildResult<RemotePath> RemotePath::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<RemotePath>(u, [&]() -> rng::BuildResult<RemotePath> {
    RemotePath out;
    switch (static_cast<Remote>(u.choose(3))) {
      case Remote::kGithub: {
        Github g;
        g.owner = u.string();
        g.repository = u.string();
        g.commit = u.string();
        out.value = std::move(g);
        break;
      }
      case Remote::kFilesystem: {
        Filesystem f;
        f.owner = u.string();
        f.repository = u.string();
        f.commit = u.string();
        out.value = std::move(f);
        break;
      }
      case Remote::kMock:
        out.value = Mock{u.string()};
        break;
    }
    return out;
  });
}

}  // namespace remote
