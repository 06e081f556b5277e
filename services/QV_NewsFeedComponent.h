#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/OwnPopupMenu.h"
#include "controls/Palette.h"
#include "platform/PlatformServices.h"
#include "services/NewsItem.h"

namespace corvane
{
// The news bell: a bell glyph with a red badge counting the unread entries, a "News" bubble after
// a short hover, and a menu of the entries whose choice opens the entry's link. Two seconds after
// the menu was opened it raises newsSeen, which the window's update turns into every entry marked
// read. It holds copies of the lists and never touches the news file. Message thread only.
class QV_NewsFeedComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr int helpDelayMs = 500;
    static constexpr int seenDelayMs = 2000;
    static constexpr int menuItemHeight = 40;
    static constexpr juce::juce_wchar bellGlyph = 0xf0a2;

    // The bell lies over the right end of the delete button; this much of its left edge is left
    // to the button.
    static constexpr int leftEdgeLeftAlone = 20;

    enum TimerState
    {
        nothingPending = 0,
        seenPending = 1,
        helpPending = 2
    };

    class notificationIcon : public juce::Component
    {
    public:
        notificationIcon();
        ~notificationIcon() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        int count = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (notificationIcon)
    };

    class newsHelpPopupDisplayComponent : public juce::BubbleComponent
    {
    public:
        explicit newsHelpPopupDisplayComponent (QV_NewsFeedComponent& owner);
        ~newsHelpPopupDisplayComponent() override;

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

        QV_NewsFeedComponent* owner;
        juce::Font font { 24.0f, juce::Font::plain };
        juce::String text;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (newsHelpPopupDisplayComponent)
    };

    // Links open through `services`, which must outlive the bell.
    explicit QV_NewsFeedComponent (PlatformServices& services);
    ~QV_NewsFeedComponent() override;

    // What the plug-in window sets after building the bell: hover help with "News" in bubbles
    // added to the window, the glyph at 24 px, and the bell shown only while news are enabled.
    void setUpForWindow (juce::Component& window, bool newsfeedEnabled);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool hitTest (int x, int y) override;

    // The news menu for the current lists.
    juce::PopupMenu createNewsMenu() const;

    // What the menu's choice does: opens the chosen entry's link through the bell's services. It
    // holds the links as they were when the menu was built, and does nothing once the bell is gone.
    std::function<void (int)> createMenuResultHandler();

    // Opens a link that passes the safe-link check; an empty or refused link opens nothing.
    void openLink (const juce::String& link);

    juce::Array<NewsItem> newsItems;
    juce::Array<NewsReadState> readStates;
    juce::Colour glyphColour = palette::newsBellGlyph;
    int timerState = nothingPending;
    juce::String helpText;
    bool newsSeen = false;
    std::unique_ptr<newsHelpPopupDisplayComponent> helpBubble;
    juce::Component* bubbleParent = nullptr;
    bool helpEnabled = false;
    int glyphHeight = 12;
    notificationIcon badge;

protected:
    // Shows the menu asynchronously; tests replace it, as no menu can be shown without a display.
    virtual void showNewsMenu (juce::PopupMenu menu, std::function<void (int)> onResult);

private:
    void showHelpBubble();

    PlatformServices& services;
    OwnPopupMenu openMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_NewsFeedComponent)
};
} // namespace corvane
