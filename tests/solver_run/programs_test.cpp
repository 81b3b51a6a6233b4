#include <gtest/gtest.h>

TEST(SolverRun, Placeholder) {}
