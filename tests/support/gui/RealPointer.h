#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace displaytest
{

// The display's own pointer, driven through the display's test extension: moves and presses are
// made by the display server, which routes them to whatever window lies under the pointer, and
// the windows hear them as they hear a user's hand. Positions are in the desktop's coordinates.
// Each call returns once the display has carried it out; the process's windows hear of it when
// their messages are next dispatched. Message thread only.
class RealPointer
{
public:
    RealPointer();
    // Lets go of the buttons still held and leaves the pointer at the top-left corner of the screen.
    ~RealPointer();

    // False when there is no display or it lacks the test extension.
    bool isAvailable() const noexcept { return display != nullptr; }

    enum class Button
    {
        left = 1,
        right = 3
    };

    void moveTo (juce::Point<int> screenPosition);
    void press (Button);
    void release (Button);
    void pressLeft() { press (Button::left); }
    void releaseLeft() { release (Button::left); }

    // Presses and lets go of the keyboard's Escape key; the window with the keyboard focus hears it.
    void tapEscape();

    // Dispatches the process's messages, as displaytest::pumpUntil and pumpFor do, and keeps
    // ringing the process's windows meanwhile: a window asking the display for the pointer (a
    // pop-up menu does, 20 times a second) reads the display's reports off the connection, where
    // they lie unseen until something else arrives from the display.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs);
    void pumpFor (int milliseconds);

    RealPointer (const RealPointer&) = delete;
    RealPointer& operator= (const RealPointer&) = delete;

private:
    void sync();
    void ringWindows();

    void* display = nullptr;    // an X display connection of its own
    unsigned long doorbell = 0; // the message type of the rings, which windows ignore
    bool held[4] {};            // by button number
};

} // namespace displaytest
