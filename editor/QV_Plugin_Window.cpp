/*
 * Builds the plugin window and connects its controls to the processor. Two static tables drive the
 * knobs: construction reads each row's member pointer and parameter pointer, and fills in the
 * member with a knob bound to that parameter. The constructor installs the look-and-feel first,
 * because every build step hands it to children. It then builds the header, pedal, lower row and
 * meters in that order, and adds the about overlay last and hidden. The logo menu is laid out from
 * LogoMenu's table and its choices are dispatched by action. The preset menu gets its text and its
 * pop-up from the PresetBar. Embedded pictures are decoded through a shared cache.
 */
#include "editor/QV_Plugin_Window.h"

#include "BinaryData.h"
#include "controls/DecodedImages.h"
#include "controls/EmbeddedTypefaces.h"
#include "controls/Palette.h"

#include <algorithm>

namespace
{
namespace palette = corvane::palette;

// Decoded once per process, most often ahead by the editor: a reopened editor takes them from the
// framework's cache.
juce::Image embeddedImage (const void* data, int size)
{
    return corvane::DecodedImages::get (data, size);
}

juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    // getNamedResource sets `size` and returns nullptr for an unknown name; that asserts in debug
    // builds and yields an empty image otherwise.
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    jassert (data != nullptr);
    return data != nullptr ? embeddedImage (data, size) : juce::Image();
}

void hideBoxFrame (juce::ComboBox& box)
{
    // Every frame part gets the same colour; callers then give the text, and sometimes the arrow,
    // colours of their own.
    box.setColour (juce::ComboBox::backgroundColourId, palette::hiddenBoxFrame);
    box.setColour (juce::ComboBox::outlineColourId, palette::hiddenBoxFrame);
    box.setColour (juce::ComboBox::buttonColourId, palette::hiddenBoxFrame);
    box.setColour (juce::ComboBox::arrowColourId, palette::hiddenBoxFrame);
}
} // namespace

using Window = QV_Plugin_Window;
using Processor = BrasswickAudioProcessor;

// Each row's member and parameter are pointers-to-member, resolved against this window and its
// processor when the knob is built.
const std::array<Window::FilmStripKnobBinding, 3> Window::filmStripKnobBindings { {
    { &Window::driveKnob, &Processor::distParameter, "distDriveSlider", "knob_drive_png", 524, 182 },
    { &Window::levelKnob, &Processor::levelParameter, "distLevelSlider", "knob_level_png", 766, 182 },
    { &Window::toneKnob, &Processor::toneParameter, "distToneSlider", "knob_tone_png", 650, 278 },
} };

// The double-click value is normalised: IN and OUT return to the middle, MIX to fully wet, GATE to
// zero.
const std::array<Window::ColorKnobBinding, 4> Window::colorKnobBindings { {
    { &Window::inKnob, &Processor::inputGainParameter, &Window::inLabel, "IN", 0.5 },
    { &Window::outKnob, &Processor::outputGainParameter, &Window::outLabel, "OUT", 0.5 },
    { &Window::mixKnob, &Processor::mixParameter, &Window::mixLabel, "MIX", 1.0 },
    { &Window::gateKnob, &Processor::gateParameter, &Window::gateLabel, "GATE", 0.0 },
} };

std::array<int, tallowfen::numCircuits> QV_Plugin_Window::circuitMenuOrder()
{
    std::array<int, tallowfen::numCircuits> order {};
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int) i;

    const auto byName = [] (int a, int b)
    {
        const juce::String nameOfA (tallowfen::circuitNames[(size_t) a]);
        return nameOfA.compareIgnoreCase (tallowfen::circuitNames[(size_t) b]) < 0;
    };
    // Sorting starts at begin() + 1, so circuit 0 stays first. stable_sort leaves names that
    // differ only in case in index order.
    std::stable_sort (order.begin() + 1, order.end(), byName);
    return order;
}

