// A preset file: read from disk in pieces, parsed and mapped to values.
#include "engine/PresetDocument.h"
#include "tests/fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzInputFile input (".cvp");

    if (const auto xml = PresetDocument::parseFile (input.holding (data, size)))
        (void) PresetDocument::read (*xml);

    return 0;
}
