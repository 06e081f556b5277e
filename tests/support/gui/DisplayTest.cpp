#include "support/gui/DisplayTest.h"

namespace displaytest
{

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

DesktopWindow::DesktopWindow (juce::Component& contentToShow, int width, int height)
    : content (contentToShow)
{
    content.setBounds (100, 100, width, height);
    content.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    content.setVisible (true);
    pumpUntil ([this] { return content.getPeer() != nullptr && content.isShowing(); }, 2000);

    if (auto* peer = content.getPeer())
    {
        peer->toFront (true);
        peer->grabFocus();
    }

    focused = pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 2000);
}

bool DesktopWindow::takeFocus()
{
    auto* peer = content.getPeer();

    if (peer == nullptr)
        return false;

    peer->toFront (true);
    peer->grabFocus();
    focused = pumpUntil ([peer] { return peer->isFocused() && juce::Process::isForegroundProcess(); }, 2000);
    return focused;
}

DesktopWindow::~DesktopWindow()
{
    content.removeFromDesktop();
    pumpFor (20);
}

} // namespace displaytest
