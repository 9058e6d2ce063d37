// PyContentView: a Python object read in place with buffered content's rules.
//
// Untagged and internally tagged unions, and the members a record holds
// flattened, read their value with the strict rules of buffered content (a
// boolean must be a boolean, ...). Buffering a whole definition or message
// only to read it once, or once per alternative, costs a copy of every key
// and text; instead survey() checks the object once, and the reader reads it
// through this view: for None, bools, exact ints within 64 bits, floats,
// strs, dicts with str keys, lists and tuples it does what a ContentSource
// would do with the content PySource::buffer() builds from the object,
// succeeding and failing alike (the same failure texts), any number of times
// over.
//
// Invariants:
//  1. A view is only made over an object that survey() found kViewable, at
//     the same depth and with the same left-out key; everything below it is
//     then of the kinds above, within the depth limit, and already charged
//     to the read's budget, so the view charges nothing.
//  2. Reading through a view runs no user code and makes no Python object,
//     so nothing the survey saw can change while the view is read: the view
//     walks dicts and lists by borrowed references, as the survey's outline
//     holds them where it has them.
//
// Requires: the interpreter lock is held; the object outlives the view.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "lib/record/rest_source.hpp"
#include "lib/record/source.hpp"
#include "python_module/py_source.hpp"
#include "python_module/python.hpp"

namespace pymod {

// What a survey saw of the dicts, lists and tuples it walked, so that views
// walk them again without asking the interpreter: each container's entries
// stand together, after a head entry that holds their count.
inline constexpr uint32_t kNotOutlined = UINT32_MAX;
struct OutlineEntry {
  PyObject* value;  // borrowed; null in a head entry
  const char* key;  // a dict entry's key text, as the view gives it
  uint32_t size;    // the key text's size; a head entry's count
  uint32_t below;   // where the value's own entries stand, or kNotOutlined
};

// A growing array of outline entries.
struct OutlineBuffer {
  std::unique_ptr<OutlineEntry[]> data;
  size_t size = 0;
  size_t capacity = 0;

  // Room for `n` more entries past `size`, where the returned pointer points.
  OutlineEntry* room(size_t n) {
    if (n > capacity - size) grow(n);
    return data.get() + size;
  }

 private:
  void grow(size_t n);
};

// The outline of one survey, in a buffer kept per thread for the next one.
// Views over the surveyed object read it for as long as it lives.
class Outline {
 public:
  Outline();
  ~Outline();
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;

  OutlineBuffer& buffer() { return *buffer_; }
  const OutlineEntry* data() const { return buffer_->data.get(); }
  // Where the surveyed object's own entries stand; kNotOutlined when it is
  // no container or the outline could not hold it.
  uint32_t root() const { return buffer_->size == 0 ? kNotOutlined : 0; }

 private:
  OutlineBuffer* buffer_;
};

// How an object would fare in PySource::buffer(), told without buffering it.
enum class Survey : uint8_t {
  // Buffering would succeed without running user code, and a view reads the
  // object as its buffered content reads.
  kViewable,
  // As kViewable, but for integers beyond 64 bits, which buffered content
  // cannot hold.
  kWide,
  // Anything else: left to buffering, which reports it in its own order.
  kOther,
};

// Surveys `obj` at `depth`, without its entry `skip` when it is a dict
// (empty: none). kViewable takes from `budget` what buffering would take
// (values and bytes of text); otherwise `budget` is left unchanged. The
// containers met are recorded in `outline` (an empty one) while it has room.
Survey survey(PyObject* obj, int depth, std::string_view skip, ReadBudget& budget,
              Outline& outline);
// As survey(), recording after what `outline` already holds: `at` is where
// the object's own entries stand (kNotOutlined when they are not recorded).
// Unless kViewable, the outline is left as it was.
Survey survey_more(PyObject* obj, int depth, ReadBudget& budget, Outline& outline, uint32_t& at);

// Whether PySource reads `obj` at `depth` without running user code,
// whatever it reads it as: it holds only exact built-in types a survey sees
// (subclasses excluded: the Python rules may call their methods), within
// the values left in `budget`, which is not charged.
bool reads_without_code(PyObject* obj, int depth, const ReadBudget& budget);

class PyContentView final : public record::StrictSource {
 public:
  // `skip`: a key left out of the object's entries when it is a dict (the
  // tag of the union whose body this is); empty for none. `outline`, `at`:
  // the survey's outline and where the object's entries stand in it, if
  // they do. Requires: the survey of (obj, depth, skip) found kViewable.
  PyContentView(PyObject* obj, int depth, std::string_view skip = {},
                const OutlineEntry* outline = nullptr, uint32_t at = kNotOutlined)
      : obj_(obj), depth_(depth), skip_(skip), outline_(outline), at_(at) {}
  // A map of entries that stand at `at` in `outline` and in no dict (the
  // entries PyUnclaimed set aside), read as the map buffering them makes.
  // Requires: each entry's value was surveyed kViewable at `depth` + 1,
  // where its `below` says.
  static PyContentView set_aside(int depth, const OutlineEntry* outline, uint32_t at) {
    return PyContentView(nullptr, depth, {}, outline, at);
  }

