#include "editor/QV_Plugin_Window.h"

#include "BinaryData.h"
#include "controls/DecodedImages.h"
#include "controls/EmbeddedTypefaces.h"

namespace
{
const juce::Colour cream { QV_Plugin_Window::creamArgb };
const juce::Colour darkGrey { QV_Plugin_Window::darkGreyArgb };
const juce::Colour dimCream { QV_Plugin_Window::dimCreamArgb };
const juce::Colour transparent { 0x00000000 };

juce::Colour menuColour (juce::Colour c) { return c.withAlpha ((juce::uint8) 0xf2); }

// Decoded once per process, most often ahead by the editor: a reopened editor takes them from the
// framework's cache.
juce::Image embeddedImage (const void* data, int size)
{
    return corvane::DecodedImages::get (data, size);
}

void setMenuColours (pluginLookAndFeel& lf)
{
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, cream);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, menuColour (darkGrey));
    lf.setColour (juce::PopupMenu::backgroundColourId, menuColour (darkGrey));
    lf.setColour (juce::PopupMenu::textColourId, cream);
    lf.setColour (juce::PopupMenu::headerTextColourId, cream);
    lf.setColour (juce::BubbleComponent::backgroundColourId, menuColour (darkGrey));
    lf.setColour (juce::BubbleComponent::outlineColourId, menuColour (cream));
    lf.setColour (juce::TooltipWindow::textColourId, menuColour (cream));
    lf.setColour (juce::Slider::textBoxBackgroundColourId, menuColour (darkGrey));
    lf.setColour (juce::Slider::textBoxOutlineColourId, menuColour (cream));
    lf.setColour (juce::Slider::textBoxHighlightColourId, menuColour (cream));
    lf.setColour (juce::Slider::textBoxTextColourId, menuColour (cream));
    lf.setColour (juce::TextEditor::textColourId, menuColour (cream));
}

void hideBoxFrame (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, transparent);
    box.setColour (juce::ComboBox::outlineColourId, transparent);
    box.setColour (juce::ComboBox::buttonColourId, transparent);
    box.setColour (juce::ComboBox::arrowColourId, transparent);
}
} // namespace

QV_Plugin_Window::QV_Plugin_Window (BrasswickAudioProcessor& p, corvane::PlatformServices& servicesToUse)
    : processor (&p),
      services (servicesToUse),
      settingsWindow (*this, *p.settings, servicesToUse),
      presetDialogs (servicesToUse, *this),
      presetBar (p, presetDialogs)
{
    presetSyncPending = juce::Time::getMillisecondCounter() - processor->constructionTime < presetSyncWindowMs;
    shownPresetName = processor->getCurrentPresetName();

    lookAndFeel = std::make_unique<pluginLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    setMenuColours (*lookAndFeel);

    for (auto* parameter : processor->getParameters())
        parameters.add (dynamic_cast<QV_FloatParameterBase*> (parameter));

    random.setSeed ((juce::int64) juce::Time::getMillisecondCounter());

    buildHeader();
    buildPedal();
    buildLowerRow();
    buildMeters();

    addChildComponent (aboutOverlay);
}

QV_Plugin_Window::~QV_Plugin_Window()
{
    presetBar.onDisplayChanged = nullptr;
    setLookAndFeel (nullptr);
    inputMeter.setLookAndFeel (nullptr);
    outputMeter.setLookAndFeel (nullptr);
}

