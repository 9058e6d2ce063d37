// functions::inventions::state::Params: the invention parameters of one
// function of an invention (its depth, the width bounds of branch and leaf
// functions, its name and specification text).
//
// Always held flattened: its seven keys stand among its holder's keys, read
// from the entries the holder did not claim (every one required; the first
// missing in declared order fails, "missing field `depth`" when none is
// there) and written where the holder declares it, all seven, always. No
// value is checked against another: a minimum may exceed its maximum.
//
// A different type from the expression context functions::expression::
// params::Params, whose depth, name and spec names this record never fills.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/record/record.hpp"

namespace functions::inventions::state::params {

struct Params {
  uint64_t depth = 0;
  uint64_t min_branch_width = 0;
  uint64_t max_branch_width = 0;
  uint64_t min_leaf_width = 0;
  uint64_t max_leaf_width = 0;
  std::string name;
  std::string spec;

  static constexpr std::string_view record_name = "Params";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&Params::depth>("depth"),
                     record::field<&Params::min_branch_width>("min_branch_width"),
                     record::field<&Params::max_branch_width>("max_branch_width"),
                     record::field<&Params::min_leaf_width>("min_leaf_width"),
                     record::field<&Params::max_leaf_width>("max_leaf_width"),
                     record::field<&Params::name>("name"), record::field<&Params::spec>("spec"));

  friend bool operator==(const Params&, const Params&) = default;
};

}  // namespace functions::inventions::state::params