  record::Status read_any(record::Visitor& v) override;
  bool is_none() override { return obj_ == Py_None; }
  record::Result<bool> read_bool() override;
  record::Result<__int128> read_integer(std::string_view expected) override;
  record::Result<double> read_f64() override;
  record::Result<std::string> read_string() override;
  record::Status read_enum(
      record::Expected expected,
      base::FunctionRef<record::Status(const record::Key&, record::Source* payload)> variant)
      override;
  record::Result<record::Content> buffer() override;
  std::optional<record::Status> read_tagged(
      std::string_view tag,
      base::FunctionRef<record::Status(record::Source& tag_value, record::Source& body)> read)
      override;
  record::Probe probe(std::string_view name,
                      base::FunctionRef<bool(record::Source&)> accept) override;
  record::Kinds kinds() override;

 private:
  // The object's entries in the survey's outline; null when not outlined.
  const OutlineEntry* entries() const { return at_ == kNotOutlined ? nullptr : outline_ + at_; }
  // How many entries a map view shows.
  size_t entry_count() const;

  // Null for entries set aside (set_aside()).
  PyObject* obj_;
  int depth_;
  std::string_view skip_;
  const OutlineEntry* outline_;
  uint32_t at_;
};

// The entries of a record's map read from Python that its own fields leave
// unclaimed (record::Unclaimed), set aside in place: each value is surveyed
// where the walk meets it, taking from the read's budget what buffering it
// would take, and the flattened members read them through views, as they
// would read the buffered copies.
//
// Views read what their survey saw only if no user code runs from the
// survey to their reads (invariant 2 covers the reads themselves), yet the
// walk goes on reading the holder's own fields with the Python rules in
// between. So as long as entries are held in place:
//  1. an own field's value is read only when reads_without_code() vouches
//     for it, and the read's polls run no signal handler (ReadBudget::quiet);
//  2. otherwise, and at the first value a survey does not find viewable, the
//     entries held so far are copied into buffered content (what buffering
//     them where they stood would have made, since nothing has changed them),
//     and the rest of the walk buffers as record::Unclaimed does; that value's
//     buffering then fails, where it fails, exactly as before.
//
// Requires: the sources handed to keep() and before_own() are the PySources
// of a PyPairsAccess's entries, whose keys and values it holds for as long
// as this lives.
class PyUnclaimed final : public record::Unclaimed {
 public:
  // `depth`: the holder's; `budget`: the read's.
  PyUnclaimed(int depth, ReadBudget& budget)
      : depth_(depth), budget_(budget), was_quiet_(budget.quiet) {}
  ~PyUnclaimed() override { budget_.quiet = was_quiet_; }

  record::Status keep(const record::Key& key, record::Source& value) override;
  record::Status before_own(record::Source& value) override;
  record::Status read(base::FunctionRef<record::Status(record::Source& rest)> read) override;

 private:
  // Gives up holding entries in place: copies those held into buffered
  // content.
  record::Status copy_out();

  int depth_;
  ReadBudget& budget_;
  bool was_quiet_;
  bool in_place_ = true;
  Outline outline_;
  // The entries held in place, in order; each `below` points into outline_.
  std::vector<OutlineEntry> held_;
};

}  // namespace pymod
