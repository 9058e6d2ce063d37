// A test-only record family exercising every form of the record framework,
// so that the Python tests can read it through the Python source: plain and
// optional fields, scalars of several widths, lists, a name-only enum, a
// flattened record and an internally tagged union.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/json/value.hpp"
#include "lib/record/record.hpp"

namespace pymod::testing {

enum class Color { kRed, kGreen };

struct Inner {
  std::string name;
  bool flag = false;
  static constexpr std::string_view record_name = "Inner";
  static constexpr auto fields =
      record::fields(record::field<&Inner::name>("name"), record::field<&Inner::flag>("flag"));
};

struct Circle {
  double radius = 0;
  static constexpr std::string_view record_name = "Shape::Circle";
  static constexpr bool struct_variant = true;
  static constexpr auto fields = record::fields(record::field<&Circle::radius>("radius"));
};
struct Square {
  uint32_t side = 0;
  bool filled = false;
  static constexpr std::string_view record_name = "Shape::Square";
  static constexpr bool struct_variant = true;
  static constexpr auto fields = record::fields(record::field<&Square::side>("side"),
                                                record::field<&Square::filled>("filled"));
};
struct Shape {
  std::variant<Circle, Square> value;
  static constexpr auto union_form = record::tagged("type", "Shape", "circle", "square");
};

struct Sample {
  bool enabled = false;
  uint16_t code = 0;
  std::optional<int64_t> count;
  std::vector<std::string> tags;
  std::optional<Color> color;
  std::optional<Shape> shape;
  std::optional<json::Value> extra;
  Inner inner;
  static constexpr std::string_view record_name = "Sample";
  static constexpr auto fields = record::fields(
      record::field<&Sample::enabled>("enabled"), record::field<&Sample::code>("code"),
      record::field<&Sample::count>("count"), record::field<&Sample::tags>("tags").with_default(),
      record::field<&Sample::color>("color"), record::field<&Sample::shape>("shape"),
      record::field<&Sample::extra>("extra"), record::field<&Sample::inner>("inner").flatten());
};

}  // namespace pymod::testing

template <>
struct record::EnumNames<pymod::testing::Color> {
  static constexpr std::array<std::string_view, 2> names = {"red", "green"};
};