void QV_Plugin_Window::buildHeader()
{
    logoDrawable = juce::Drawable::createFromImageData (BinaryData::logo_svg, BinaryData::logo_svgSize);
    if (logoDrawable != nullptr)
    {
        addAndMakeVisible (*logoDrawable);
        logoDrawable->replaceColour (juce::Colours::black, cream);
    }

    addAndMakeVisible (logoMenu);
    logoMenu.setName ("logoMenu");
    logoMenu.addListener (this);
    logoMenu.setEditableText (false);
    logoMenu.setLookAndFeel (lookAndFeel.get());
    hideBoxFrame (logoMenu);
    logoMenu.setColour (juce::ComboBox::textColourId, cream);
    buildLogoMenu();

    addAndMakeVisible (presetMenu);
    presetMenu.setName ("presetMenu");
    presetMenu.addListener (this);
    presetMenu.setEditableText (false);
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setLookAndFeel (lookAndFeel.get());
    hideBoxFrame (presetMenu);
    presetMenu.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffececec));
    presetMenu.setColour (juce::ComboBox::textColourId, cream);
    presetMenu.setTextWhenNothingSelected (corvane::PresetBar::noPresetText);
    presetBar.onDisplayChanged = [this] { showPresetBarText(); };
    presetMenu.onPopupRequested = [this]
    {
        presetMenu.openPopup (presetBar.openPopup(), [this] (int result) { presetBar.popupFinished (result); });
    };
    syncPresetDisplay();

    prevButton = makePresetButton ("prevButton", 0xf0d9, 18.0f);
    nextButton = makePresetButton ("nextButton", 0xf0da, 18.0f);
    saveButton = makePresetButton ("saveButton", 0xf0c7, 16.0f);
    delButton = makePresetButton ("delButton", 0xf00d, 16.0f);
    randButton = makePresetButton ("randButton", 0xf074, 15.0f);
    resetButton = makePresetButton ("resetButton", 0xf01e, 15.0f);

    hqButton = std::make_unique<QV_TextButton> (cream, cream);
    addAndMakeVisible (*hqButton);
    hqButton->setName ("hqButton");
    hqButton->setButtonText ("HQ");
    hqButton->addListener (this);
    hqButton->setClickingTogglesState (true);
    hqButton->laf.setColour (juce::TextButton::textColourOnId, cream);
    hqButton->laf.setColour (juce::TextButton::textColourOffId, cream.withAlpha ((juce::uint8) 0x80));

    addAndMakeVisible (versionLabel);
    versionLabel.setName ("pluginVersion");
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setLookAndFeel (lookAndFeel.get());
    versionLabel.setColour (juce::Label::textColourId, cream);
    // It lies over the preset menu and its buttons, which must keep their clicks.
    versionLabel.setInterceptsMouseClicks (false, false);

    newsFeed = std::make_unique<corvane::QV_NewsFeedComponent> (services);
    newsFeed->glyphColour = cream;
    addAndMakeVisible (*newsFeed);
    newsFeed->setUpForWindow (*this, processor->newsfeedEnabled);
}

void QV_Plugin_Window::buildLogoMenu()
{
    using corvane::LogoMenu::Action;

    // Entries of one sub-menu follow each other in the table; each run becomes one sub-menu.
    juce::PopupMenu subMenu;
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
    addPendingSubMenu();
}

void QV_Plugin_Window::logoMenuChosen (int id)
{
    using corvane::LogoMenu::Action;

    if (const auto* entry = corvane::LogoMenu::find (id))
    {
        switch (entry->action)
        {
            case Action::openPage:
                // A page that cannot be opened shows nothing; the services refuse unsafe links.
                if (entry->address != nullptr && *entry->address != 0)
                    services.openWebPage (entry->address);
                break;
            case Action::showAbout:
                aboutOverlay.toFront (false);
                aboutOverlay.setVisible (true);
                break;
            case Action::showSettings:
                settingsWindow.show();
                break;
            case Action::setSize:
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
    auto button = std::make_unique<QV_TextButton> (cream, cream);
    addAndMakeVisible (*button);
    button->setName (name);
    button->setButtonText (juce::String::charToString (glyph));
    button->laf.textFont = juce::Font (getIconTypeface()).withPointHeight (pointHeight);
    button->addListener (this);
    button->setClickingTogglesState (true);
    return button;
}

void QV_Plugin_Window::buildPedal()
{
    backgroundImage = embeddedImage (BinaryData::background_png, BinaryData::background_pngSize);
    pedalImage = embeddedImage (BinaryData::pedal_png, BinaryData::pedal_pngSize);

    addAndMakeVisible (pedalImageView);
    pedalImageView.setName ("Plugin BG");

    driveKnob = makeFilmStripKnob ("distDriveSlider", BinaryData::knob_drive_png, BinaryData::knob_drive_pngSize,
                                   processor->distParameter);
    levelKnob = makeFilmStripKnob ("distLevelSlider", BinaryData::knob_level_png, BinaryData::knob_level_pngSize,
                                   processor->levelParameter);
    toneKnob = makeFilmStripKnob ("distToneSlider", BinaryData::knob_tone_png, BinaryData::knob_tone_pngSize,
                                  processor->toneParameter);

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
                           transparent, {}, 1.0f, transparent,
                           embeddedImage (BinaryData::footswitch_down_png, BinaryData::footswitch_down_pngSize),
                           1.0f, transparent, 0.0f);
    footswitch->addListener (this);
    footswitch->setClickingTogglesState (false);
    footswitch->setAlpha (1.0f);
    imageButtons.add (footswitch.get());
}

std::unique_ptr<corvane::FilmStripKnob> QV_Plugin_Window::makeFilmStripKnob (const char* name, const void* strip,
                                                                             int stripSize,
                                                                             juce::AudioProcessorParameter* parameter)
{
    auto knob = std::make_unique<corvane::FilmStripKnob> (embeddedImage (strip, stripSize), parameter);
    addAndMakeVisible (*knob);
    knob->setName (name);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setTextValueSuffix ({});
    knob->enablePopups (this);
    knob->setLookAndFeel (lookAndFeel.get());
    knob->addListener (this);
    knob->setRange (0.0, 1.0, 0.0);
    knob->setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
    knob->setAlpha (1.0f);
    knob->contextMenuEnabled = true;
    filmStripKnobs.add (knob.get());
    return knob;
}

void QV_Plugin_Window::setUpCaption (QV_ResizableLabel& caption, const juce::String& text)
{
    addAndMakeVisible (caption);
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, cream);
}

