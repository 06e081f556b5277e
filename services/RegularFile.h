#pragma once

#include <memory>

#include <juce_core/juce_core.h>

// The one way the plug-in and its tools open a file to read. Only a regular file is read: a FIFO,
// a device or a socket under a preset's or a settings file's name is refused, and opening never
// waits for a writer. The check is made on the opened descriptor, so nothing can be swapped in
// between the check and the reads.
namespace RegularFile
{
// Whether the file, links followed, is a regular file now: for listing files. Readers rely on
// open() alone.
bool isRegular (const juce::File& file);

class InputStream : public juce::InputStream
{
public:
    ~InputStream() override;

    // True once a read or a seek has failed; a failed read returns 0 bytes.
    bool failed() const noexcept { return readFailed; }

    juce::int64 getTotalLength() override { return length; } // the size when opened
    bool isExhausted() override { return position >= length; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    friend std::unique_ptr<InputStream> open (const juce::File&);
    struct Handle;
    explicit InputStream (std::unique_ptr<Handle>, juce::int64 length);

    std::unique_ptr<Handle> handle;
    juce::int64 length = 0;
    juce::int64 position = 0;
    bool readFailed = false;

    JUCE_DECLARE_NON_COPYABLE (InputStream)
};

// A stream over the file; nullptr when it is missing, unreadable or not a regular file.
std::unique_ptr<InputStream> open (const juce::File& file);

// The whole content of a regular file that holds at most limit bytes; false for a larger file
// (found out while reading), anything but a regular file or a failed read. Empty when false.
bool readAll (const juce::File& file, size_t limit, juce::MemoryBlock& content);
} // namespace RegularFile
