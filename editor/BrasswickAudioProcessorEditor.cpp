/*
 * Builds the editor around the main window, which is laid out at the design size and scaled to the
 * editor's width in resized(). The constructor chooses the opening size from the saved settings or
 * the processor's last size, then sets the limits and starts the update timer. resized() passes
 * every new size back to the processor. The destructor writes the size to the settings file when
 * size saving is on.
 */
#include "editor/BrasswickAudioProcessorEditor.h"

#include "editor/EditorArt.h"

BrasswickAudioProcessorEditor::BrasswickAudioProcessorEditor (BrasswickAudioProcessor& p,
                                                              std::unique_ptr<corvane::PlatformServices> servicesToUse)
    : juce::AudioProcessorEditor (p),
      processor (p),
      services (servicesToUse != nullptr ? std::move (servicesToUse)
                                         : std::make_unique<corvane::JucePlatformServices>())
{
    // Decoding starts before the window is built, so the window finds its pictures already under
    // way.
    EditorArt::decodeAhead();
    window = std::make_unique<QV_Plugin_Window> (processor, *services);
    addAndMakeVisible (*window);
    window->setBounds (0, 0, EditorSizeRules::designSize.width, EditorSizeRules::designSize.height);

    resizeCorner = std::make_unique<corvane::QV_ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);
    resizeCorner->defaultWidth = EditorSizeRules::defaultSize.width;
    resizeCorner->defaultHeight = EditorSizeRules::defaultSize.height;
    // The corner is fully transparent; resized() still places it at the bottom-right.
    resizeCorner->setAlpha (0.0f);

    // A broken settings file or host state must not give a singular or absurd scale; any size
    // within the limits is taken as it is, ratio or not.
    const auto& settings = *processor.settings;
    // Example: a saved 0x0 fails the limits, so openingSize falls back to this size, or to 700x540
    // when this size is out of limits too.
    const EditorSizeRules::Size processorSize { processor.newCurrentWidth.load(), processor.newCurrentHeight.load() };
    const auto requested = settings.guiSizeSaved ? EditorSizeRules::Size { settings.savedWidth, settings.savedHeight }
                                                 : processorSize;
    const auto opening = EditorSizeRules::openingSize (requested, processorSize);
    // setSize calls resized(), which dereferences window and resizeCorner, so both must exist
    // before this line.
    setSize (opening.width, opening.height);

    EditorSizeRules::applyLimits (constrainer);
    setConstrainer (&constrainer);

    // The timer starts last, so the first callback finds the window built.
    startTimer (updateIntervalMs);
}

BrasswickAudioProcessorEditor::~BrasswickAudioProcessorEditor()
{
    // Stopping the timer first keeps a callback from reaching the window while it is torn down.
    stopTimer();

    if (processor.settings->guiSizeSaved)
    {
        processor.settings->savedWidth = getWidth();
        processor.settings->savedHeight = getHeight();
        // Only the size: another instance may have saved other settings since this one read them.
        writeSavedEditorSize (*processor.settings);
    }

    setLookAndFeel (nullptr);
    resizeCorner.reset();
    // The window is released here, while services, which it uses, still exists.
    window.reset();
}

void BrasswickAudioProcessorEditor::resized()
{
    // Example: a width of 700 gives 700 / 1400 = 0.5, so the 1400x1080 design shows as 700x540.
    const auto scale = EditorSizeRules::windowScale (getWidth());
    window->setTransform (juce::AffineTransform::scale (scale));
    // At 700x540 the 20-pixel corner sits at 680,520.
    resizeCorner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    // The constructor reads these values, so the next editor can open at this size.
    processor.newCurrentWidth = getWidth();
    processor.newCurrentHeight = getHeight();
}

void BrasswickAudioProcessorEditor::timerCallback()
{
    window->updateFromProcessor();
}