std::unique_ptr<corvane::QV_ColorKnob> QV_Plugin_Window::makeColorKnob (juce::AudioProcessorParameter* parameter,
                                                                        double doubleClickValue)
{
    auto knob = std::make_unique<corvane::QV_ColorKnob> (dimCream, cream, parameter);
    addAndMakeVisible (*knob);
    knob->addListener (this);
    knob->setRange (0.0, 1.0, 0.0);
    knob->setDoubleClickReturnValue (true, doubleClickValue, juce::ModifierKeys::altModifier);
    knob->contextMenuEnabled = true;
    return knob;
}

void QV_Plugin_Window::buildLowerRow()
{
    setUpCaption (inLabel, "IN");
    inKnob = makeColorKnob (processor->inputGainParameter, 0.5);
    setUpCaption (outLabel, "OUT");
    outKnob = makeColorKnob (processor->outputGainParameter, 0.5);
    setUpCaption (mixLabel, "MIX");
    mixKnob = makeColorKnob (processor->mixParameter, 1.0);
    setUpCaption (gateLabel, "GATE");
    gateKnob = makeColorKnob (processor->gateParameter, 0.0);

    setUpCaption (typeLabel, "TYPE");
    addAndMakeVisible (circuitMenu);
    circuitMenu.setName ("circuitMenu");
    circuitMenu.addListener (this);
    circuitMenu.setEditableText (false);
    circuitMenu.setJustificationType (juce::Justification::centred);
    circuitMenu.setLookAndFeel (lookAndFeel.get());
    hideBoxFrame (circuitMenu);
    circuitMenu.setColour (juce::ComboBox::textColourId, cream);
    circuitMenu.setColour (juce::ComboBox::outlineColourId, cream);
    circuitMenu.setWheelStepsItems (true);
    for (const auto& item : circuitItems)
        circuitMenu.addItem (item.text, item.id);
    circuitMenu.setSelectedId (processor->requestedCircuit.load() + 1, juce::dontSendNotification);

    setUpCaption (toAmpLabel, "TO AMP");
    toAmpButton = std::make_unique<corvane::QV_ColorButton> (dimCream, cream);
    addAndMakeVisible (*toAmpButton);
    toAmpButton->addListener (this);
    toAmpButton->setButtonText ({});
    toAmpButton->setClickingTogglesState (true);
}

void QV_Plugin_Window::buildMeters()
{
    using MeterColours = foleys::LevelMeterLookAndFeel;
    for (const auto id : { MeterColours::backgroundColourId, MeterColours::textColourId, MeterColours::ticksColourId,
                           MeterColours::barBackgroundColourId, MeterColours::barOutlineColourId,
                           MeterColours::clipBackgroundColourId })
        meterLookAndFeel.setColour (id, transparent);
    meterLookAndFeel.setColour (MeterColours::barLowColourId, juce::Colour (0xff25a82c));
    meterLookAndFeel.setColour (MeterColours::barMiddleColourId, juce::Colour (0xffd5b841));
    meterLookAndFeel.setColour (MeterColours::barTopColourId, juce::Colour (0xffa82825));

    inputMeter.setLookAndFeel (&meterLookAndFeel);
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
    presetBar.showProcessorPreset();
    shownPresetName = processor->getCurrentPresetName();
    showPresetBarText();
}

void QV_Plugin_Window::showPresetBarText()
{
    presetMenu.showPreset (presetBar.getDisplayText(), presetBar.isModified());
}
