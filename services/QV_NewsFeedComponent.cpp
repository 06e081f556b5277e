/*
 * Draws the news bell and its unread badge, and drives both the hover help and the news menu
 * through one timer whose meaning is kept in timerState. Hovering arms helpPending for
 * helpDelayMs, and timerCallback then shows a help bubble. Clicking builds the menu from newsItems
 * and readStates, shows it, and arms seenPending for seenDelayMs, after which newsSeen is set. A
 * click's seen mark outranks help: mouseEnter will not replace it and mouseExit leaves it running.
 * The menu's result handler copies the links when the menu is built and holds the bell through a
 * SafePointer, so a choice made after the bell is gone does nothing.
 */
#include "services/QV_NewsFeedComponent.h"

#include "controls/EmbeddedTypefaces.h"

namespace corvane
{
namespace
{
// Linear search that returns the first state with a matching id, or null when the file has no
// state for that id; with duplicate ids only the first counts.
const NewsReadState* findReadState (const juce::Array<NewsReadState>& states, int id)
{
    for (const auto& state : states)
        if (state.newsID == id)
            return &state;
    return nullptr;
}

// Wraps an image in a DrawableImage so that it can serve as a menu item's image.
std::unique_ptr<juce::Drawable> iconFrom (const juce::Image& image)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}

std::unique_ptr<juce::Drawable> newsDot()
{
    // The true argument clears the 8 x 8 image to transparent, and the dot then fills the whole
    // image.
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    g.setColour (palette::newsDot);
    g.fillEllipse (image.getBounds().toFloat());
    return iconFrom (image);
}

std::unique_ptr<juce::Drawable> ownNewsStar()
{
    constexpr float size = 15.0f;
    juce::Image image (juce::Image::ARGB, (int) size, (int) size, true);
    juce::Path star;
    // Five points around the centre, with inner radius 0.2 * 15 = 3 px and outer radius 0.45 * 15
    // = 6.75 px, so the star fits inside the 15 px image.
    star.addStar ({ size / 2.0f, size / 2.0f }, 5, 0.2f * size, 0.45f * size);

    juce::Graphics g (image);
    g.setColour (palette::ownNewsStar);
    g.fillPath (star);
    return iconFrom (image);
}
} // namespace

QV_NewsFeedComponent::notificationIcon::notificationIcon() = default;
QV_NewsFeedComponent::notificationIcon::~notificationIcon() = default;

void QV_NewsFeedComponent::notificationIcon::paint (juce::Graphics& g)
{
    // A zero or negative count draws nothing, which leaves the badge effectively invisible.
    if (count <= 0)
        return;

    g.setColour (palette::newsBadge);
    g.fillRoundedRectangle (getLocalBounds().reduced (1).toFloat(), 4.0f);

    // The text inset is 3 px but never more than half the side; for example, a 4 px wide badge is
    // inset by 2 px on each side instead of 3.
    const auto textArea = getLocalBounds().reduced (juce::jmin (3, getWidth() / 2), juce::jmin (3, getHeight() / 2));
    g.setColour (palette::newsBadgeText);
    g.drawFittedText (juce::String (count), textArea, juce::Justification::centred, 1);
}

void QV_NewsFeedComponent::notificationIcon::resized()
{
}

QV_NewsFeedComponent::newsHelpPopupDisplayComponent::newsHelpPopupDisplayComponent (QV_NewsFeedComponent& bell)
    : owner (&bell)
{
    // The bubble is only ever placed below the bell.
    setAllowedPlacement (juce::BubbleComponent::below);
    setAlwaysOnTop (true);
    // Borrows the bell's look-and-feel; the destructor clears it again before this component goes.
    setLookAndFeel (&bell.getLookAndFeel());
}

QV_NewsFeedComponent::newsHelpPopupDisplayComponent::~newsHelpPopupDisplayComponent()
{
    setLookAndFeel (nullptr);
}

