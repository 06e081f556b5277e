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

juce::Image withWindowsOver (juce::Component& editor)
{
    const auto area = editor.getScreenBounds();
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.drawImageAt (editor.createComponentSnapshot (editor.getLocalBounds()), 0, 0);

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        if (c == &editor || ! c->isVisible())
            continue;
        const auto at = c->getScreenBounds().getPosition() - area.getPosition();
        g.drawImageAt (c->createComponentSnapshot (c->getLocalBounds()), at.x, at.y);
    }
    return image;
}

bool writeScreenshot (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

namespace
{
// The display's button state goes into the current modifiers before the peer hears of an event.
void sendMouseEvent (juce::Component& topLevel, juce::Point<float> position, juce::ModifierKeys buttons)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return;

    auto& modifiers = juce::ModifierKeys::currentModifiers;
    modifiers = modifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}
} // namespace

void movePointerTo (juce::Component& topLevel, juce::Point<float> position)
{
    juce::Desktop::setMousePosition (topLevel.localPointToGlobal (position).roundToInt());
    sendMouseEvent (topLevel, position, {});
}

void clickAt (juce::Component& topLevel, juce::Point<float> position)
{
    movePointerTo (topLevel, position);
    sendMouseEvent (topLevel, position, juce::ModifierKeys::leftButtonModifier);
    sendMouseEvent (topLevel, position, {});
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
