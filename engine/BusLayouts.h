#pragma once

#include <array>

// The bus layouts the plug-in takes, as channel counts: the same number of channels on the main
// input and the main output, whatever speakers the host names (a pair is processed as left and
// right, one channel as mono). The first is the layout an instance starts with, in the framework's
// named set for the count (2 stereo, 1 mono). CMakeLists.txt reads the counts from this line to
// give the VST3 wrapper its list of channel pairs, which it takes in the same order.
inline constexpr std::array<int, 2> acceptedChannelCounts { 2, 1 };
