#include <gtest/gtest.h>
#include "board/Rules.h"
TEST(Rules, Placeholder3) { SUCCEED(); }
