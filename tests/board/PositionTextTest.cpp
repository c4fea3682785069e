#include <gtest/gtest.h>
#include "board/Rules.h"
TEST(Rules, Placeholder2) { SUCCEED(); }
