#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/EditorSizeRules.h"
#include "editor/QV_Plugin_Window.h"
#include "editor/QV_ResizableCornerComponent.h"

// The plug-in's editor: it holds the main window, shown scaled to the editor's width, decides the
// editor's size (opening size, limits and ratio, the resize corner) and hands the size to the
// processor and, when the user asked for it, to the settings file. Its timer drives the window's
// periodic update. Building and closing it needs no display.
class BrasswickAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Timer
{
public:
    static constexpr int cornerSize = 20;
    static constexpr int updateIntervalMs = 50;

    // With no services given, the editor uses the desktop's own.
    explicit BrasswickAudioProcessorEditor (BrasswickAudioProcessor& processor,
                                            std::unique_ptr<corvane::PlatformServices> services = {});
    ~BrasswickAudioProcessorEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;

    QV_Plugin_Window& getWindow() const noexcept { return *window; }
    corvane::QV_ResizableCornerComponent& getResizeCorner() const noexcept { return *resizeCorner; }
    juce::ComponentBoundsConstrainer& getSizeRules() noexcept { return constrainer; }

private:
    BrasswickAudioProcessor& processor;
    std::unique_ptr<corvane::PlatformServices> services; // outlives the window, which uses it
    std::unique_ptr<QV_Plugin_Window> window;
    std::unique_ptr<corvane::QV_ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasswickAudioProcessorEditor)
};