QV_Plugin_Window::QV_Plugin_Window (BrasswickAudioProcessor& p, corvane::PlatformServices& servicesToUse)
    : processor (&p),
      services (servicesToUse),
      settingsWindow (*this, *p.settings, servicesToUse),
      presetDialogs (servicesToUse, *this),
      presetBar (p, presetDialogs)
{
    // True when the window is built within 500 ms of the processor's recorded construction time:
    // 120 ms gives true, 800 ms false.
    presetSyncPending = juce::Time::getMillisecondCounter() - processor->constructionTime < presetSyncWindowMs;
    shownPresetName = processor->getCurrentPresetName();

    // Made before any build step, because they all pass this look-and-feel to their children.
    lookAndFeel = std::make_unique<pluginLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    palette::applyWindowColours (*lookAndFeel);

    // dynamic_cast gives nullptr for a parameter of another type, so the list keeps one entry per
    // processor parameter, in order, and some entries may be null.
    for (auto* parameter : processor->getParameters())
        parameters.add (dynamic_cast<QV_FloatParameterBase*> (parameter));

    // Seeded from the clock, so windows opened at different times draw different random sequences.
    random.setSeed ((juce::int64) juce::Time::getMillisecondCounter());

    buildHeader();
    buildPedal();
    buildLowerRow();
    buildMeters();

    // Added after all other children, so it lies in front of them when shown; it stays hidden
    // until "About" is chosen.
    addChildComponent (aboutOverlay);
}

QV_Plugin_Window::~QV_Plugin_Window()
{
    // Cleared first, so the preset bar can no longer call into a window that is being torn down.
    presetBar.onDisplayChanged = nullptr;
    // Detaches the window and the meters from their look-and-feels before the members that hold
    // those look-and-feels are destroyed.
    setLookAndFeel (nullptr);
    inputMeter.setLookAndFeel (nullptr);
    outputMeter.setLookAndFeel (nullptr);
}

void QV_Plugin_Window::buildHeader()
{
    // Returns nullptr if the embedded SVG cannot be parsed; the header then shows no logo.
    logoDrawable = juce::Drawable::createFromImageData (BinaryData::logo_svg, BinaryData::logo_svgSize);
    if (logoDrawable != nullptr)
    {
        addAndMakeVisible (*logoDrawable);
        // Recolours the drawing's black parts in the palette's logo colour.
        logoDrawable->replaceColour (juce::Colours::black, palette::logo);
    }

    addAndMakeVisible (logoMenu);
    logoMenu.setName ("logoMenu");
    logoMenu.addListener (this);
    logoMenu.setEditableText (false);
    logoMenu.setLookAndFeel (lookAndFeel.get());
    hideBoxFrame (logoMenu);
    logoMenu.setColour (juce::ComboBox::textColourId, palette::menuBoxText);
    buildLogoMenu();

    addAndMakeVisible (presetMenu);
    presetMenu.setName ("presetMenu");
    presetMenu.addListener (this);
    presetMenu.setEditableText (false);
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setLookAndFeel (lookAndFeel.get());
    hideBoxFrame (presetMenu);
    presetMenu.setColour (juce::ComboBox::arrowColourId, palette::presetMenuArrow);
    presetMenu.setColour (juce::ComboBox::textColourId, palette::menuBoxText);
    presetMenu.setTextWhenNothingSelected (corvane::PresetBar::noPresetText);
    // The preset bar reports every change of its text, and the menu box redraws it with its
    // modified mark.
    presetBar.onDisplayChanged = [this] { showPresetBarText(); };
    presetMenu.onPopupRequested = [this]
    {
        // The preset bar supplies the pop-up's entries; the chosen item number comes back through
        // popupFinished once the pop-up closes.
        presetMenu.openPopup (presetBar.openPopup(), [this] (int result) { presetBar.popupFinished (result); });
    };
    // Needs presetBar.onDisplayChanged set above, and it fills the box before the window is first
    // shown.
    syncPresetDisplay();

    // Each button shows one glyph of the icon typeface; the point heights differ per glyph.
    prevButton = makePresetButton ("prevButton", 0xf0d9, 18.0f);
    nextButton = makePresetButton ("nextButton", 0xf0da, 18.0f);
    saveButton = makePresetButton ("saveButton", 0xf0c7, 16.0f);
    delButton = makePresetButton ("delButton", 0xf00d, 16.0f);
    randButton = makePresetButton ("randButton", 0xf074, 15.0f);
    resetButton = makePresetButton ("resetButton", 0xf01e, 15.0f);

    hqButton = std::make_unique<QV_TextButton> (palette::hqTextOn, palette::hqTextOn);
    addAndMakeVisible (*hqButton);
    hqButton->setName ("hqButton");
    hqButton->setButtonText ("HQ");
    hqButton->addListener (this);
    // HQ is a toggle: each click flips its state, and the laf colours show on or off.
    hqButton->setClickingTogglesState (true);
    hqButton->laf.setColour (juce::TextButton::textColourOnId, palette::hqTextOn);
    hqButton->laf.setColour (juce::TextButton::textColourOffId, palette::hqTextOff);

    addAndMakeVisible (versionLabel);
    versionLabel.setName ("pluginVersion");
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setLookAndFeel (lookAndFeel.get());
    versionLabel.setColour (juce::Label::textColourId, palette::versionText);
    // It lies over the preset menu and its buttons, which must keep their clicks.
    versionLabel.setInterceptsMouseClicks (false, false);

    newsFeed = std::make_unique<corvane::QV_NewsFeedComponent> (services);
    newsFeed->glyphColour = palette::newsBellGlyph;
    addAndMakeVisible (*newsFeed);
    newsFeed->setUpForWindow (*this, processor->newsfeedEnabled);
}

