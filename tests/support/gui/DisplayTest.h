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
