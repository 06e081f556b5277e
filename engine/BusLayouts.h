#pragma once

#include <array>

// The bus layouts the plug-in takes, as channel counts: that many channels on the main input
// and on the main output, in the framework's named set for the count (2 stereo, 1 mono). The
// first is the layout an instance starts with. CMakeLists.txt reads the counts from this line
// to give the VST3 wrapper its list of channel pairs, which it takes in the same order.
inline constexpr std::array<int, 2> acceptedChannelCounts { 2, 1 };
