#include "python_module/py_content_view.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "lib/record/content_source.hpp"
#include "python_module/errors.hpp"
#include "python_module/exact_walk.hpp"
#include "python_module/interrupts.hpp"
#include "python_module/static_names.hpp"

namespace pymod {
namespace {

using record::Expected;
using record::fail;
using record::Message;
using record::ok;
using record::Result;
using record::Status;
using record::Unexpected;

// How the buffered content of an object would be seen.
// Its first kinds stand as their exact kinds do (exact_walk.hpp), an int
// as kI64 until told apart.
enum class Simple { kStr, kMap, kI64, kSeq, kF64, kNone, kBool, kOther, kU64, kWide };
static_assert(static_cast<int>(Simple::kStr) == static_cast<int>(Exact::kStr) &&
              static_cast<int>(Simple::kMap) == static_cast<int>(Exact::kDict) &&
              static_cast<int>(Simple::kI64) == static_cast<int>(Exact::kInt) &&
              static_cast<int>(Simple::kSeq) == static_cast<int>(Exact::kSeq) &&
              static_cast<int>(Simple::kF64) == static_cast<int>(Exact::kFloat) &&
              static_cast<int>(Simple::kNone) == static_cast<int>(Exact::kNone) &&
              static_cast<int>(Simple::kBool) == static_cast<int>(Exact::kBool) &&
              static_cast<int>(Simple::kOther) == static_cast<int>(Exact::kOther));

struct Seen {
  Simple kind = Simple::kOther;
  int64_t i = 0;
  uint64_t u = 0;
};

// An exact int: within 64 bits signed, unsigned, or beyond (kWide).
Seen see_int(PyObject* o) {
  const IntFit fit = int_fit(o);
  const Simple kind = fit.kind == IntFit::kI64   ? Simple::kI64
                      : fit.kind == IntFit::kU64 ? Simple::kU64
                                                 : Simple::kWide;
  return Seen{kind, fit.i, fit.u};
}

// Only exact types (and str subclasses, which buffer as text) are seen in
// place; an int beyond 64 bits fails to buffer. The commonest types are
// told first, by their type pointer.
inline Seen see(PyObject* o) {
  const Exact kind = exact_kind(o);
  if (kind == Exact::kInt) return see_int(o);
  if (kind == Exact::kOther && PyUnicode_Check(o)) return Seen{Simple::kStr};
  return Seen{static_cast<Simple>(kind)};
}

// The UTF-8 text of a str the survey has seen: already encoded, so this
// cannot fail.
std::string_view text_of(PyObject* str) {
  std::string_view text;
  utf8_text(str, text);
  return text;
}

// The invalid-type failure buffered content gives for a seen object.
Status mismatch(PyObject* o, const Seen& s, Expected expected) {
  Unexpected unexpected = Unexpected::text("map");
  switch (s.kind) {
    case Simple::kNone:
      unexpected = Unexpected::text("unit value");
      break;
    case Simple::kBool:
      unexpected = Unexpected::boolean(o == Py_True);
      break;
    case Simple::kI64:
      unexpected = Unexpected::i64(s.i);
      break;
    case Simple::kU64:
      unexpected = Unexpected::u64(s.u);
      break;
    case Simple::kF64:
      unexpected = Unexpected::f64(PyFloat_AsDouble(o));
      break;
    case Simple::kStr:
      unexpected = Unexpected::str(text_of(o));
      break;
    case Simple::kSeq:
      unexpected = Unexpected::text("sequence");
      break;
    case Simple::kWide:
    case Simple::kMap:
    case Simple::kOther:
      break;
  }
  return fail(Message::invalid_type(std::move(unexpected), expected));
}

// The text of a key the survey has seen; a field name or tag this module
// made is known without asking the interpreter.
std::string_view key_text_of(PyObject* str) {
  std::string_view text;
  if (static_name_text(str, text)) return text;
  return text_of(str);
}

// Up to this many entries, a probe looks through an outlined dict's keys
// rather than asking the dict.
constexpr uint32_t kScannedEntries = 16;

// Items and entries views pass before they look for a pending SIGINT.
// Guarded by the interpreter lock, which a call holds throughout: a call's
// views count down without another thread's in between, as with a count
// per thread, and a plain static costs no thread-local lookup per view.
uint32_t views_until_poll = kReadPollValues;

// Counts one item or entry viewed; every kReadPollValues, fails when a
// SIGINT is pending. A view holds borrowed references and must run no
// Python code, so the signal's handler is left to the call's frame
// (interrupt_noted_quietly()).
Status viewed_one() {
  if (--views_until_poll != 0) return ok();
  views_until_poll = kReadPollValues;
  return interrupt_noted_quietly() ? fail(Message::pending()) : ok();
}

// Surveyed objects hold nothing else; a view never meets one.
Status not_in_place() { return fail("not readable in place"); }

class ViewMapAccess final : public record::MapAccess {
 public:
  // `outlined`: the dict's entries in the survey's outline (their head), or
  // null to walk the dict itself.
  ViewMapAccess(PyObject* dict, size_t size, std::string_view skip, int depth,
                const OutlineEntry* outline, const OutlineEntry* outlined)
      : dict_(dict),
        size_(size),
        skip_(skip),
        depth_(depth),
        outline_(outline),
        outlined_(outlined) {}
  size_t size() const override { return size_; }
  Result<bool> next(base::FunctionRef<Status(const record::Key&, record::Source&)> entry) override {
    if (outlined_) {
      for (;;) {
        if (pos_ >= outlined_->size) return false;
        const OutlineEntry& e = outlined_[1 + pos_++];
        if (!skipped(e)) {
          QUORUM_CHECK(viewed_one());
          QUORUM_CHECK(visit(e, entry));
          return true;
        }
      }
    }
    PyObject *k = nullptr, *v = nullptr;
    for (;;) {
      if (!PyDict_Next(dict_, &pos_, &k, &v)) return false;
      const std::string_view text = key_text_of(k);
      if (skip_.empty() || text != skip_) {
        QUORUM_CHECK(viewed_one());
        PyContentView value(v, depth_ + 1);
        QUORUM_CHECK(entry(record::Key{record::Key::Kind::kStr, text, 0}, value));
        return true;
      }
    }
  }
  Status for_each(base::FunctionRef<Status(const record::Key&, record::Source&)> entry) override {
    if (!outlined_) return MapAccess::for_each(entry);
    for (; pos_ < outlined_->size; ++pos_) {
      const OutlineEntry& e = outlined_[1 + pos_];
      if (skipped(e)) continue;
      QUORUM_CHECK(viewed_one());
      QUORUM_CHECK(visit(e, entry));
    }
    return ok();
  }

