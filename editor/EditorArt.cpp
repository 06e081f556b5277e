/*
 * Hands the editor's embedded PNG images to the shared decoder in one call, as data and byte-size
 * pairs, so decoding begins before the window that draws them exists.
 */
#include "editor/EditorArt.h"

#include "BinaryData.h"
#include "controls/DecodedImages.h"

namespace EditorArt
{
void decodeAhead()
{
    corvane::DecodedImages::decodeAhead ({
        { BinaryData::background_png, BinaryData::background_pngSize },
        { BinaryData::pedal_png, BinaryData::pedal_pngSize },
        { BinaryData::knob_drive_png, BinaryData::knob_drive_pngSize },
        { BinaryData::knob_level_png, BinaryData::knob_level_pngSize },
        { BinaryData::knob_tone_png, BinaryData::knob_tone_pngSize },
        { BinaryData::led_png, BinaryData::led_pngSize },
        { BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize },
        { BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize },
    });
}
} // namespace EditorArt
