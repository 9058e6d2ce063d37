// The one instantiation of the task output reader and writer (params.hpp).
#include "src/functions/expression/params.hpp"

template struct record::Traits<functions::expression::params::TaskOutputOwned>;
