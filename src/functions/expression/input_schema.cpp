// The one instantiation of the input schema readers and writers.
#include "src/functions/expression/input_schema.hpp"

// Explicit instantiations of record::Traits, one for each of the eleven schema kinds in declared
// order, then the union, so their definitions are emitted in this file.
template struct record::Traits<functions::expression::input_schema::AnyOfInputSchema>;
template struct record::Traits<functions::expression::input_schema::ObjectInputSchema>;
template struct record::Traits<functions::expression::input_schema::ArrayInputSchema>;
template struct record::Traits<functions::expression::input_schema::StringInputSchema>;
template struct record::Traits<functions::expression::input_schema::IntegerInputSchema>;
template struct record::Traits<functions::expression::input_schema::NumberInputSchema>;
template struct record::Traits<functions::expression::input_schema::BooleanInputSchema>;
// The boolean, image, audio, video and file kinds share one base template, yet each is
// instantiated on its own because each carries its own record name.
template struct record::Traits<functions::expression::input_schema::ImageInputSchema>;
template struct record::Traits<functions::expression::input_schema::AudioInputSchema>;
template struct record::Traits<functions::expression::input_schema::VideoInputSchema>;
template struct record::Traits<functions::expression::input_schema::FileInputSchema>;
// Last comes the untagged union over all eleven kinds.
template struct record::Traits<functions::expression::input_schema::InputSchema>;
