/*
 * Tests the about box and the logo menu's entry table. The first test checks a bare panel's label
 * names, texts, colours and flags. The next two put the overlay in a 1400 x 1080 window through
 * AboutInWindow, then check its layout, fonts, close button and drawn pixels, and write a PNG
 * screenshot. The last walks LogoMenu::entries and LogoMenu::find.
 */
#include <gtest/gtest.h>

#include <set>

#include "controls/Palette.h"
#include "controls/pluginLookAndFeel.h"
#include "editor/LogoMenuItems.h"
#include "editor/QV_NewAboutComponent.h"
#include "platform/PlatformServices.h"
#include "support/gui/GuiTestSupport.h"

using corvane::QV_AboutGUI;
using corvane::QV_NewAboutComponent;

namespace
{
// The about box as the window holds it: over the whole 1400 x 1080 window, with its look-and-feel.
struct AboutInWindow
{
    // Colours go into the look-and-feel before the window takes it, and addChildComponent adds the
    // overlay hidden, as the layout test first expects.
    AboutInWindow()
    {
        corvane::palette::applyWindowColours (lookAndFeel);
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (1400, 1080);
        window.addChildComponent (about);
        about.setBounds (window.getLocalBounds());
    }

    // Detaches the look-and-feel from the window so no component still points at it while the
    // members are destroyed.
    ~AboutInWindow() { window.setLookAndFeel (nullptr); }

    pluginLookAndFeel lookAndFeel;
    juce::Component window;
    QV_NewAboutComponent about;
};
} // namespace

TEST (AboutBox, TextsNamesAndVersions)
{
    QV_AboutGUI panel;

    EXPECT_EQ (panel.aboutTitleLabel.getName(), "about_title");
    EXPECT_EQ (panel.aboutContentLabel.getName(), "about_contentBox");
    EXPECT_EQ (panel.aboutVersionLabel.getName(), "about_versionLabel");
    EXPECT_EQ (panel.aboutFooterLabel.getName(), "about_footerLabel");
    EXPECT_EQ (panel.aboutCloseButton->getName(), "about_closeButton");

    EXPECT_EQ (panel.aboutTitleLabel.getText(), "Tallowfen");
    EXPECT_EQ (panel.aboutVersionLabel.getText(), "v1.2.1\r\n(b0026.2d10720)\r\nFramework version: b0791.2b5f2b8");
    EXPECT_EQ (panel.aboutCloseButton->getButtonText(), "x");
    EXPECT_FALSE (panel.aboutCloseButton->getClickingTogglesState());

    const auto description = panel.aboutContentLabel.getText();
    EXPECT_TRUE (description.startsWith ("Analog modeled overdrive pedal.\r\n\r\n"));
    juce::StringArray parts;
    // addTokens splits on single characters, so each blank-line break of two CRLFs is first turned
    // into the one control character 0x01 and split on that.
    parts.addTokens (description.replace ("\r\n\r\n", "\x01"), "\x01", {});
    // Three paragraphs, each non-empty and with no line break inside it.
    EXPECT_EQ (parts.size(), 3);
    for (const auto& part : parts)
        EXPECT_TRUE (part.isNotEmpty() && ! part.containsChar ('\n'));
    EXPECT_TRUE (panel.aboutFooterLabel.getText().isNotEmpty());

    // Every label has white text, is read-only, visible and a direct child of the panel.
    for (auto* label : { &panel.aboutTitleLabel, &panel.aboutVersionLabel, &panel.aboutFooterLabel, &panel.aboutContentLabel })
    {
        SCOPED_TRACE (label->getName());
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_FALSE (label->isEditable());
        EXPECT_TRUE (label->isVisible());
        EXPECT_EQ (label->getParentComponent(), &panel);
    }
    EXPECT_EQ (panel.aboutTitleLabel.getJustificationType(), juce::Justification::centred);
}

TEST (AboutBox, OverlayCentresThePanelAndTheCloseButtonHidesIt)
{
    AboutInWindow w;
    auto& panel = w.about.aboutPanel;

    EXPECT_FALSE (w.about.isVisible());
    // The 570 x 680 panel is centred: (1400 - 570) / 2 = 415 and (1080 - 680) / 2 = 200; the
    // labels below are in panel coordinates.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (415, 200, 570, 680));
    EXPECT_EQ (panel.aboutTitleLabel.getBounds(), juce::Rectangle<int> (0, 100, 570, 30));
    EXPECT_EQ (panel.aboutVersionLabel.getBounds(), juce::Rectangle<int> (0, 136, 570, 80));
    EXPECT_EQ (panel.aboutContentLabel.getBounds(), juce::Rectangle<int> (10, 200, 560, 320));
    EXPECT_EQ (panel.aboutFooterLabel.getBounds(), juce::Rectangle<int> (0, 640, 570, 30));
    EXPECT_EQ (panel.aboutCloseButton->getBounds(), juce::Rectangle<int> (520, 0, 48, 48));

    // The window's look-and-feel picks the fonts by name.
    EXPECT_TRUE (w.lookAndFeel.getLabelFont (panel.aboutTitleLabel).isBold());
    EXPECT_FLOAT_EQ (w.lookAndFeel.getLabelFont (panel.aboutVersionLabel).getHeightInPoints(), 20.0f);

    w.about.setVisible (true);
    juce::TextButton other;
    // Another button's click leaves the overlay shown; only the close button hides it, and it
    // hides the whole overlay, not just the panel.
    panel.buttonClicked (&other);
    EXPECT_TRUE (w.about.isVisible());
    panel.buttonClicked (panel.aboutCloseButton.get());
    EXPECT_FALSE (w.about.isVisible());
}

