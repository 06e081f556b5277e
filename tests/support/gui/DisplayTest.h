#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The framework's one-message step of its event loop (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace displaytest
{

// Dispatches pending messages (async calls, timers, window events) until done() holds or the
// time is up; returns done(). Message thread only.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs);

// Dispatches pending messages for the given time.
void pumpFor (int milliseconds);

// True when the tests run on a display (under tests/support/run-with-display.sh).
bool haveDisplay();

// The editor as it shows on the screen: its snapshot with every other top-level window of the
// process drawn where it lies over it.
juce::Image withWindowsOver (juce::Component& editor);

// Writes a PNG into the build tree's screenshot folder; false when it could not.
bool writeScreenshot (const juce::Image&, const juce::String& fileName);

// Moves the display's pointer to a point of a window's top-level component and tells the window
// at once, as the display would: the display's own report can lie unread on the connection for a
// while (whatever asks the display for the pointer reads it off).
void movePointerTo (juce::Component& topLevel, juce::Point<float> position);

// Presses and releases the left button at a point of a window's top-level component, as the
// window hears a real click from the display.
void clickAt (juce::Component& topLevel, juce::Point<float> position);

// Puts a component on the desktop as a top-level window of the given size and gives it the
// keyboard focus: a pop-up menu stays open only while one of the process's windows has focus.
class DesktopWindow
{
public:
    DesktopWindow (juce::Component& content, int width, int height);
    ~DesktopWindow();

    // Whether the window became the foreground window in time.
    bool hasFocus() const { return focused; }

    // Gives the window the keyboard focus again (after another window took it); true once it has it.
    bool takeFocus();

private:
    juce::Component& content;
    bool focused = false;
};

} // namespace displaytest
