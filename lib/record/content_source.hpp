// Reading from buffered content, with its strict rules: a boolean must be a
// boolean, an integer an integer, a string a string (or bytes that are valid
// UTF-8); a float may come from any number. Keys may be text, bytes or
// position numbers.
#pragma once

#include "lib/record/content.hpp"
#include "lib/record/source.hpp"

namespace record {

class ContentSource final : public StrictSource {
 public:
  // Requires: `c` outlives this source.
  explicit ContentSource(const Content& c) : c_(c) {}

  Status read_any(Visitor& v) override;
  bool is_none() override { return c_.kind() == Content::Kind::kNone; }
  Result<bool> read_bool() override;
  Result<__int128> read_integer(std::string_view expected) override;
  Result<double> read_f64() override;
  Result<std::string> read_string() override;
  Status read_enum(Expected expected,
                   base::FunctionRef<Status(const Key&, Source* payload)> variant) override;
  Result<Content> buffer() override { return Content(c_); }
  Probe probe(std::string_view name, base::FunctionRef<bool(Source&)> accept) override;
  Kinds kinds() override { return kind_bit(c_.kind()); }
  const Content* content() const override { return &c_; }

 private:
  const Content& c_;
};

// A key as buffered content: text, bytes or a position number.
Content content_of_key(const Key& key);

// The key as a Key view. Requires: `c` outlives the returned key.
Key content_key(const Content& c, std::string& description);

// Copies whatever a source yields into Content (used by sources' buffer()).
// Without bytes (`takes_bytes` false), byte strings anywhere in the value are
// captured as the sequences of their byte values. With `foreign_keys`, map
// keys that are no text are captured too, as null keys (Visitor::
// takes_foreign_keys).
class ContentBuilder final : public Visitor {
 public:
  explicit ContentBuilder(bool takes_bytes = true, bool foreign_keys = false)
      : takes_bytes_(takes_bytes), foreign_keys_(foreign_keys) {}
  Expected expecting() const override { return "any value"; }
  bool takes_bytes() const override { return takes_bytes_; }
  bool takes_foreign_keys() const override { return foreign_keys_; }
  Status visit_none() override;
  Status visit_bool(bool v) override;
  Status visit_i64(int64_t v) override;
  Status visit_u64(uint64_t v) override;
  Status visit_f64(double v) override;
  Status visit_str(std::string_view v) override;
  Status visit_bytes(std::string_view v) override;
  Status visit_seq(SeqAccess& seq) override;
  Status visit_map(MapAccess& map) override;

  Content take() { return std::move(out_); }

 private:
  // An item's or entry value's capture, by the same rules.
  Result<Content> capture(Source& s) const;

  bool takes_bytes_;
  bool foreign_keys_;
  Content out_;
};

// Whether a byte string stands anywhere among the content's values.
bool holds_bytes(const Content& c);

}  // namespace record
