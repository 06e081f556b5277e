// The body of a news reply: decoded as the REST client does, then turned into news entries.
#include "services/JsonReader.h"
#include "services/QV_NewsfeedThread.h"
#include "services/UntrustedText.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    (void) UntrustedText::fromUtf8 (text, size);

    juce::var body;
    if (JsonReader::parse (text, size, RestClient::maxJsonDepth, body).status == JsonReader::Status::ok)
        (void) corvane::QV_NewsfeedThread::itemsFromReply (body, "tallowfen");

    return 0;
}
