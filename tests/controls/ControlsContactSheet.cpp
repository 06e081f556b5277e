#include <BinaryData.h>

#include "controls/EmbeddedTypefaces.h"
#include "controls/FilmStripKnob.h"
#include "controls/Palette.h"
#include "controls/QV_Animation.h"
#include "controls/QV_ColorKnob.h"
#include "controls/QV_ComboBox.h"
#include "controls/QV_ImageButton.h"
#include "controls/pluginLookAndFeel.h"
#include "engine/ParameterTable.h"
#include "support/TestEnvironment.h"
#include "support/gui/ContactSheet.h"
#include "support/gui/ControlTestSupport.h"
#include "support/gui/GuiTestSupport.h"

// The interactive controls in their states, drawn with the editor's art and look, for people to
// look at. A real pop-up menu is in the display tests' screenshots.
namespace
{
const juce::Colour cream (guitest::cream);

pluginLookAndFeel& windowLook()
{
    static pluginLookAndFeel lf;
    static const bool coloured = (corvane::palette::applyWindowColours (lf), true);
    juce::ignoreUnused (coloured);
    return lf;
}

juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// A patch of the editor: the pedal's dark paint behind the controls, the window's look installed.
struct Patch : juce::Component
{
    Patch (int width, int height)
    {
        setLookAndFeel (&windowLook());
        setSize (width, height);
        setVisible (true);
    }

    ~Patch() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2e2c2a)); }
};

// The drive knob as the window sets it up, inside a patch with room for its bubble above.
struct KnobOnPatch
{
    explicit KnobOnPatch (juce::AudioProcessorParameter* parameter, const juce::Image& strip = picture (
                                                                        BinaryData::knob_drive_png,
                                                                        BinaryData::knob_drive_pngSize))
        : knob (strip, parameter)
    {
        patch.addAndMakeVisible (knob);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.enablePopups (&patch);
        knob.setLookAndFeel (&windowLook());
        knob.setRange (0.0, 1.0);
        knob.setBounds (40, 90, strip.getWidth(), strip.getHeight() / 128);
    }

    ~KnobOnPatch() { knob.setLookAndFeel (nullptr); }

    Patch patch { 200, 230 };
    corvane::FilmStripKnob knob;
};

