// Reading records from JSON text for the tables of these suites.
#pragma once

#include "tests/cpp/record_tables.hpp"

namespace functions_test {

using record_tables::Case;
using record_tables::content;
using record_tables::read;
using record_tables::round_trip;

}  // namespace functions_test
