// Parsing and resolving poll for interrupts as they go, by the text and the
// nodes they pass over, and end at the first poll that finds one.
#include "lib/base/interrupt.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "lib/starlark/eval.hpp"
#include "lib/starlark/lexer.hpp"

namespace starlark {
namespace {

int g_polls = 0;
int g_interrupt_at = INT_MAX;

// Counts its calls; finds an interrupt from call g_interrupt_at on.
bool counting_poll() { return ++g_polls >= g_interrupt_at; }

class ParseInterrupts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_polls = 0;
    g_interrupt_at = INT_MAX;
    base::interrupt::install(&counting_poll);
  }
  void TearDown() override {
    base::interrupt::install(nullptr);
    base::interrupt::take();
  }
};

std::string literal(size_t bytes) { return "\"" + std::string(bytes, 'a') + "\""; }

std::string list_display(int items) {
  std::string out = "[";
  for (int i = 0; i < items; ++i) out += "'" + std::string(1000, 'b') + "', ";
  return out + "]";
}

TEST_F(ParseInterrupts, PollsByTheTextScanned) {
  for (const std::string& program : {literal(8 << 20), list_display(8000)}) {
    g_polls = 0;
    Evaluation ev(program);
    ASSERT_TRUE(ev.run().ok());
    EXPECT_GE(static_cast<size_t>(g_polls), program.size() / kLexerPollBytes)
        << program.substr(0, 20);
  }
}

TEST_F(ParseInterrupts, EndAtTheFirstPollThatFindsOne) {
  for (const std::string& program : {literal(8 << 20), list_display(8000)}) {
    g_polls = 0;
    g_interrupt_at = 3;
    Evaluation ev(program);
    auto r = ev.run();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, Failure::Kind::kParse);
    // No snippet of the text is made for a failure the embedder replaces.
    EXPECT_EQ(r.error().text, "interrupted");
    EXPECT_EQ(g_polls, 3);
    base::interrupt::take();
  }
}

TEST_F(ParseInterrupts, ResolvingPollsByTheNodesItWalks) {
  // Small text, many names: the resolver's polls come after the lexer's.
  std::string program = "x = 1\n[";
  for (int i = 0; i < 100000; ++i) program += "x,";
  program += "]";
  Evaluation counted(program);
  ASSERT_TRUE(counted.run().ok());
  const int lexer_polls = 1 + static_cast<int>(program.size() / kLexerPollBytes);
  EXPECT_GE(g_polls, lexer_polls + 100000 / 4096);

  g_polls = 0;
  g_interrupt_at = lexer_polls + 2;
  Evaluation ev(program);
  auto r = ev.run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, Failure::Kind::kEval);
  EXPECT_EQ(r.error().text, "interrupted");
}

TEST_F(ParseInterrupts, TheTextCheckPollsAndKeepsSequencesWhole) {
  // A two-byte sequence across the first piece's end is read whole.
  std::string program = "'" + std::string(kLexerPollBytes - 2, 'a') + "\xC3\xA9' + '" +
                        std::string(kLexerPollBytes, 'b') + "'";
  Evaluation whole(program);
  ASSERT_TRUE(whole.run().ok());
  const int polls = g_polls;
  EXPECT_GE(static_cast<size_t>(polls), 2 * (program.size() / kLexerPollBytes));

  // An ill-formed byte pieces later is still found.
  program.back() = '\xFF';
  Evaluation bad(program);
  auto failed = bad.run();
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().text.find("invalid UTF-8"), std::string::npos);

  // An interrupt ends the check before the parse starts.
  g_polls = 0;
  g_interrupt_at = 1;
  Evaluation ev(program);
  auto r = ev.run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text, "interrupted");
  EXPECT_EQ(g_polls, 1);
}

TEST_F(ParseInterrupts, ACommentAsLongAsTheTextIsPassedOver) {
  Evaluation ev("1 # " + std::string(8 << 20, 'c') + "\n");
  auto r = ev.run();
  ASSERT_TRUE(r.ok());
}

}  // namespace
}  // namespace starlark
