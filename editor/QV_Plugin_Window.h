#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/FilmStripKnob.h"
#include "controls/PrescaledImage.h"
#include "controls/QV_Animation.h"
#include "controls/QV_ColorButton.h"
#include "controls/QV_ColorKnob.h"
#include "controls/QV_ComboBox.h"
#include "controls/QV_ImageButton.h"
#include "controls/QV_ResizableLabel.h"
#include "controls/QV_ScaledImage.h"
#include "controls/QV_TextButton.h"
#include "controls/pluginLookAndFeel.h"
#include "editor/LogoMenuItems.h"
#include "editor/PlatformPresetDialogs.h"
#include "editor/PresetBar.h"
#include "editor/QV_NewAboutComponent.h"
#include "editor/QV_PresetMenu.h"
#include "engine/BrasswickAudioProcessor.h"
#include "engine/dsp/CircuitNames.h"
#include "platform/PlatformServices.h"
#include "platform/foleys_LevelMeter.h"
#include "services/NewsBellFeed.h"
#include "services/QV_NewsFeedComponent.h"
#include "services/QV_SettingsWindow.h"

// The whole visible interface, laid out once at the design size; the editor scales it. It owns
// every control and binds the parameter controls to the processor's parameters. Built and used on
// the message thread only; building it needs no display.
//
// Its code is split by concern: construction and bindings (QV_Plugin_Window.cpp), layout
// (QV_Plugin_WindowLayout.cpp), the periodic update (QV_Plugin_WindowUpdate.cpp) and the
// gestures (QV_Plugin_WindowGestures.cpp).
class QV_Plugin_Window : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener
{
public:
    static constexpr juce::uint32 presetSyncWindowMs = 500;
    static constexpr const char* versionText = " - v" JucePlugin_VersionString;

    // `services` must outlive the window.
    QV_Plugin_Window (BrasswickAudioProcessor& processor, corvane::PlatformServices& services);
    ~QV_Plugin_Window() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    // Called by the editor's timer: pushes the processor's state into the controls.
    void updateFromProcessor();

    // Makes the preset menu show the processor's current preset.
    void syncPresetDisplay();

    // Circuit indices in the circuit menu's order: "Default" first, then the others by name,
    // ignoring case. An item's text is the circuit's name and its id the index + 1.
    static std::array<int, tallowfen::numCircuits> circuitMenuOrder();

    BrasswickAudioProcessor* processor;
    corvane::PlatformServices& services;
    bool presetSyncPending = false;
    juce::Image backgroundImage;
    corvane::PrescaledImage backgroundArt;
    juce::Image pedalImage;
    corvane::QV_ScaledImage pedalImageView;
    std::unique_ptr<pluginLookAndFeel> lookAndFeel;
    corvane::QV_NewAboutComponent aboutOverlay;
    corvane::QV_SettingsWindow settingsWindow;
    std::unique_ptr<juce::Drawable> logoDrawable;
    corvane::QV_ComboBox logoMenu;
    std::unique_ptr<QV_TextButton> prevButton, nextButton, saveButton, delButton, randButton, resetButton;
    std::unique_ptr<QV_TextButton> hqButton;
    corvane::QV_PresetMenu presetMenu;
    juce::Label versionLabel;
    std::unique_ptr<corvane::FilmStripKnob> driveKnob, toneKnob, levelKnob;
    std::unique_ptr<QV_Animation> powerLed;
    std::unique_ptr<corvane::QV_ImageButton> footswitch;
    QV_ResizableLabel inLabel { {}, {} }, outLabel { {}, {} }, mixLabel { {}, {} }, gateLabel { {}, {} },
        typeLabel { {}, {} }, toAmpLabel { {}, {} };
    std::unique_ptr<corvane::QV_ColorKnob> inKnob, outKnob, mixKnob, gateKnob;
    corvane::QV_ComboBox circuitMenu;
    std::unique_ptr<corvane::QV_ColorButton> toAmpButton;
    juce::Array<corvane::FilmStripKnob*> filmStripKnobs;
    juce::Array<QV_Animation*> animations;
    juce::Array<corvane::QV_ImageButton*> imageButtons;
    juce::Array<QV_FloatParameterBase*> parameters;
    foleys::LevelMeterLookAndFeel meterLookAndFeel;
    foleys::LevelMeter inputMeter, outputMeter;
    std::unique_ptr<corvane::QV_NewsFeedComponent> newsFeed;
    corvane::NewsBellFeed newsBellFeed;
    juce::String shownPresetName;
    juce::Random random;

    // The preset menu's lists and the preset bar's actions, with their dialogs.
    corvane::PlatformPresetDialogs presetDialogs;
    corvane::PresetBar presetBar;

    // The knobs, one row each: the member, the parameter it edits and, for the small knobs, the
    // caption above it. Construction, layout, the gestures and the periodic update all read these
    // rows, so a knob is added or moved here (a small knob's caption also takes its place in the
    // caption row of the layout).
    struct FilmStripKnobBinding
    {
        std::unique_ptr<corvane::FilmStripKnob> QV_Plugin_Window::*knob;
        juce::AudioProcessorParameterWithID* BrasswickAudioProcessor::*parameter;
        const char* componentName;
        const char* filmStrip; // name of the embedded picture
        int x, y;              // top-left corner, design coordinates
    };

    struct ColorKnobBinding
    {
        std::unique_ptr<corvane::QV_ColorKnob> QV_Plugin_Window::*knob;
        juce::AudioProcessorParameterWithID* BrasswickAudioProcessor::*parameter;
        QV_ResizableLabel QV_Plugin_Window::*caption;
        const char* captionText; // while the knob does not show its value
        double doubleClickValue; // normalised
    };

    // In the order they are built and stacked: drive, level, tone.
    static const std::array<FilmStripKnobBinding, 3> filmStripKnobBindings;
    // In the order they are built and stacked, each after its caption: IN, OUT, MIX, GATE.
    static const std::array<ColorKnobBinding, 4> colorKnobBindings;

private:
    void buildHeader();
    void buildLogoMenu();
    void logoMenuChosen (int id);
    void buildPedal();
    void buildLowerRow();
    void buildMeters();
    void showPresetBarText();

    void setUpCaption (QV_ResizableLabel& caption, const juce::String& text);
    std::unique_ptr<corvane::FilmStripKnob> makeFilmStripKnob (const FilmStripKnobBinding&);
    std::unique_ptr<corvane::QV_ColorKnob> makeColorKnob (const ColorKnobBinding&);
    std::unique_ptr<QV_TextButton> makePresetButton (const char* name, juce::juce_wchar glyph, float pointHeight);

    // The parameter a knob edits, from the processor's own pointers; nullptr for other sliders.
    juce::AudioProcessorParameterWithID* parameterOf (juce::Slider*) const;
    void showColorKnobValue (juce::Slider*);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_Plugin_Window)
};
