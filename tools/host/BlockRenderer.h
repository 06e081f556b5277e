#pragma once

#include "tools/host/HostOptions.h"
#include "tools/host/InputSignal.h"
#include "tools/host/PluginSession.h"
#include "tools/host/SafeOutputFile.h"

// Feeds the whole input through the prepared session, block by block, into the output (if any).
// With an oversize block size every second block is that large.
class BlockRenderer
{
public:
    explicit BlockRenderer (const HostOptions& options);

    juce::Result render (InputSignal& input, PluginSession& session, SafeOutputFile* output);

private:
    int blockSize;
    int oversizeBlockSize;
    bool reprepareForOversize;
    bool bypass;
};
