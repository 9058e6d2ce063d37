// The rows of name-only members (descriptor.hpp, MemberKind kEnum and kTag):
// every enumeration and constant tag is read and written by its names alone,
// through these functions, with no code of its own type.
#include <cstdint>
#include <cstring>

#include "lib/record/descriptor.hpp"

namespace record {
namespace {

// The position an enumeration of `width` bytes holds, and its setter: an
// enumeration is stored as its underlying integer, whatever its width.
template <class I>
size_t load(const void* member) {
  I v;
  std::memcpy(&v, member, sizeof v);
  return static_cast<size_t>(v);
}
template <class I>
void store(void* member, size_t position) {
  const I v = static_cast<I>(position);
  std::memcpy(member, &v, sizeof v);
}

}  // namespace

Status read_enum_member(const MemberOps& ops, Source& s, void* member) {
  QUORUM_TRY(size_t position, detail::read_name(s, ops.names));
  switch (ops.width) {
    case 1:
      store<uint8_t>(member, position);
      break;
    case 2:
      store<uint16_t>(member, position);
      break;
    case 4:
      store<uint32_t>(member, position);
      break;
    default:
      store<uint64_t>(member, position);
      break;
  }
  return ok();
}

void write_enum_member(const MemberOps& ops, const void* member, Sink& s) {
  size_t position = 0;
  switch (ops.width) {
    case 1:
      position = load<uint8_t>(member);
      break;
    case 2:
      position = load<uint16_t>(member);
      break;
    case 4:
      position = load<uint32_t>(member);
      break;
    default:
      position = load<uint64_t>(member);
      break;
  }
  s.static_string(ops.names[position]);
}

Status read_tag_member(const MemberOps& ops, Source& s, void*) {
  QUORUM_CHECK(detail::read_name(s, ops.names));
  return ok();
}

void write_tag_member(const MemberOps& ops, const void*, Sink& s) { s.static_string(ops.names[0]); }

bool names_read(const MemberOps& ops, Source& s) {
  if (ops.optional && s.is_none()) return true;
  return detail::read_name(s, ops.names).ok();
}

}  // namespace record