 private:
  bool skipped(const OutlineEntry& e) const {
    return !skip_.empty() && std::string_view(e.key, e.size) == skip_;
  }
  Status visit(const OutlineEntry& e,
               base::FunctionRef<Status(const record::Key&, record::Source&)> entry) const {
    PyContentView value(e.value, depth_ + 1, {}, outline_, e.below);
    return entry(record::Key{record::Key::Kind::kStr, std::string_view(e.key, e.size), 0}, value);
  }

  PyObject* dict_;
  size_t size_;
  std::string_view skip_;
  int depth_;
  const OutlineEntry* outline_;
  const OutlineEntry* outlined_;
  Py_ssize_t pos_ = 0;
};

class ViewSeqAccess final : public record::SeqAccess {
 public:
  // `outlined`: as for ViewMapAccess.
  ViewSeqAccess(PyObject* seq, int depth, const OutlineEntry* outline, const OutlineEntry* outlined)
      : items_(seq),
        size_(static_cast<size_t>(items_.size())),
        depth_(depth),
        outline_(outline),
        outlined_(outlined) {}
  size_t size() const override { return size_; }
  Result<bool> next(base::FunctionRef<Status(record::Source&)> item) override {
    if (i_ >= size_) return false;
    QUORUM_CHECK(visit(i_++, item));
    return true;
  }
  Status for_each(base::FunctionRef<Status(record::Source&)> item) override {
    for (; i_ < size_; ++i_) QUORUM_CHECK(visit(i_, item));
    return ok();
  }

