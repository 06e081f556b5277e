#include "support/gui/RealPointer.h"

#include "support/gui/DisplayTest.h"

// After every framework header: Xlib's macros (KeyPress, None, Bool ...) clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace displaytest
{
namespace
{
Display* asDisplay (void* d)
{
    return static_cast<Display*> (d);
}

juce::Point<int> physical (juce::Point<int> logical)
{
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical);
}
} // namespace

RealPointer::RealPointer()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor) == False)
    {
        XCloseDisplay (d);
        return;
    }
    display = d;
    doorbell = XInternAtom (d, "TALLOWFEN_TEST_DOORBELL", False);
}

RealPointer::~RealPointer()
{
    if (display == nullptr)
        return;

    for (const auto button : { Button::left, Button::right })
        if (held[(int) button])
            release (button);
    moveTo ({ 0, 0 });
    XCloseDisplay (asDisplay (display));
}

void RealPointer::sync()
{
    XSync (asDisplay (display), False);
}

void RealPointer::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;

    const auto at = physical (screenPosition);
    XTestFakeMotionEvent (asDisplay (display), -1, at.x, at.y, CurrentTime);
    sync();
}

void RealPointer::press (Button button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, True, CurrentTime);
    held[(int) button] = true;
    sync();
}

void RealPointer::release (Button button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, False, CurrentTime);
    held[(int) button] = false;
    sync();
}

void RealPointer::tapEscape()
{
    if (display == nullptr)
        return;

    const auto key = XKeysymToKeycode (asDisplay (display), XK_Escape);
    XTestFakeKeyEvent (asDisplay (display), key, True, CurrentTime);
    XTestFakeKeyEvent (asDisplay (display), key, False, CurrentTime);
    sync();
}

void RealPointer::ringWindows()
{
    if (display == nullptr)
        return;

    // A window can be gone by the time the server reads its ring (a dialog that just closed);
    // Xlib's default answer to that error ends the process. The ring is then for nobody: the
    // errors of this one round trip are ignored.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        const auto window = (Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle();
        XEvent ring {};
        ring.xclient.type = ClientMessage;
        ring.xclient.window = window;
        ring.xclient.message_type = doorbell;
        ring.xclient.format = 32;
        XSendEvent (asDisplay (display), window, False, NoEventMask, &ring);
    }
    XSync (asDisplay (display), False);
    XSetErrorHandler (previousHandler);
}

bool RealPointer::pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    constexpr int ringEveryMs = 20;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    for (;;)
    {
        ringWindows();
        const auto now = juce::Time::getMillisecondCounter();
        const auto left = now < deadline ? static_cast<int> (deadline - now) : 0;
        if (displaytest::pumpUntil (done, juce::jmin (left, ringEveryMs)))
            return true;
        if (left == 0)
            return false;
    }
}

void RealPointer::pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

} // namespace displaytest
