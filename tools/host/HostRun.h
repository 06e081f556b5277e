#pragma once

#include "tools/host/HostOptions.h"

#include <ostream>

// One run of the headless host: checks the inputs, builds and deletes the describing instance,
// then drives the real one and writes its audio and state. Needs an initialised JUCE message
// manager. Nothing is written in place of an existing file unless the whole run succeeds.
juce::Result runHost (const HostOptions& options, std::ostream& out);
