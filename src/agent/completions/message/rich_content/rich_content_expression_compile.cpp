// Compilation of rich content expressions against the expression context.
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::rich_content {
namespace {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::params::Params;

}  // namespace

// Delegates to compile_record, which yields a RichContentPart. *this is moved in, so the
// expression is left moved-from.
Result<RichContentPart> RichContentPartExpression::compile(const Params& params) && {
  return compile_record<RichContentPart>(std::move(*this), params);
}

// Same path for whole content. The result is not canonicalised, so callers needing an identifier
// call prepare first.
Result<RichContent> RichContentExpression::compile(const Params& params) && {
  return compile_record<RichContent>(std::move(*this), params);
}

}  // namespace agent::completions::message::rich_content