 private:
  Status visit(size_t i, base::FunctionRef<Status(record::Source&)> item) const {
    QUORUM_CHECK(viewed_one());
    if (outlined_) {
      const OutlineEntry& e = outlined_[1 + i];
      PyContentView value(e.value, depth_ + 1, {}, outline_, e.below);
      return item(value);
    }
    PyContentView value(items_[static_cast<Py_ssize_t>(i)], depth_ + 1);
    return item(value);
  }

  ExactItems items_;
  size_t size_;
  int depth_;
  const OutlineEntry* outline_;
  const OutlineEntry* outlined_;
  size_t i_ = 0;
};

// How many entries of a dict a view shows: a left-out key is always there
// (it is the tag the view was made for).
size_t entry_count(PyObject* dict, std::string_view skip) {
  return static_cast<size_t>(PyDict_Size(dict)) - (skip.empty() ? 0 : 1);
}

// How a view's object is seen; entries set aside (no object) are a map.
Seen seen_of(PyObject* o) {
  if (!o) return Seen{Simple::kMap};
  return see(o);
}

// The survey's walk: `left` is what is left of the read's budget, taken as
// PySource::buffer() would take it; `wide` notes integers beyond 64 bits.
bool viewable_at(PyObject* o, int depth, std::string_view skip, ReadBudget& left, bool& wide);

// A str value's text, taken from the budget and noted for the read. The
// views over what a survey found viewable read these texts without noting
// them again.
bool take_text(PyObject* str, ReadBudget& left) {
  std::string_view text;
  if (!utf8_of(str, text) || !left.spend_bytes(text.size())) return false;
  left.note_text(str, text);
  return true;
}

// An item or entry value: scalars of exact types are settled here, without
// a call per value; anything else is walked at `depth`.
inline bool viewable_item(PyObject* o, int depth, ReadBudget& left, bool& wide) {
  if (depth > kMaxNesting) return false;
  switch (exact_kind(o)) {
    case Exact::kStr:
      return take_text(o, left);
    case Exact::kInt:
      if (int_fit(o).kind == IntFit::kWide) wide = true;
      return true;
    case Exact::kFloat:
    case Exact::kNone:
    case Exact::kBool:
      return true;
    case Exact::kDict:
    case Exact::kSeq:
    case Exact::kOther:
      break;
  }
  return viewable_at(o, depth, {}, left, wide);
}

// Walks a dict's entries as the survey takes them: each key an exact str
// (looking such a dict up runs no user code), its text charged to `left`
// with its entry; `entry(value, key text)` is called for each but the
// left-out key `skip`. False as soon as a key or `entry` is refused.
template <class Entry>
bool survey_entries(PyObject* dict, std::string_view skip, ReadBudget& left, Entry&& entry) {
  Py_ssize_t pos = 0;
  PyObject *k = nullptr, *v = nullptr;
  while (PyDict_Next(dict, &pos, &k, &v)) {
    if (Py_TYPE(k) != &PyUnicode_Type) return false;
    std::string_view key;
    if (!left.key_text(k, key)) {
      PyErr_Clear();
      return false;
    }
    if (!skip.empty() && key == skip) continue;
    if (!left.spend_value() || !left.spend_bytes(key.size())) return false;
    if (!entry(v, key)) return false;
  }
  return true;
}

// Walks the items of an exact list or tuple as the survey takes them: each
// charged to `left` as one value, then handed to `item(value)`. False as
// soon as the budget or `item` refuses one.
template <class Item>
bool survey_items(PyObject* seq, ReadBudget& left, Item&& item) {
  const ExactItems items(seq);
  const Py_ssize_t n = items.size();
  for (Py_ssize_t i = 0; i < n; ++i) {
    if (!left.spend_value() || !item(items[i])) return false;
  }
  return true;
}

bool viewable_at(PyObject* o, int depth, std::string_view skip, ReadBudget& left, bool& wide) {
  if (depth > kMaxNesting) return false;
  const PyTypeObject* type = Py_TYPE(o);
  if (type == &PyDict_Type) {
    return survey_entries(o, skip, left, [&](PyObject* v, std::string_view) {
      return viewable_item(v, depth + 1, left, wide);
    });
  }
  if (type == &PyList_Type || type == &PyTuple_Type) {
    return survey_items(o, left,
                        [&](PyObject* v) { return viewable_item(v, depth + 1, left, wide); });
  }
  const Seen s = see(o);
  switch (s.kind) {
    case Simple::kNone:
    case Simple::kBool:
    case Simple::kI64:
    case Simple::kU64:
    case Simple::kF64:
      return true;
    case Simple::kWide:
      wide = true;
      return true;
    case Simple::kStr:
      return take_text(o, left);
    case Simple::kMap:
    case Simple::kSeq:
    case Simple::kOther:
      break;
  }
  return false;
}

// The most entries one outline holds: past it, containers are walked but
// not recorded, and their views walk them themselves.
constexpr size_t kMaxOutlined = size_t{1} << 15;

bool is_container(PyObject* o) {
  const PyTypeObject* type = Py_TYPE(o);
  return type == &PyDict_Type || type == &PyList_Type || type == &PyTuple_Type;
}

// As viewable_at, and records the entries of `o`, when it is a container
// that fits, in `out`, then those of the containers below it, each after
// its holder's; `at` is where its entries stand (kNotOutlined when they are
// not recorded). The walk takes from `left` what viewable_at takes, and
// fails alike: only the order in which it meets the values differs.
bool outline_at(PyObject* o, int depth, std::string_view skip, ReadBudget& left, bool& wide,
                OutlineBuffer& out, uint32_t& at) {
  at = kNotOutlined;
  if (depth > kMaxNesting) return false;
  if (!is_container(o)) return viewable_at(o, depth, skip, left, wide);
  const bool dict = Py_TYPE(o) == &PyDict_Type;
  const auto n = static_cast<size_t>(dict ? PyDict_Size(o) : ExactItems(o).size());
  if (n >= kMaxOutlined - out.size) return viewable_at(o, depth, skip, left, wide);
  // Scalars are settled in this pass, containers in the next, once this
  // container's entries stand together.
  OutlineEntry* const head = out.room(n + 1);
  OutlineEntry* w = head + 1;
  size_t containers = 0;
  const auto settle = [&](PyObject* v) {
    if (!is_container(v)) return viewable_item(v, depth + 1, left, wide);
    ++containers;
    return depth + 1 <= kMaxNesting;
  };
  const bool taken =
      dict ? survey_entries(o, skip, left,
                            [&](PyObject* v, std::string_view key) {
                              if (!settle(v)) return false;
                              *w++ = OutlineEntry{v, key.data(), static_cast<uint32_t>(key.size()),
                                                  kNotOutlined};
                              return true;
                            })
           : survey_items(o, left, [&](PyObject* item) {
               if (!settle(item)) return false;
               *w++ = OutlineEntry{item, nullptr, 0, kNotOutlined};
               return true;
             });
  if (!taken) return false;
  const auto count = static_cast<size_t>(w - head - 1);
  *head = OutlineEntry{nullptr, nullptr, static_cast<uint32_t>(count), kNotOutlined};
  const size_t first = out.size;
  out.size += count + 1;
  for (size_t i = first + 1; containers > 0 && i <= first + count; ++i) {
    // Read through out.data each time: recording below may move it.
    PyObject* v = out.data[i].value;
    if (!is_container(v)) continue;
    --containers;
    uint32_t below = kNotOutlined;
    if (!outline_at(v, depth + 1, {}, left, wide, out, below)) return false;
    out.data[i].below = below;
  }
  at = static_cast<uint32_t>(first);
  return true;
}

// Up to this many entries (1.5 MiB) are kept, in all of a thread's spare
// buffers together, for the next outlines: the outline of a large
// accumulation (up to kMaxOutlined entries) is reused from call to call
// rather than grown and faulted in afresh, and anything larger is freed.
constexpr size_t kKeptOutlineEntries = size_t{1} << 16;

// A few spare outline buffers per thread, lent to the outlines alive and
// freed with the thread.
class SpareOutlines {
 public:
  ~SpareOutlines();
  OutlineBuffer* take() {
    if (count_ == 0) return new OutlineBuffer();
    OutlineBuffer* buffer = buffers_[--count_];
    kept_ -= buffer->capacity;
    return buffer;
  }
  void give(OutlineBuffer* buffer) {
    if (count_ < kKept && buffer->capacity <= kKeptOutlineEntries - kept_) {
      buffer->size = 0;
      kept_ += buffer->capacity;
      buffers_[count_++] = buffer;
    } else {
      delete buffer;
    }
  }

