// Text forms of numbers and strings.
#pragma once

#include <string>
#include <string_view>

namespace starlark {

// Appends d in the form of conversion `conv`:
//  'g'/'G': the fewest digits that read back to d; exponent form (at least
//    two exponent digits) when the decimal exponent is below -4 or at least
//    6, else plain; ".0" added when neither a point nor an exponent shows.
//    So 1.0 is "1.0", 100000.0 is "100000.0", 1e6 is "1e+06", 1e-05 is
//    "1e-05", 0.0001 is "0.0001".
//  'e'/'E', 'f'/'F': six digits after the point, as printf does.
// Non-finite values are "+inf", "-inf" and "nan" (upper case for 'E'/'F'/'G').
void format_float(double d, char conv, std::string& out);

// Appends s as a double-quoted literal: '"' and '\\' escaped, \n \r \t, other
// control characters as \xHH; everything else (non-ASCII too) unchanged.
void quote_string(std::string_view s, std::string& out);

}  // namespace starlark
