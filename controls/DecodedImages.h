#pragma once

#include <initializer_list>

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
// PNG pictures embedded in the binary, decoded once per process and held in the framework's image
// cache (keyed by the data's address, as juce::ImageCache::getFromMemory keys them), so a picture
// lives while someone shows it and a little after.
//
// Decoding a set of large pictures one after another on the message thread keeps the host's
// interface waiting; decodeAhead hands them to worker threads instead, which decode them side by
// side, largest first. The threads belong to the process: they end when no picture is left, and
// whoever comes next joins them, at the latest the process (or the library's unloading) on its way
// out. Everything here is called on the message thread.
namespace DecodedImages
{
struct Embedded
{
    const void* data;
    int size;
};

// Starts decoding, on worker threads, each picture that the cache does not hold and no decoding
// runs for. Returns at once.
void decodeAhead (std::initializer_list<Embedded> pictures);

// The picture, decoded: from the cache; or from its decoding ahead, waiting for it (and decoding
// the pictures no worker has taken yet meanwhile); or decoded here. An invalid image for data
// that is not a PNG file.
juce::Image get (const void* data, int size);

// Waits for every decoding ahead, drops the pictures no one took, and releases the cache's
// pictures that no one holds: the process as if it had never decoded them. For benchmarks and
// tests of a first editor.
void releaseUnused();

// Decodings ahead queued, running or finished but not yet taken; worker threads not yet joined.
int numPending();
int numWorkers();
} // namespace DecodedImages
} // namespace corvane
