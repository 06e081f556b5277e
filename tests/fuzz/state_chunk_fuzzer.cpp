// The host's state chunk: the framework's XML-to-binary wrapping, parsed and mapped to values, then
// written back as the processor would.
#include <limits>

#include "engine/PresetDocument.h"
#include "tests/fuzz/WrittenBack.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    if (const auto xml = PresetDocument::parseStateChunk (data, (int) size))
        expectPresetWrittenBack (PresetDocument::read (*xml));

    return 0;
}
