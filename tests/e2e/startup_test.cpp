/*
 * Registers one placeholder test that succeeds without running any application code.
 */
#include <gtest/gtest.h>
TEST(Startup, Placeholder) { SUCCEED(); }
