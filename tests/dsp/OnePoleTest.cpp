/*
 * Checks that a default-constructed OnePoleSection starts with G at 1.
 */
#include "engine/dsp/OnePole.h"
#include <gtest/gtest.h>
TEST (OnePole, Placeholder) { tallowfen::OnePoleSection s; EXPECT_EQ (s.G, 1.0f); }
