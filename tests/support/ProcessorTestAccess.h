#pragma once

#include "engine/BrasswickAudioProcessor.h"

// The processor's private state that tests look at (and the benchmarks, to learn whether HQ is
// on). Nothing else reaches it.
struct ProcessorTestAccess
{
    static AudioPath& audioPath (BrasswickAudioProcessor& p) { return p.audioPath; }
    static std::atomic<float>& powerTarget (BrasswickAudioProcessor& p) { return p.powerTarget; }
    static std::atomic<bool>& parametersChanged (BrasswickAudioProcessor& p) { return p.parametersChanged; }
    static std::atomic<bool>& firstPreparePending (BrasswickAudioProcessor& p) { return p.firstPreparePending; }
    static std::atomic<bool>& stateLoaded (BrasswickAudioProcessor& p) { return p.stateLoaded; }
    static const int* loadedVersion (BrasswickAudioProcessor& p) { return p.loadedVersion; }
};