 private:
  static constexpr size_t kKept = 4;
  OutlineBuffer* buffers_[kKept];
  size_t count_ = 0;
  size_t kept_ = 0;  // the spares' capacity, in entries
};

thread_local SpareOutlines spare_outlines;
// Set once the thread's spares are gone: an outline ending later in the
// thread's exit frees its own buffer.
thread_local bool spare_outlines_closed = false;

SpareOutlines::~SpareOutlines() {
  spare_outlines_closed = true;
  for (size_t i = 0; i < count_; ++i) delete buffers_[i];
}

}  // namespace

void OutlineBuffer::grow(size_t n) {
  const size_t wanted = std::max({size + n, 2 * capacity, size_t{64}});
  auto more = std::make_unique_for_overwrite<OutlineEntry[]>(wanted);
  if (size > 0) std::memcpy(more.get(), data.get(), size * sizeof(OutlineEntry));
  data = std::move(more);
  capacity = wanted;
}

Outline::Outline() : buffer_(spare_outlines_closed ? new OutlineBuffer() : spare_outlines.take()) {}

Outline::~Outline() {
  if (spare_outlines_closed) {
    delete buffer_;
  } else {
    spare_outlines.give(buffer_);
  }
}

Survey survey(PyObject* obj, int depth, std::string_view skip, ReadBudget& budget,
              Outline& outline) {
  ReadBudget left = budget;
  bool wide = false;
  uint32_t root = kNotOutlined;
  if (!outline_at(obj, depth, skip, left, wide, outline.buffer(), root)) {
    outline.buffer().size = 0;
    return Survey::kOther;
  }
  if (wide) return Survey::kWide;
  budget = left;
  return Survey::kViewable;
}

Survey survey_more(PyObject* obj, int depth, ReadBudget& budget, Outline& outline, uint32_t& at) {
  OutlineBuffer& out = outline.buffer();
  const size_t before = out.size;
  ReadBudget left = budget;
  bool wide = false;
  if (!outline_at(obj, depth, {}, left, wide, out, at) || wide) {
    out.size = before;
    at = kNotOutlined;
    return wide ? Survey::kWide : Survey::kOther;
  }
  budget = left;
  return Survey::kViewable;
}

namespace {

// reads_without_code()'s walk; `left` bounds it however the object shares
// its parts.
bool plain_at(PyObject* o, int depth, ReadBudget& left) {
  if (depth > kMaxNesting) return false;
  const PyTypeObject* type = Py_TYPE(o);
  if (exact_scalar(o)) return true;
  if (type == &PyDict_Type) {
    Py_ssize_t pos = 0;
    PyObject *k = nullptr, *v = nullptr;
    while (PyDict_Next(o, &pos, &k, &v)) {
      if (Py_TYPE(k) != &PyUnicode_Type || !left.spend_value() || !plain_at(v, depth + 1, left)) {
        return false;
      }
    }
    return true;
  }
  if (type == &PyList_Type || type == &PyTuple_Type) {
    return survey_items(o, left, [&](PyObject* v) { return plain_at(v, depth + 1, left); });
  }
  return false;
}

}  // namespace

bool reads_without_code(PyObject* obj, int depth, const ReadBudget& budget) {
  ReadBudget left = budget;
  left.texts = nullptr;
  return plain_at(obj, depth, left);
}

size_t PyContentView::entry_count() const {
  if (obj_) return pymod::entry_count(obj_, skip_);
  return entries()->size;
}

Status PyContentView::read_any(record::Visitor& v) {
  const Seen s = seen_of(obj_);
  switch (s.kind) {
    case Simple::kNone:
      return v.visit_none();
    case Simple::kBool:
      return v.visit_bool(obj_ == Py_True);
    case Simple::kI64:
      return v.visit_i64(s.i);
    case Simple::kU64:
      return v.visit_u64(s.u);
    case Simple::kF64:
      return v.visit_f64(PyFloat_AsDouble(obj_));
    case Simple::kStr:
      return v.visit_str(text_of(obj_));
    case Simple::kMap: {
      ViewMapAccess map(obj_, entry_count(), skip_, depth_, outline_, entries());
      return v.visit_map(map);
    }
    case Simple::kSeq: {
      ViewSeqAccess seq(obj_, depth_, outline_, entries());
      return v.visit_seq(seq);
    }
    case Simple::kWide:
    case Simple::kOther:
      break;
  }
  return not_in_place();
}

Result<bool> PyContentView::read_bool() {
  const Seen s = seen_of(obj_);
  if (s.kind == Simple::kBool) return obj_ == Py_True;
  return base::err(mismatch(obj_, s, "a boolean").error());
}

Result<__int128> PyContentView::read_integer(std::string_view expected) {
  const Seen s = seen_of(obj_);
  if (s.kind == Simple::kI64) return static_cast<__int128>(s.i);
  if (s.kind == Simple::kU64) return static_cast<__int128>(s.u);
  return base::err(mismatch(obj_, s, expected).error());
}

Result<double> PyContentView::read_f64() {
  const Seen s = seen_of(obj_);
  if (s.kind == Simple::kF64) return PyFloat_AsDouble(obj_);
  if (s.kind == Simple::kI64) return static_cast<double>(s.i);
  if (s.kind == Simple::kU64) return static_cast<double>(s.u);
  return base::err(mismatch(obj_, s, "f64").error());
}

Result<std::string> PyContentView::read_string() {
  const Seen s = seen_of(obj_);
  if (s.kind == Simple::kStr) return std::string(text_of(obj_));
  return base::err(mismatch(obj_, s, "a string").error());
}

Status PyContentView::read_enum(
    Expected expected,
    base::FunctionRef<Status(const record::Key&, record::Source* payload)> variant) {
  const Seen s = seen_of(obj_);
  if (s.kind == Simple::kStr) {
    return variant(record::Key{record::Key::Kind::kStr, text_of(obj_), 0}, nullptr);
  }
  // Buffered, an int beyond the signed range is unsigned content, which
  // names a variant by its position.
  if (s.kind == Simple::kU64) {
    return variant(record::Key{record::Key::Kind::kIndex, {}, s.u}, nullptr);
  }
  if (s.kind == Simple::kMap) {
    if (entry_count() != 1) {
      return fail(Message::invalid_value(Unexpected::text("map"), "map with a single key"));
    }
    ViewMapAccess map(obj_, 1, skip_, depth_, outline_, entries());
    Status st = ok();
    auto found = map.next([&](const record::Key& key, record::Source& payload) {
      st = variant(key, &payload);
      return ok();
    });
    QUORUM_CHECK(std::move(found));
    return st;
  }
  return mismatch(obj_, s, expected);
}

Result<record::Content> PyContentView::buffer() {
  record::ContentBuilder builder;
  QUORUM_CHECK(read_any(builder));
  return builder.take();
}

std::optional<Status> PyContentView::read_tagged(
    std::string_view tag, base::FunctionRef<Status(record::Source&, record::Source&)> read) {
  // Entries set aside are left to buffering.
  if (!obj_ || Py_TYPE(obj_) != &PyDict_Type || !skip_.empty()) return std::nullopt;
  PyObject* key = static_name(tag);
  PyObject* tag_value = key ? PyDict_GetItemWithError(obj_, key) : nullptr;
  if (!tag_value) {
    if (!clear_ordinary_error()) return fail(Message::pending());
    return std::nullopt;
  }
  PyContentView tag_source(tag_value, depth_ + 1);
  PyContentView body(obj_, depth_, tag, outline_, at_);
  Status st = read(tag_source, body);
  if (st.ok() || st.error().message.fatal()) return st;
  // Failures are reported by the buffering path, in its own order.
  return std::nullopt;
}

record::Kinds PyContentView::kinds() {
  using Kind = record::Content::Kind;
  if (!obj_) return record::kind_bit(Kind::kMap);
  // By type pointer only: an int's sign is left to the reader.
  switch (exact_kind(obj_)) {
    case Exact::kStr:
      return record::kind_bit(Kind::kString);
    case Exact::kDict:
      return record::kind_bit(Kind::kMap);
    case Exact::kInt:
      return record::kIntegerKinds;
    case Exact::kSeq:
      return record::kind_bit(Kind::kSeq);
    case Exact::kFloat:
      return record::kind_bit(Kind::kF64);
    case Exact::kNone:
      return record::kind_bit(Kind::kNone);
    case Exact::kBool:
      return record::kind_bit(Kind::kBool);
    case Exact::kOther:
      break;
  }
  // A str subclass reads as text.
  if (PyUnicode_Check(obj_)) return record::kind_bit(Kind::kString);
  return record::kAnyKind;
}

record::Probe PyContentView::probe(std::string_view name,
                                   base::FunctionRef<bool(record::Source&)> accept) {
  if (obj_ && Py_TYPE(obj_) != &PyDict_Type) return record::Probe::kNotMap;
  if (!skip_.empty() && name == skip_) return record::Probe::kAbsent;
  // A small outlined dict, and entries set aside, are looked through, the
  // first entry keyed by the text answering as in buffered content; their
  // keys are strs, equal exactly when their texts are.
  const OutlineEntry* outlined = entries();
  if (outlined && (!obj_ || outlined->size <= kScannedEntries)) {
    for (uint32_t i = 1; i <= outlined->size; ++i) {
      const OutlineEntry& e = outlined[i];
      if (e.size != name.size() ||
          (e.key != name.data() && name != std::string_view(e.key, e.size))) {
        continue;
      }
      PyContentView entry(e.value, depth_ + 1, {}, outline_, e.below);
      return accept(entry) ? record::Probe::kAccepted : record::Probe::kRejected;
    }
    return record::Probe::kAbsent;
  }
  PyObject* key = static_name(name);
  PyObject* value = key ? PyDict_GetItemWithError(obj_, key) : nullptr;
  if (!value) {
    if (key && !PyErr_Occurred()) return record::Probe::kAbsent;
    // A failed look tells nothing, unless its exception must reach the caller.
    return clear_ordinary_error() ? record::Probe::kUnknown : record::Probe::kPending;
  }
  PyContentView entry(value, depth_ + 1);
  return accept(entry) ? record::Probe::kAccepted : record::Probe::kRejected;
}

Status PyUnclaimed::keep(const record::Key& key, record::Source& value) {
  if (in_place_) {
    const auto& entry = static_cast<const PySource&>(value);
    uint32_t below = kNotOutlined;
    if (survey_more(entry.object(), entry.depth(), budget_, outline_, below) == Survey::kViewable) {
      held_.push_back(OutlineEntry{entry.object(), key.text.data(),
                                   static_cast<uint32_t>(key.text.size()), below});
      budget_.quiet = true;
      return ok();
    }
    QUORUM_CHECK(copy_out());
  }
  return Unclaimed::keep(key, value);
}

Status PyUnclaimed::before_own(record::Source& value) {
  if (!in_place_ || held_.empty()) return ok();
  const auto& entry = static_cast<const PySource&>(value);
  if (reads_without_code(entry.object(), entry.depth(), budget_)) return ok();
  return copy_out();
}

Status PyUnclaimed::read(base::FunctionRef<Status(record::Source& rest)> read) {
  if (!in_place_) return Unclaimed::read(read);
  OutlineBuffer& out = outline_.buffer();
  const auto at = static_cast<uint32_t>(out.size);
  OutlineEntry* w = out.room(held_.size() + 1);
  *w++ = OutlineEntry{nullptr, nullptr, static_cast<uint32_t>(held_.size()), kNotOutlined};
  std::copy(held_.begin(), held_.end(), w);
  out.size += held_.size() + 1;
  PyContentView rest = PyContentView::set_aside(depth_, out.data.get(), at);
  return read(rest);
}

Status PyUnclaimed::copy_out() {
  in_place_ = false;
  budget_.quiet = was_quiet_;
  for (const OutlineEntry& e : held_) {
    PyContentView value(e.value, depth_ + 1, {}, outline_.data(), e.below);
    QUORUM_TRY(record::Content copy, value.buffer());
    keep_buffered(record::Key{record::Key::Kind::kStr, std::string_view(e.key, e.size), 0},
                  std::move(copy));
  }
  held_.clear();
  return ok();
}

}  // namespace pymod
