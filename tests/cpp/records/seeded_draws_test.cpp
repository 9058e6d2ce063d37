// Seeded random records are part of the contract: the same bytes must give the
// same record, byte for byte, whatever way the constructors are written. This
// suite pins a digest of the compact JSON that every record type's `random`
// gives over many seeded buffers and their prefixes (short prefixes run the
// buffer dry mid-record and exercise the recursion guards).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/rand/seed.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/message/assistant_message.hpp"
#include "src/agent/completions/message/assistant_message_expression.hpp"
#include "src/agent/completions/message/message_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/agent/completions/message/simple_content_expression.hpp"
#include "src/agent/completions/message/tool_message.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/error/response_error.hpp"
#include "src/functions/alpha_vector/expression/input_schema.hpp"
#include "src/functions/alpha_vector/expression/input_value.hpp"
#include "src/functions/expression/expression_random.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "src/functions/expression/params.hpp"
#include "src/random_values.hpp"
#include "src/remote/remote_path.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/weights/weights.hpp"

namespace {

namespace msg = agent::completions::message;
namespace rc = agent::completions::message::rich_content;
namespace schema = functions::expression::input_schema;
namespace expr = functions::expression::expression;
namespace response = agent::completions::response;
namespace vector_response = vector::completions::response;

// FNV-1a: a digest that is the same on every platform and standard library.
uint64_t fnv1a(std::string_view s, uint64_t h = 0xcbf29ce484222325ull) {
  // Each byte is read as `unsigned char`, so bytes of 0x80 and above are XORed in as 128 to 255
  // rather than as negative values. An empty string returns `h` unchanged.
  for (unsigned char c : s) {
    h ^= c;
    // Unsigned multiplication wraps modulo 2^64, so the result is defined and the same on every
    // platform.
    h *= 0x100000001b3ull;
  }
  // Returning the running hash lets a caller feed it back in as `h` to chain several strings into
  // one digest, as `digest` does.
  return h;
}

template <class T>
std::string draw(rng::Unstructured& u) {
  // A failed draw is written as the plain word "error" whatever the failure was. A type whose draw
  // starts or stops failing on some buffer therefore changes its digest.
  auto r = record::draw<T>(u);
  return r.ok() ? record::to_json(r.value()) : "error";
}

// Expressions are drawn through `expr::random_expression` instead of `record::draw`. This wrapper
// gives that call the same signature as `draw<T>`, so it can sit in the `Pinned` table.
std::string draw_expression(rng::Unstructured& u) {
  auto r = expr::random_expression(u);
  return r.ok() ? record::to_json(r.value()) : "error";
}

// The digest of every draw of `draw_one` over 24 seeds, each as the whole
// 4096-byte buffer and as a run of short prefixes.
uint64_t digest(std::string (*draw_one)(rng::Unstructured&)) {
  // Draws run on each of these prefix lengths, from an empty buffer (0) up to 256 bytes. The short
  // ones run out of bytes partway through a record. Every length must not exceed the size of the
  // buffer `rng::seed_to_bytes` returns.
  static constexpr size_t kPrefixes[] = {0,  1,  2,  3,  4,  5,   7,   9,  12,
                                         16, 23, 31, 47, 64, 100, 160, 256};
  // The hash starts from the FNV-1a offset basis, the same value `fnv1a` uses by default. It is
  // then carried through every draw of every seed, so reordering the seeds, the prefixes or the
  // separators changes the result.
  uint64_t h = 0xcbf29ce484222325ull;
  // Each of the 24 seeds hashes 17 prefix draws plus one whole-buffer draw. That is 18 draws per
  // seed and 432 strings in all.
  for (int64_t seed = 0; seed < 24; ++seed) {
    const auto bytes = rng::seed_to_bytes(seed);
    for (size_t n : kPrefixes) {
      // A new `Unstructured` is built for each prefix, so every draw reads from byte 0 of the
      // seed's bytes. Only the length differs: n = 3 sees just the first three bytes.
      rng::Unstructured u(std::span<const uint8_t>(bytes.data(), n));
      h = fnv1a(draw_one(u), h);
      // The newline separator keeps neighbouring draws apart. Without it, the outputs "ab" then
      // "c" would hash the same as "a" then "bc".
      h = fnv1a("\n", h);
    }
    // The whole-buffer draw comes after the prefixes, so it is the last string hashed for each
    // seed.
    rng::Unstructured whole(bytes);
    h = fnv1a(draw_one(whole), h);
    h = fnv1a("\n", h);
  }
  return h;
}

// One table entry: the type's name, the function that draws one value as JSON text, and the digest
// its 432 draws must give.
struct Pinned {
  // Used only to label a failing check.
  std::string_view type;
  // Takes the reader by reference, so each draw advances the same `Unstructured` that `digest`
  // created for it.
  std::string (*draw)(rng::Unstructured&);
  uint64_t expected;
};

TEST(SeededDraws, EveryRecordDrawsAsPinned) {
  // The user, system and developer message expressions share one expected digest, so the three
  // types' draws must hash alike over all 432 buffers. A new record type needs its own row here,
  // or its draws are not pinned.
  const Pinned rows[] = {
      {"ResponseError", draw<error::response_error::ResponseError>, 2378331757016446225ull},
      {"RemotePath", draw<remote::RemotePath>, 18382674293279283401ull},
      {"Weights", draw<weights::Weights>, 18261154719157232263ull},
      {"WeightsEntry", draw<weights::WeightsEntry>, 7967693303822278174ull},
      {"TaskOutputOwned", draw<functions::expression::params::TaskOutputOwned>,
       1882851390536082708ull},
      {"InputValue", draw<functions::expression::input_value::InputValue>, 3476155148115345535ull},
      {"InputValueExpression", draw<functions::expression::input_value::InputValueExpression>,
       11915481136738568424ull},
      {"InputSchema", draw<schema::InputSchema>, 13586372781566626413ull},
      {"AnyOfInputSchema", draw<schema::AnyOfInputSchema>, 5312944686752134927ull},
      {"ObjectInputSchema", draw<schema::ObjectInputSchema>, 17191588370889870264ull},
      {"ArrayInputSchema", draw<schema::ArrayInputSchema>, 17651790678486592069ull},
      {"StringInputSchema", draw<schema::StringInputSchema>, 11330659573409201586ull},
      {"IntegerInputSchema", draw<schema::IntegerInputSchema>, 901946377731671128ull},
      {"NumberInputSchema", draw<schema::NumberInputSchema>, 12227156148050443595ull},
      {"BooleanInputSchema", draw<schema::BooleanInputSchema>, 10430576696613930983ull},
      {"ImageInputSchema", draw<schema::ImageInputSchema>, 16313639232351510189ull},
      {"AudioInputSchema", draw<schema::AudioInputSchema>, 10803985270527662291ull},
      {"VideoInputSchema", draw<schema::VideoInputSchema>, 766944779354144797ull},
      {"FileInputSchema", draw<schema::FileInputSchema>, 8020054733649700071ull},
      {"VectorFunctionInputSchema",
       draw<functions::alpha_vector::expression::input_schema::VectorFunctionInputSchema>,
       4379009725934619956ull},
      {"VectorFunctionInputValueExpression",
       draw<functions::alpha_vector::expression::input_value::VectorFunctionInputValueExpression>,
       10516496437963032071ull},
      {"Expression", draw_expression, 3756212000477686022ull},
      {"RichContent", draw<rc::RichContent>, 427225669169981113ull},
      {"RichContentPart", draw<rc::RichContentPart>, 5764437687573124518ull},
      {"ImageUrl", draw<rc::ImageUrl>, 14592179773832831984ull},
      {"InputAudio", draw<rc::InputAudio>, 9057830691018407454ull},
      {"VideoUrl", draw<rc::VideoUrl>, 14214849253108269761ull},
      {"File", draw<rc::File>, 5286128932967543487ull},
      {"RichContentExpression", draw<rc::RichContentExpression>, 12144179086674770482ull},
      {"RichContentPartExpression", draw<rc::RichContentPartExpression>, 10229201765214497067ull},
      {"AssistantToolCallDelta", draw<msg::assistant_message::AssistantToolCallDelta>,
       12198864333343876281ull},
      {"AssistantToolCallFunctionDelta",
       draw<msg::assistant_message::AssistantToolCallFunctionDelta>, 5074841765031782440ull},
      {"AssistantMessageExpression", draw<msg::assistant_message::AssistantMessageExpression>,
       8086387110091874575ull},
      {"AssistantToolCallExpression", draw<msg::assistant_message::AssistantToolCallExpression>,
       14239310154397034494ull},
      {"AssistantToolCallFunctionExpression",
       draw<msg::assistant_message::AssistantToolCallFunctionExpression>, 9355818620981754604ull},
      {"ToolMessage", draw<msg::tool_message::ToolMessage>, 8331607636560045879ull},
      {"ToolMessageExpression", draw<msg::tool_message::ToolMessageExpression>,
       775335454561148744ull},
      {"UserMessageExpression", draw<msg::user_message::UserMessageExpression>,
       12875198310223477354ull},
      {"SystemMessageExpression", draw<msg::system_message::SystemMessageExpression>,
       12875198310223477354ull},
      {"DeveloperMessageExpression", draw<msg::developer_message::DeveloperMessageExpression>,
       12875198310223477354ull},
      {"MessageExpression", draw<msg::MessageExpression>, 14945573951293764367ull},
      {"SimpleContentExpression", draw<msg::simple_content::SimpleContentExpression>,
       6098014318375794210ull},
      {"SimpleContentPartExpression", draw<msg::simple_content::SimpleContentPartExpression>,
       16412672086597564723ull},
      {"Usage", draw<response::usage::Usage>, 532249256027196797ull},
      {"UpstreamUsage", draw<response::upstream_usage::UpstreamUsage>, 6200925558387220801ull},
      {"CompletionTokensDetails", draw<response::usage_details::CompletionTokensDetails>,
       5112689138022533613ull},
      {"PromptTokensDetails", draw<response::usage_details::PromptTokensDetails>,
       15319654100148930044ull},
      {"CostDetails", draw<response::usage_details::CostDetails>, 9668965870392172071ull},
      {"Logprobs", draw<response::logprobs::Logprobs>, 13164574798336378034ull},
      {"AssistantResponseChunk",
       draw<response::streaming::assistant_response_chunk::AssistantResponseChunk>,
       416445095793999527ull},
      {"ToolResponse", draw<response::tool_response::ToolResponse>, 17086421326186784972ull},
      {"MessageChunk", draw<response::streaming::message_chunk::MessageChunk>,
       5686769846551033417ull},
      {"AgentCompletionChunk",
       draw<response::streaming::agent_completion_chunk::AgentCompletionChunk>,
       4806495698977709724ull},
      {"Vote", draw<vector_response::vote::Vote>, 471689831182488102ull},
      {"VectorCompletionChunk",
       draw<vector_response::streaming::vector_completion_chunk::VectorCompletionChunk>,
       9985942255472434810ull},
  };
  // `EXPECT_EQ` keeps going after a mismatch, so one run reports every type whose draws changed.
  // Each report is labelled with that row's type name.
  for (const Pinned& row : rows) {
    EXPECT_EQ(digest(row.draw), row.expected) << row.type;
  }
}

}  // namespace
