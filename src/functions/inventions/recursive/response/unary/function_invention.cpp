/*
 * Instantiates the record traits of the final recursive invention entry here, in one translation
 * unit.
 */
#include "src/functions/inventions/recursive/response/unary/function_invention.hpp"

template struct record::Traits<
    functions::inventions::recursive::response::unary::function_invention::FunctionInvention>;