void QV_Plugin_Window::buildLogoMenu()
{
    using corvane::LogoMenu::Action;

    // Entries of one sub-menu follow each other in the table; each run becomes one sub-menu.
    juce::PopupMenu subMenu;
    // nullptr means no sub-menu run is pending.
    const char* subMenuName = nullptr;
    const auto addPendingSubMenu = [&]
    {
        if (subMenuName != nullptr)
            logoMenu.getRootMenu()->addSubMenu (subMenuName, subMenu, true);
        subMenu = {};
        subMenuName = nullptr;
    };

    for (const auto& entry : corvane::LogoMenu::entries)
    {
        // A sub-menu entry under a new name closes the run before it. For entries A and B under
        // "X", C under "Y" and a plain D: A and B form "X", C flushes it and starts "Y", and D
        // flushes "Y" before D is added. Entries that share a name but are not adjacent make two
        // sub-menus.
        if (entry.subMenu != nullptr && subMenuName != nullptr && juce::String (entry.subMenu) != subMenuName)
            addPendingSubMenu();

        if (entry.subMenu != nullptr)
        {
            subMenuName = entry.subMenu;
            subMenu.addItem (entry.id, entry.text, true, false);
            continue;
        }

        addPendingSubMenu();
        if (entry.action == Action::separator)
            logoMenu.addSeparator();
        else
            logoMenu.addItem (entry.text, entry.id);
    }
    // Flushes the last run when the table ends inside a sub-menu.
    addPendingSubMenu();
}

void QV_Plugin_Window::logoMenuChosen (int id)
{
    using corvane::LogoMenu::Action;

    // An id not in the table, such as the id 0 of the reset below, finds nothing, so only the
    // reset runs.
    if (const auto* entry = corvane::LogoMenu::find (id))
    {
        switch (entry->action)
        {
            // A row without an address, or with an empty one, opens nothing.
            case Action::openPage:
                // A page that cannot be opened shows nothing; the services refuse unsafe links.
                if (entry->address != nullptr && *entry->address != 0)
                    services.openWebPage (entry->address);
                break;
            case Action::showAbout:
                // Brings the overlay in front of every sibling without taking keyboard focus.
                aboutOverlay.toFront (false);
                aboutOverlay.setVisible (true);
                break;
            case Action::showSettings:
                settingsWindow.show();
                break;
            case Action::setSize:
                // Resizes the editor holding this window and keeps its position; without a parent
                // nothing happens.
                if (auto* editor = getParentComponent())
                    editor->setBounds (editor->getX(), editor->getY(), entry->width, entry->height);
                break;
            case Action::separator:
                break;
        }
    }

    // No selection is kept, so the same item can be chosen again; the id-0 notification does nothing.
    logoMenu.setSelectedId (0, juce::sendNotificationAsync);
}

