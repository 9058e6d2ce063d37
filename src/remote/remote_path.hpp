// remote::RemotePath: the locator of a definition stored elsewhere (a
// function, agent or profile), and remote::Remote, its kind.
//
// Forms: a union tagged by "remote" ("github", "filesystem" or "mock"), the
// tag first and then the variant's fields in declared order, to Python and to
// JSON alike:
//   {"remote": "github", "owner": ..., "repository": ..., "commit": ...}
//   {"remote": "mock", "name": ...}
// Read from a map or from a list [kind, field...]; every field is a required
// string, taken as it is (no trimming, empty allowed).
//
// key() is the text under which callers look a stored definition up. Fields
// are joined unescaped, so the key does not show where a field ends (owner
// "a/b" with repository "c" and owner "a" with repository "b/c" share a key).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "lib/record/record.hpp"

namespace remote {

// ORDER REMOTE: the variants of RemotePath follow this order.
enum class Remote { kGithub, kFilesystem, kMock };

// "github", "filesystem", "mock".
std::string_view display(Remote r);

struct RemotePath {
  struct Github {
    std::string owner;
    std::string repository;
    std::string commit;
    static constexpr std::string_view record_name = "RemotePath::Github";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Github::owner>("owner"),
                                                  record::field<&Github::repository>("repository"),
                                                  record::field<&Github::commit>("commit"));
    friend bool operator==(const Github&, const Github&) = default;
  };
  struct Filesystem {
    std::string owner;
    std::string repository;
    std::string commit;
    static constexpr std::string_view record_name = "RemotePath::Filesystem";
    static constexpr bool struct_variant = true;
    static constexpr auto fields =
        record::fields(record::field<&Filesystem::owner>("owner"),
                       record::field<&Filesystem::repository>("repository"),
                       record::field<&Filesystem::commit>("commit"));
    friend bool operator==(const Filesystem&, const Filesystem&) = default;
  };
  struct Mock {
    std::string name;
    static constexpr std::string_view record_name = "RemotePath::Mock";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Mock::name>("name"));
    friend bool operator==(const Mock&, const Mock&) = default;
  };

  // ORDER REMOTE
  std::variant<Github, Filesystem, Mock> value;
  static constexpr auto union_form =
      record::tagged("remote", "RemotePath", "github", "filesystem", "mock");
  static constexpr bool random_guard = true;

  Remote remote() const { return static_cast<Remote>(value.index()); }

  // The kind's display text, then each field in declared order, each
  // preceded by "/": "github/owner/repository/commit", "mock/name".
  std::string key() const;

  friend bool operator==(const RemotePath&, const RemotePath&) = default;
};

}  // namespace remote

template <>
struct record::EnumNames<remote::Remote> {
  // ORDER REMOTE
  static constexpr std::array<std::string_view, 3> names = {"github", "filesystem", "mock"};
};
