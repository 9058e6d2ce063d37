// validate_agent: an agent definition canonicalised, validated and identified.
#include "src/agent/agent.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_key_cache.hpp"
#include "python_module/py_ref.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "python_module/static_names.hpp"
#include "src/content_id.hpp"

namespace pymod {
namespace {

// Hands every event to a compact JSON writer and a Python builder at once,
// so that a definition is walked once for both its identifier's bytes and
// its Python form.
class JsonAndPySink final : public record::Sink {
 public:
  JsonAndPySink(record::JsonSink& json, PySink& py) : json_(json), py_(py) {}
  void null() override {
    each([](auto& s) { s.null(); });
  }
  void boolean(bool v) override {
    each([v](auto& s) { s.boolean(v); });
  }
  void i64(int64_t v) override {
    each([v](auto& s) { s.i64(v); });
  }
  void u64(uint64_t v) override {
    each([v](auto& s) { s.u64(v); });
  }
  void f64(double v) override {
    each([v](auto& s) { s.f64(v); });
  }
  void string(std::string_view v) override {
    each([v](auto& s) { s.string(v); });
  }
  void begin_seq(size_t size_hint) override {
    each([size_hint](auto& s) { s.begin_seq(size_hint); });
  }
  void end_seq() override {
    each([](auto& s) { s.end_seq(); });
  }
  void begin_map(size_t size_hint) override {
    each([size_hint](auto& s) { s.begin_map(size_hint); });
  }
  void key(std::string_view k) override {
    each([k](auto& s) { s.key(k); });
  }
  void static_key(std::string_view k) override {
    each([k](auto& s) { s.static_key(k); });
  }
  void static_string(std::string_view v) override {
    each([v](auto& s) { s.static_string(v); });
  }
  void end_map() override {
    each([](auto& s) { s.end_map(); });
  }
  // Neither writes absent optionals: the two forms hold the same entries.
  bool writes_absent_optionals() const override { return false; }

 private:
  // Both sinks are final classes, so each call below is a direct one.
  template <class Event>
  void each(Event event) {
    event(json_);
    event(py_);
  }

  record::JsonSink& json_;
  PySink& py_;
};

// The validated agent as a new dict: `description` (stored form only), `id`,
// then the prepared definition's entries. The entries are written once, to
// the identifier's bytes and to the dict together; `id` holds its place in
// the dict until the bytes are hashed.
template <class Definition>
PyObject* identified_to_py(const Definition& definition, const std::string* description) {
  CollectorPause pause;
  PySink py;
  py.begin_map(0);
  if (description) {
    py.static_key("description");
    py.string(*description);
  }
  py.static_key("id");
  py.null();
  const std::string id = content_id::of_written([&](std::string& out) {
    record::JsonSink json(out);
    JsonAndPySink both(json, py);
    json.begin_map(0);
    record::write_entries(definition, both);
    json.end_map();
  });
  py.end_map();
  PyRef result = PyRef::steal(py.finish());
  if (!result) return nullptr;
  PyRef id_text = PyRef::steal(cached_text(id));
  PyObject* id_key = static_name("id");
  if (!id_text || !id_key || PyDict_SetItem(result.get(), id_key, id_text.get()) < 0) {
    return nullptr;
  }
  return result.release();
}

}  // namespace

PyObject* validate_agent(const Slots& slots) {
  using agent::agent::InlineAgentBase;
  using agent::agent::RemoteAgentBase;
  agent::agent::AgentBase definition;
  {
    PySource source(slots[0]);
    auto read = record::read_into(source, definition);
    if (!read.ok()) return raise_read_error(read.error());
  }
  const std::string* description = nullptr;
  InlineAgentBase* inline_agent = std::get_if<InlineAgentBase>(&definition.value);
  if (!inline_agent) {
    auto& stored = std::get<RemoteAgentBase>(definition.value);
    description = &stored.description;
    inline_agent = &stored.agent;
  }
  return std::visit(
      [&](auto& kind) -> PyObject* {
        using Identified = agent::IdentifiedAgent<std::remove_cvref_t<decltype(kind)>>;
        auto valid = Identified::canonicalize(kind);
        if (!valid.ok()) return raise_value_error(valid.error());
        return identified_to_py(kind, description);
      },
      inline_agent->value);
}

}  // namespace pymod