TEST (AboutBox, DimsTheWindowAndDrawsThePanelWithItsLogo)
{
    AboutInWindow w;
    w.about.setVisible (true);
    const auto image = guitest::snapshot (w.about);

    // (100, 100) lies outside the panel, so it shows the dimming colour.
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (100, 100), corvane::palette::aboutDimming));
    // Panel offset (20, 90) is left of and above every label, so it shows the bare panel colour.
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (415 + 20, 200 + 90), corvane::palette::panel));
    // x = 415 + 570 / 2 is the panel's centre, one pixel below its top edge, where the outline
    // lies.
    EXPECT_TRUE (guitest::sameColour (image.getPixelAt (415 + 285, 201), juce::Colours::white, 10)); // outline

    // The 165 x 32 logo at (203, 20) in the panel.
    const auto logo = image.getClippedImage ({ 415 + 203, 200 + 20, 165, 32 });
    // The box is centred since (570 - 165) / 2 = 202.5 rounds to 203; the logo counts as drawn
    // once any pixel differs from the panel colour beyond 8, and both loops stop there.
    bool differs = false;
    for (int y = 0; y < logo.getHeight() && ! differs; ++y)
        for (int x = 0; x < logo.getWidth() && ! differs; ++x)
            differs = ! guitest::sameColour (logo.getPixelAt (x, y), corvane::palette::panel, 8);
    EXPECT_TRUE (differs);

    const auto file = juce::File (TALLOWFEN_SCREENSHOT_DIR).getChildFile ("about-box.png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old screenshot is deleted first.
    file.deleteFile();
    // The snapshot may be partly transparent; drawn over a filled RGB image, the PNG gets a solid
    // background.
    juce::Image onBackground (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
    {
        // Its own scope ends the Graphics before the image is encoded.
        juce::Graphics g (onBackground);
        g.fillAll (juce::Colour (0xff6a6a60));
        g.drawImageAt (image, 0, 0);
    }
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (onBackground, out));
}

TEST (LogoMenu, ItemsInMenuOrderWithTheirActions)
{
    using corvane::LogoMenu::Action;
    namespace LogoMenu = corvane::LogoMenu;

    std::vector<int> ids;
    std::set<int> unique;
    // Id 0 marks a separator and may repeat; every other id must be new to the set, and each page
    // entry needs an address the services call openable.
    for (const auto& entry : LogoMenu::entries)
    {
        ids.push_back (entry.id);
        if (entry.id != 0)
        {
            EXPECT_TRUE (unique.insert (entry.id).second);
        }
        if (entry.action == Action::openPage)
        {
            EXPECT_TRUE (corvane::JucePlatformServices::isOpenableLink (entry.address)) << entry.address;
        }
    }
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 0, 100, 101, 102, 103, 0, 4, 0, 5, 0, 203, 204, 205 }));

    const struct
    {
        int id;
        const char* text;
        const char* subMenu;
        Action action;
        int width, height;
    } cases[] = {
        { 1, "Visit Corvane Website", nullptr, Action::openPage, 0, 0 },
        { 2, "Open Online Manual", nullptr, Action::openPage, 0, 0 },
        { 100, "Corvane YouTube", "Corvane Online", Action::openPage, 0, 0 },
        { 101, "Facebook Page", "Corvane Online", Action::openPage, 0, 0 },
        { 102, "Join our Discord", "Corvane Online", Action::openPage, 0, 0 },
        { 103, "Corvane User Area", "Corvane Online", Action::openPage, 0, 0 },
        { 4, "About", nullptr, Action::showAbout, 0, 0 },
        { 5, "Settings", nullptr, Action::showSettings, 0, 0 },
        { 203, "Small", "Size", Action::setSize, 466, 360 },
        { 204, "Default", "Size", Action::setSize, 700, 540 },
        { 205, "Big", "Size", Action::setSize, 1050, 810 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto* entry = LogoMenu::find (c.id);
        // ASSERT returns from the whole test, so a missing id stops it before entry is
        // dereferenced.
        ASSERT_NE (entry, nullptr);
        EXPECT_STREQ (entry->text, c.text);
        // Both sides go through juce::String so a null sub-menu equals an expected null.
        EXPECT_EQ (juce::String (entry->subMenu), juce::String (c.subMenu));
        EXPECT_EQ (entry->action, c.action);
        EXPECT_EQ (entry->width, c.width);
        EXPECT_EQ (entry->height, c.height);
    }

    // 0 is the separator id and 3 a gap between 2 and 4; neither finds an entry.
    EXPECT_EQ (LogoMenu::find (0), nullptr);
    EXPECT_EQ (LogoMenu::find (3), nullptr);
}