const guitest::ContactSheetSection knobSection (40, "Film-strip knobs: drive at 0, 0.25, 0.5, 0.75, 1; level, tone; bubble; typed entry",
                                                [] (guitest::ContactSheetRow& row) {
    IsolatedProcessor processor;
    const auto& parameters = processor->getParameters();

    for (const auto value : { 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        KnobOnPatch k (parameters[distIndex]);
        k.knob.setValue (value, juce::dontSendNotification);
        row.add ("drive " + juce::String (value), k.knob);
    }

    const struct { const char* caption; int index; const char* data; int size; } others[] = {
        { "level 0.5", levelIndex, BinaryData::knob_level_png, BinaryData::knob_level_pngSize },
        { "tone 0.5", toneIndex, BinaryData::knob_tone_png, BinaryData::knob_tone_pngSize },
    };

    for (const auto& o : others)
    {
        KnobOnPatch k (parameters[o.index], picture (o.data, o.size));
        k.knob.setValue (0.5, juce::dontSendNotification);
        row.add (o.caption, k.knob);
    }

    {
        KnobOnPatch k (parameters[distIndex]);
        k.knob.setValue (0.73, juce::dontSendNotification);
        k.knob.mouseEnter (controltest::mouseEvent (k.knob, {}));
        row.add ("mouse over: bubble", k.patch);
        k.knob.mouseExit (controltest::mouseEvent (k.knob, {}));
    }

    {
        KnobOnPatch k (parameters[distIndex]);
        k.knob.setValue (0.5, juce::dontSendNotification);
        k.knob.mouseDoubleClick (controltest::mouseEvent (
            k.knob, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
        row.add ("shift + double-click: entry", k.patch);
    }
});

// A colour knob under its caption, as in the lower row.
struct ColourKnobWithCaption
{
    ColourKnobWithCaption (juce::AudioProcessorParameter* parameter, const juce::String& name)
        : knob (juce::Colour (0xccaba69e), cream, parameter)
    {
        patch.addAndMakeVisible (caption);
        patch.addAndMakeVisible (knob);
        caption.setText (name, juce::dontSendNotification);
        caption.setFont (juce::Font (getRegularTypeface()).withPointHeight (20.0f));
        caption.setJustificationType (juce::Justification::centred);
        caption.setColour (juce::Label::textColourId, cream);
        caption.setBounds (0, 4, 110, 24);
        knob.setRange (0.0, 1.0);
        knob.setBounds (55 - 1 - 17, 34, 34, 34);
    }

    Patch patch { 110, 76 };
    juce::Label caption;
    corvane::QV_ColorKnob knob;
};

void drawLockMenu (juce::LookAndFeel& lf, juce::Graphics& g, int width, bool locked)
{
    const int itemHeight = 44;
    lf.drawPopupMenuBackground (g, width, 4 * itemHeight);
    lf.drawPopupMenuSectionHeader (g, { 0, 0, width, itemHeight }, "Parameter: Input Gain");
    lf.drawPopupMenuItem (g, { 0, itemHeight, width, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    lf.drawPopupMenuItem (g, { 0, itemHeight + 10, width, itemHeight }, false, true, true, locked, false,
                          "Lock parameter", {}, nullptr, nullptr);
    lf.drawPopupMenuItem (g, { 0, 2 * itemHeight + 10, width, itemHeight }, false, true, false, false, false,
                          "Unlock All", {}, nullptr, nullptr);
}

const guitest::ContactSheetSection colourKnobSection (41, "Colour knobs at 0, 0.5, 1, hovered; their lock menu; the drive knob's lock menu",
                                                      [] (guitest::ContactSheetRow& row) {
    IsolatedProcessor processor;
    const auto& parameters = processor->getParameters();

    for (const auto value : { 0.0, 0.5, 1.0 })
    {
        ColourKnobWithCaption k (parameters[inputGainIndex], "IN");
        k.knob.setValue (value, juce::dontSendNotification);
        row.add ("IN at " + juce::String (value), k.patch);
    }

    {
        // Resting on the knob raises showValue; the window's update then writes the value text.
        ColourKnobWithCaption k (parameters[gateIndex], "GATE");
        k.knob.setValue (0.3, juce::dontSendNotification);
        k.knob.mouseEnter (controltest::mouseEvent (k.knob, {}));
        k.knob.timerCallback();
        if (k.knob.showValue)
            k.caption.setText (k.knob.getTextFromValue (k.knob.getValue()), juce::dontSendNotification);
        row.add ("GATE hovered", k.patch);
        k.knob.mouseExit (controltest::mouseEvent (k.knob, {}));
    }

    QV_FloatParameterBase* parameter = dynamic_cast<QV_FloatParameterBase*> (parameters[inputGainIndex]);
    corvane::QV_ColorKnob colourKnob (juce::Colour (0xccaba69e), cream, parameter);

    for (const auto locked : { false, true })
        row.add (locked ? "colour knob menu, locked" : "colour knob menu", guitest::drawInto (320, 142, [&] (juce::Graphics& g) {
                     drawLockMenu (colourKnob.getLookAndFeel(), g, 320, locked);
                 }));

    row.add ("drive knob menu, locked", guitest::drawInto (320, 142, [&] (juce::Graphics& g) {
                 drawLockMenu (windowLook(), g, 320, true);
             }));
});

const guitest::ContactSheetSection switchSection (42, "LED lit and dark; footswitch up and down",
                                                  [] (guitest::ContactSheetRow& row) {
    for (const auto& [caption, value] : { std::pair { "LED lit (power on)", 0.0 }, std::pair { "LED dark (power off)", 1.0 } })
    {
        Patch patch (76, 76);
        QV_Animation led (picture (BinaryData::led_png, BinaryData::led_pngSize), 2);
        patch.addAndMakeVisible (led);
        led.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        led.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        led.setRange (0.0, 1.0);
        led.setValue (value, juce::dontSendNotification);
        led.setBounds (20, 20, 36, 36);
        row.add (caption, patch);
    }

    IsolatedProcessor processor;
    const auto up = picture (BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize);
    const auto down = picture (BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize);

    for (const auto& [caption, state] : { std::pair { "footswitch up", juce::Button::buttonNormal },
                                          std::pair { "footswitch held down", juce::Button::buttonDown } })
    {
        Patch patch (386, 286);
        corvane::QV_ImageButton footswitch (processor->getParameters()[powerIndex]);
        patch.addAndMakeVisible (footswitch);
        footswitch.setImages (true, true, true, up, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                              juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
        footswitch.setClickingTogglesState (false);
        footswitch.setTopLeftPosition (0, 0);
        footswitch.setState (state);
        row.add (caption, patch);
    }
});

const guitest::ContactSheetSection comboSection (43, "Combo boxes closed: circuit menu, logo menu (invisible over the logo)",
                                                 [] (guitest::ContactSheetRow& row) {
    const struct { const char* name; const char* text; int width, height; juce::Colour outline; } boxes[] = {
        { "circuitMenu", "Quibb MR", 120, 34, cream },
        { "logoMenu", "", 200, 60, juce::Colours::transparentBlack },
    };

    for (const auto& b : boxes)
    {
        Patch patch (b.width + 20, b.height + 20);
        corvane::QV_ComboBox box;
        box.setName (b.name);
        patch.addAndMakeVisible (box);
        box.setLookAndFeel (&windowLook());
        for (const auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId })
            box.setColour (id, juce::Colours::transparentBlack);
        box.setColour (juce::ComboBox::outlineColourId, b.outline);
        box.setColour (juce::ComboBox::textColourId, cream);
        box.addItem (b.text[0] != 0 ? b.text : "Website", 1);
        box.setSelectedId (b.text[0] != 0 ? 1 : 0, juce::dontSendNotification);
        box.setBounds (10, 10, b.width, b.height);
        row.add (b.name, patch);
        box.setLookAndFeel (nullptr);
    }
});
} // namespace
