// The shared globals are built by the first evaluation whose program parses.
// Its own executable, so that nothing else in the process builds them first.
#include "lib/starlark/globals.hpp"

#include <gtest/gtest.h>

#include "lib/starlark/eval.hpp"

namespace starlark {
namespace {

TEST(SharedGlobals, BuiltOnlyOnceAProgramParses) {
  ASSERT_FALSE(shared_globals_built());
  Evaluation bad("f'x'");
  auto r = bad.run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, Failure::Kind::kParse);
  EXPECT_FALSE(shared_globals_built());

  Evaluation good("undefined_name");  // parses; fails while resolving
  EXPECT_FALSE(good.run().ok());
  EXPECT_TRUE(shared_globals_built());
  const Globals* first = &shared_globals();
  Evaluation again("sum([1])");
  EXPECT_TRUE(again.run().ok());
  EXPECT_EQ(first, &shared_globals());
}

}  // namespace
}  // namespace starlark