std::unique_ptr<QV_TextButton> QV_Plugin_Window::makePresetButton (const char* name, juce::juce_wchar glyph,
                                                                  float pointHeight)
{
    auto button = std::make_unique<QV_TextButton> (palette::presetBarGlyph, palette::presetBarGlyph);
    addAndMakeVisible (*button);
    button->setName (name);
    button->setButtonText (juce::String::charToString (glyph));
    button->laf.textFont = juce::Font (getIconTypeface()).withPointHeight (pointHeight);
    button->addListener (this);
    // These buttons toggle on each click, like the HQ button.
    button->setClickingTogglesState (true);
    return button;
}

void QV_Plugin_Window::buildPedal()
{
    // Kept as members: paint draws the background through backgroundArt.
    backgroundImage = embeddedImage (BinaryData::background_png, BinaryData::background_pngSize);
    pedalImage = embeddedImage (BinaryData::pedal_png, BinaryData::pedal_pngSize);

    addAndMakeVisible (pedalImageView);
    pedalImageView.setName ("Plugin BG");

    // `this->*binding.knob` is the member that the row names, and it takes ownership of the new
    // knob.
    for (const auto& binding : filmStripKnobBindings)
        this->*binding.knob = makeFilmStripKnob (binding);

    powerLed = std::make_unique<QV_Animation> (embeddedImage (BinaryData::led_png, BinaryData::led_pngSize), 2);
    addAndMakeVisible (*powerLed);
    powerLed->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    powerLed->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    powerLed->setTextValueSuffix ({});
    powerLed->setRange (0.0, 1.0, 0.0);
    powerLed->setAlpha (1.0f);
    animations.add (powerLed.get());

    footswitch = std::make_unique<corvane::QV_ImageButton> (processor->powerParameter);
    addAndMakeVisible (*footswitch);
    footswitch->setImages (true, true, true,
                           embeddedImage (BinaryData::footswitch_up_png, BinaryData::footswitch_up_pngSize), 1.0f,
                           palette::footswitchOverlay, {}, 1.0f, palette::footswitchOverlay,
                           embeddedImage (BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize), 1.0f,
                           palette::footswitchOverlay, 0.0f);
    footswitch->addListener (this);
    footswitch->setClickingTogglesState (false);
    footswitch->setAlpha (1.0f);
    imageButtons.add (footswitch.get());
}

std::unique_ptr<corvane::FilmStripKnob> QV_Plugin_Window::makeFilmStripKnob (const FilmStripKnobBinding& binding)
{
    // Read through the row's pointer-to-member; its default value becomes the reset value below.
    auto* parameter = processor->*binding.parameter;
    auto knob = std::make_unique<corvane::FilmStripKnob> (embeddedImage (binding.filmStrip), parameter);
    addAndMakeVisible (*knob);
    knob->setName (binding.componentName);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setTextValueSuffix ({});
    knob->enablePopups (this);
    knob->setLookAndFeel (lookAndFeel.get());
    knob->addListener (this);
    // The knob works in the normalised 0 to 1 range of the parameter, with no step.
    knob->setRange (0.0, 1.0, 0.0);
    // A double-click, or a click with alt held, returns the knob to the parameter's default.
    knob->setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
    knob->setAlpha (1.0f);
    knob->contextMenuEnabled = true;
    // The list holds a raw pointer; the member filled by the caller owns the knob.
    filmStripKnobs.add (knob.get());
    return knob;
}

void QV_Plugin_Window::setUpCaption (QV_ResizableLabel& caption, const juce::String& text)
{
    addAndMakeVisible (caption);
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, palette::caption);
}

std::unique_ptr<corvane::QV_ColorKnob> QV_Plugin_Window::makeColorKnob (const ColorKnobBinding& binding)
{
    auto knob = std::make_unique<corvane::QV_ColorKnob> (palette::smallKnobDisc, palette::smallKnobValue,
                                                         processor->*binding.parameter);
    addAndMakeVisible (*knob);
    knob->addListener (this);
    knob->setRange (0.0, 1.0, 0.0);
    knob->setDoubleClickReturnValue (true, binding.doubleClickValue, juce::ModifierKeys::altModifier);
    knob->contextMenuEnabled = true;
    return knob;
}

