#pragma once

#include <cstdio>

#include <juce_core/juce_core.h>

// The fuzzer's input as a file, for the readers that take files: one file per process, rewritten
// for every input and removed at the end.
class FuzzInputFile
{
public:
    explicit FuzzInputFile (const char* extension)
        : file (folder().getChildFile ("tallowfen-fuzz-" + juce::Uuid().toString() + extension))
    {
    }

    ~FuzzInputFile() { file.deleteFile(); }

    // Written in place with the C library: the framework's writers sync the disk after each
    // file, which would cost most of the run.
    const juce::File& holding (const uint8_t* data, size_t size)
    {
        if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (data, 1, size, out);
            std::fclose (out);
        }
        return file;
    }

private:
    // A memory file system where there is one: opening files on a disk costs most of a run.
    static juce::File folder()
    {
        const juce::File memory ("/dev/shm");
        return memory.isDirectory() && memory.hasWriteAccess() ? memory
                                                               : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    juce::File file;
};
