// A preset file: read from disk in pieces, parsed and mapped to values, then
// written back as the processor would.
#include "engine/PresetDocument.h"
#include "tests/fuzz/FuzzInputFile.h"
#include "tests/fuzz/WrittenBack.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzInputFile input (".cvp");

    if (const auto xml = PresetDocument::parseFile (input.holding (data, size)))
        expectPresetWrittenBack (PresetDocument::read (*xml));

    return 0;
}