void QV_Plugin_Window::buildLowerRow()
{
    for (const auto& binding : colorKnobBindings)
    {
        // The caption is added before its knob, so the knob lies in front of the caption where the
        // two overlap.
        setUpCaption (this->*binding.caption, binding.captionText);
        this->*binding.knob = makeColorKnob (binding);
    }

    setUpCaption (typeLabel, "TYPE");
    addAndMakeVisible (circuitMenu);
    circuitMenu.setName ("circuitMenu");
    circuitMenu.addListener (this);
    circuitMenu.setEditableText (false);
    circuitMenu.setJustificationType (juce::Justification::centred);
    circuitMenu.setLookAndFeel (lookAndFeel.get());
    hideBoxFrame (circuitMenu);
    circuitMenu.setColour (juce::ComboBox::textColourId, palette::menuBoxText);
    circuitMenu.setColour (juce::ComboBox::outlineColourId, palette::circuitMenuOutline);
    circuitMenu.setWheelStepsItems (true);
    // Items follow circuitMenuOrder, and each item's id is the circuit index + 1, because the
    // combo box reserves id 0 for no selection.
    for (const auto index : circuitMenuOrder())
        circuitMenu.addItem (tallowfen::circuitNames[(size_t) index], index + 1);
    // dontSendNotification shows the processor's requested circuit without comboBoxChanged sending
    // it back.
    circuitMenu.setSelectedId (processor->requestedCircuit.load() + 1, juce::dontSendNotification);

    setUpCaption (toAmpLabel, "TO AMP");
    toAmpButton = std::make_unique<corvane::QV_ColorButton> (palette::toAmpOff, palette::toAmpOn);
    addAndMakeVisible (*toAmpButton);
    toAmpButton->addListener (this);
    toAmpButton->setButtonText ({});
    toAmpButton->setClickingTogglesState (true);
}

void QV_Plugin_Window::buildMeters()
{
    using MeterColours = foleys::LevelMeterLookAndFeel;
    // These meter parts all take the palette's hidden colour, leaving only the bars in the three
    // level colours.
    for (const auto id : { MeterColours::backgroundColourId, MeterColours::textColourId, MeterColours::ticksColourId,
                           MeterColours::barBackgroundColourId, MeterColours::barOutlineColourId,
                           MeterColours::clipBackgroundColourId })
        meterLookAndFeel.setColour (id, palette::meterHidden);
    meterLookAndFeel.setColour (MeterColours::barLowColourId, palette::meterLow);
    meterLookAndFeel.setColour (MeterColours::barMiddleColourId, palette::meterMiddle);
    meterLookAndFeel.setColour (MeterColours::barTopColourId, palette::meterTop);

    inputMeter.setLookAndFeel (&meterLookAndFeel);
    // The meters read their levels from the processor's meter sources, which must live as long as
    // the meters.
    inputMeter.setMeterSource (&processor->inputMeterSource);
    addAndMakeVisible (inputMeter);
    outputMeter.setLookAndFeel (&meterLookAndFeel);
    outputMeter.setMeterSource (&processor->outputMeterSource);
    addAndMakeVisible (outputMeter);
}

void QV_Plugin_Window::paint (juce::Graphics& g)
{
    backgroundArt.draw (g, *this, backgroundImage);
}

void QV_Plugin_Window::syncPresetDisplay()
{
    // The bar takes the processor's preset first, then the name is recorded, then the box text is
    // refreshed from the bar.
    presetBar.showProcessorPreset();
    shownPresetName = processor->getCurrentPresetName();
    showPresetBarText();
}

void QV_Plugin_Window::showPresetBarText()
{
    // Passes the bar's text together with its modified flag, so the box shows the name and whether
    // it was changed.
    presetMenu.showPreset (presetBar.getDisplayText(), presetBar.isModified());
}
