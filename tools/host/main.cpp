#include "engine/BrasswickAudioProcessor.h"
int main() { juce::ScopedJuceInitialiser_GUI init; BrasswickAudioProcessor p; return 0; }