void QV_NewsFeedComponent::newsHelpPopupDisplayComponent::getContentSize (int& width, int& height)
{
    // Adds 18 px of horizontal padding to the text width; the height is 1.6 times the font height,
    // so a 24 px font gives (int) 38.4 = 38 px.
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void QV_NewsFeedComponent::newsHelpPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    // The true argument lets the bell's tooltip text colour be inherited from its parents.
    g.setColour (owner->findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

QV_NewsFeedComponent::QV_NewsFeedComponent (PlatformServices& platformServices)
    : services (platformServices)
{
    // Clicks and hovers on the badge belong to the bell.
    badge.setInterceptsMouseClicks (false, false);
    // The badge is a child component; it is positioned in resized.
    addAndMakeVisible (badge);
}

QV_NewsFeedComponent::~QV_NewsFeedComponent()
{
    // Only the bell's own menu: another instance's menus in the same host stay open.
    openMenu.dismiss();
    // Stopping the timer first means no pending help or seen callback runs while the members are
    // being torn down.
    stopTimer();
    helpBubble.reset();
}

void QV_NewsFeedComponent::setUpForWindow (juce::Component& window, bool newsfeedEnabled)
{
    helpEnabled = true;
    bubbleParent = &window;
    helpText = "News";
    glyphHeight = 24;
    // The bell stays hidden while news are disabled, but it is still set up.
    setVisible (newsfeedEnabled);
}

bool QV_NewsFeedComponent::hitTest (int x, int y)
{
    // Clicks in the leftmost 20 px fall through to whatever lies beneath; x = 19 is refused, and x
    // = 20 goes on to the usual bounds test.
    return x >= leftEdgeLeftAlone && juce::Component::hitTest (x, y);
}

void QV_NewsFeedComponent::mouseEnter (const juce::MouseEvent&)
{
    // A pending seen mark is not given up for a help bubble.
    if (! helpEnabled || timerState == seenPending)
        return;

    // Re-entering restarts the help countdown from the beginning.
    timerState = helpPending;
    startTimer (helpDelayMs);
}

void QV_NewsFeedComponent::mouseExit (const juce::MouseEvent&)
{
    if (! helpEnabled)
        return;

    helpBubble.reset();

    // Leaving the bell, also into its own menu, leaves a pending seen mark running.
    if (timerState == helpPending)
    {
        // Only a help countdown is cancelled here; a seen countdown keeps running.
        stopTimer();
        timerState = nothingPending;
    }
}

void QV_NewsFeedComponent::mouseDown (const juce::MouseEvent&)
{
    if (helpEnabled)
        helpBubble.reset();

    // The menu and its handler are built at click time, from the lists as they are now.
    showNewsMenu (createNewsMenu(), createMenuResultHandler());

    // This replaces any pending help; because startTimer restarts the countdown, a second click
    // delays the seen mark by another two seconds.
    timerState = seenPending;
    startTimer (seenDelayMs);
}

juce::PopupMenu QV_NewsFeedComponent::createNewsMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    if (newsItems.isEmpty())
    {
        // The placeholder has ID 1 with no links behind it, so the handler's range check ignores
        // it.
        menu.addItem (1, "No news to display");
        return menu;
    }

    for (int i = 0; i < newsItems.size(); ++i)
    {
        const auto& entry = newsItems.getReference (i);
        juce::PopupMenu::Item item (entry.title);
        // Item IDs start at 1 because 0 stands for a dismissed menu; the third entry gets ID 3,
        // and the handler maps it back to links[2].
        item.itemID = i + 1;

        // The own-product star wins even for a read entry; other read entries are greyed with no
        // icon, and entries that are unread or missing from the file get the dot.
        const auto* state = findReadState (readStates, entry.id);

        if (entry.isForThisPlugin)
            item.image = ownNewsStar();
        else if (state != nullptr && state->newsRead)
            item.colour = palette::readNews;
        else
            item.image = newsDot();

        menu.addItem (std::move (item));
    }

    return menu;
}

std::function<void (int)> QV_NewsFeedComponent::createMenuResultHandler()
{
    // The links are kept in the same order as the items so that item IDs map onto them.
    juce::StringArray links;
    for (const auto& entry : newsItems)
        links.add (entry.url);

    return [bell = juce::Component::SafePointer<QV_NewsFeedComponent> (this), links] (int result)
    {
        // A dismissed menu (0), an ID outside the snapshot, or a destroyed bell opens nothing.
        if (bell == nullptr || result < 1 || result > links.size())
            return;

        bell->openLink (links[result - 1]);
    };
}

void QV_NewsFeedComponent::openLink (const juce::String& link)
{
    if (link.isEmpty() || ! JucePlatformServices::isOpenableLink (link))
        return;

    services.openWebPage (link);
}

void QV_NewsFeedComponent::showNewsMenu (juce::PopupMenu menu, std::function<void (int)> onResult)
{
    // The menu items are menuItemHeight tall, and onResult receives the chosen ID when the menu
    // closes.
    openMenu.show (std::move (menu),
                   juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (menuItemHeight),
                   juce::ModalCallbackFunction::create (std::move (onResult)));
}

void QV_NewsFeedComponent::paint (juce::Graphics& g)
{
    g.setColour (glyphColour);
    // The glyph is drawn at glyphHeight, which is 12 px until setUpForWindow sets it to 24.
    g.setFont (juce::Font (getIconTypeface()).withHeight ((float) glyphHeight));
    g.drawFittedText (juce::String::charToString (bellGlyph), getLocalBounds(), juce::Justification::centred, 1);
}

void QV_NewsFeedComponent::resized()
{
    const auto w = getWidth();
    // The badge is a square with a side of one third of the width, starting at the horizontal
    // middle, 4 px from the top; a 30 px wide bell gets a 10 x 10 badge at (15, 4).
    badge.setBounds (w / 2, 4, w / 3, w / 3);
}

void QV_NewsFeedComponent::showHelpBubble()
{
    helpBubble.reset();
    helpBubble = std::make_unique<newsHelpPopupDisplayComponent> (*this);

    // The bubble goes into the window given to setUpForWindow; without one, it becomes its own
    // desktop window.
    if (bubbleParent != nullptr)
        bubbleParent->addAndMakeVisible (*helpBubble);
    else
        helpBubble->addToDesktop (0);

    helpBubble->setVisible (true);
    // The text must be set before setPosition, because the bubble is sized from getContentSize,
    // which measures the text.
    helpBubble->text = helpText;
    helpBubble->setPosition (this, 15, 10);
    helpBubble->repaint();
}

void QV_NewsFeedComponent::timerCallback()
{
    // Help is shown only if it is still enabled; a seen countdown just raises newsSeen for the
    // window to act on.
    if (timerState == helpPending && helpEnabled)
        showHelpBubble();
    else if (timerState == seenPending)
        newsSeen = true;

    // Every countdown is one-shot: the state is cleared and the timer stopped whatever fired.
    timerState = nothingPending;
    stopTimer();
}
} // namespace corvane
