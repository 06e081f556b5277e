// The local news file: parsed and read into the list of read states.
#include "services/NewsFile.h"
#include "services/UntrustedXml.h"
#include "tests/fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzInputFile input (".xml");

    if (const auto root = UntrustedXml::parseFile (input.holding (data, size)))
        (void) NewsFile::readStates (*root);

    return 0;
}
