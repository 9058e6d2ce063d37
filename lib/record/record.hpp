// The record framework: a record states its form once, as a table of fields,
// and everything generic (reading from any Source, writing to any Sink,
// drawing at random) is derived from that table.
//
//   // image_url.hpp: the whole of a record without rules of its own
//   struct ImageUrl {
//     std::string url;
//     std::optional<Detail> detail;
//     static constexpr std::string_view record_name = "ImageUrl";
//     static constexpr auto fields = record::fields(
//         record::field<&ImageUrl::url>("url"),
//         record::field<&ImageUrl::detail>("detail"));
//     static const functions::expression::starlark::Rows<ImageUrl> starlark_rows;
//   };
//
// The table becomes a constant descriptor (descriptor.hpp: each field's key,
// member offset, flags and the operations of its member type), and one
// compiled walker per operation walks every record's descriptor
// (record_walker.cpp, union_walker.cpp). Nothing is instantiated per record
// beyond the constants and thin calls into the walkers (and, per union, the
// two functions that make it hold an alternative and find the one it holds);
// a file that reads, writes or draws a record needs only its header (and, to
// draw one holding decimals or free JSON values, src/random_values.hpp).
//
// Random draws: lib/record/random.hpp. Starlark readers from row tables:
// src/functions/expression/starlark/rows.hpp. Compiling an expression record
// into its plain record: src/functions/expression/compile_record.hpp.
//
// Forms (each chosen by what the type declares):
//  - record: `record_name` + `fields`. Read from a map (keys by text, bytes or
//    position number; unknown keys skipped unread; a repeated key fails even
//    when its first value was null; then the first missing required field in
//    declared order fails) or from a sequence of the field values in declared
//    order: from buffered content always, from a Python object only when the
//    record says `positional_from_python = true`. A field marked flatten() (a
//    record or union held directly) is read, after the holder's own fields,
//    from the entries the holder did not claim (from a source with buffered
//    content's rules, the holder's map again without its own keys; from a
//    Python object, the entries set aside as the walk met them:
//    lib/record/rest_source.hpp); such a record has no positional form.
//    Optional members
//    (std::optional) are absent when the key is missing or the value is null
//    and are left out when written, unless marked write_null().
//    `struct_variant = true` makes the body of a union variant say "struct
//    variant U::V" in its texts.
//  - name-only enumeration: a C++ enum with `record::EnumNames<E>` specialised.
//    Read from its name, or from a one-entry map {name: null} whose key may
//    also be bytes or the position number; in buffered content a bare value
//    of another kind fails with "..., expected string or map".
//  - constant tag: a member of type record::Tag<"text">, whose value is always
//    that text; read, written and drawn as an enumeration of that one name.
//  - union: a struct holding `std::variant<...> value` with a `union_form` of
//    record::tagged (tag field in the map or first in a sequence),
//    record::external (a single-key map {name: payload}) or record::untagged
//    (alternatives tried in order with buffered content's rules: in place
//    where the source can show its value so (Source::read_untagged), else
//    on a buffered copy; a record alternative is passed over when a cheap
//    look shows it cannot read, and `.discriminated_by(field)` names a field
//    whose value alone decides which alternatives to try;
//    `.wide_ints_unmatched()`: an integer beyond 64 bits in the value fails
//    with the union's no-match text, not with the text of buffering it).
//  - anything else with record::Traits<T> specialised (decimal readers etc.).
//  - record::Box<T>: a deep-copying heap box for self-containing records.
//
// Field policies: field<&T::m, Policy>(...) reads and writes the member (or,
// for std::optional<U>, the U inside) through Policy::read(Source&) ->
// Result<U> and Policy::write(const U&, Sink&), instead of Traits<U>. A
// policy of a non-optional member may add `static bool skip(const U&)`: the
// field is left out when written while it returns true.
//
// never_written(): the field is read and drawn like any other but left out
// of every written form (Python, compact JSON, values).
//
// with_default(): a missing key, or a missing trailing value of the sequence
// form, gives the member's default (the value-initialised record's member).
//
// Files: table.hpp (declaring forms), record_traits.hpp (the readers and
// writers of records, enumerations and unions), value_traits.hpp (scalars,
// lists, maps, boxes, free JSON values), random.hpp (random constructors
// from the tables); this header gathers them with the whole-value
// conveniences below.
#pragma once

#include <string>

#include "lib/json/value.hpp"
#include "lib/record/content.hpp"
#include "lib/record/content_source.hpp"
#include "lib/record/record_traits.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/table.hpp"
#include "lib/record/value_traits.hpp"

namespace record {

// ---------------------------------------------------------------------------
// Whole-value conveniences.

// The compact JSON text of a value, appended to `out`.
template <class T>
void write_json(const T& v, std::string& out) {
  JsonSink sink(out);
  Traits<T>::write(v, sink);
}
template <class T>
std::string to_json(const T& v) {
  std::string out;
  write_json(v, out);
  return out;
}
template <class T>
json::Value to_value(const T& v) {
  ValueSink sink;
  Traits<T>::write(v, sink);
  return sink.take();
}

// Reads a T from buffered content (strict rules).
template <class T>
Result<T> from_content(const Content& c) {
  ContentSource s(c);
  return Traits<T>::read(s);
}

// Content of a json::Value (non-negative integers as u64, negative as i64).
Content content_from_json(const json::Value& v);

}  // namespace record
