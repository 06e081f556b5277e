/*
 * Builds the settings page: four rows that each show a folder path with a browse button, three
 * toggles, and Save and Cancel buttons. Each row starts from, and keeps, its own copy of a path.
 * Nothing reaches PluginSettings until save() copies the rows and toggles into it, writes the
 * settings file and hides the page's window. Cancel only hides the window and leaves the stored
 * settings as they were. Folder choice and notices go through PlatformServices, and a chosen
 * folder changes a row only after SettingsFile::isStorableFolder accepts it.
 */
#include "services/SettingsGUI.h"

#include "controls/Palette.h"

namespace corvane
{
namespace
{
// Shared style for the page's two centred, non-editable captions.
void setUpCaption (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, palette::panelText);
    label.setEditable (false);
}
} // namespace

pathSetting::pathSetting (PlatformServices& s, const juce::String& caption, const juce::String& folder)
    : services (s)
{
    label.setText (caption, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, palette::panelText);
    label.setColour (juce::Label::backgroundColourId, palette::transparent);
    label.setEditable (false);

    // Read-only: the shown path changes only through the browse button and setPath.
    pathEditor.setReadOnly (true);
    pathEditor.setMultiLine (false);
    pathEditor.setScrollbarsShown (false);
    pathEditor.setCaretVisible (false);

    browseButton.addListener (this);

    addAndMakeVisible (label);
    addAndMakeVisible (pathEditor);
    addAndMakeVisible (browseButton);

    // setSize comes after setPath and triggers resized, which lays out the three children.
    setPath (folder);
    setSize (rowWidth, rowHeight);
}

pathSetting::~pathSetting()
{
    browseButton.removeListener (this);
}

void pathSetting::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
}

void pathSetting::resized()
{
    // Fixed layout: caption, path box and a 31-pixel browse button, each 24 pixels high at y 8.
    label.setBounds (8, 8, 64, 24);
    pathEditor.setBounds (80, 8, 240, 24);
    browseButton.setBounds (336, 8, 31, 24);
}

void pathSetting::setPath (const juce::String& folder)
{
    path = folder;
    pathEditor.setText (path, true);
}

void pathSetting::buttonClicked (juce::Button* button)
{
    if (button != &browseButton)
        return;

    // The answer comes only while this row exists.
    services.chooseFolder (*this, "Select new path...", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                           [this] (const juce::File& chosen)
                           {
                               // A default-constructed File leaves the row unchanged.
                               if (chosen == juce::File())
                                   return;

                               // A trailing slash is added to the full path, and that text is what
                               // isStorableFolder checks and the row stores.
                               const auto folder = chosen.getFullPathName() + "/";
                               if (SettingsFile::isStorableFolder (folder))
                                   setPath (folder);
                               else
                                   services.notify (*this, "Tallowfen", unstorableFolderNotice);
                           });
}

SettingsGUI::SettingsGUI (PluginSettings& s, PlatformServices& platformServices, juce::Component& owner)
    : settings (&s),
      settingsRow (platformServices, "Settings:", s.settingsPath),
      presetsRow (platformServices, "Presets:", s.presetsPath),
      samplesRow (platformServices, "Samples:", s.samplesPath),
      irRow (platformServices, "IR:", s.irFilesPath),
      services (platformServices),
      noticeOwner (owner)
{
    setUpCaption (pathsLabel, "PATHS", juce::Font (12.0f, juce::Font::bold));
    setUpCaption (noteLabel, "(Please restart the plugin after saving)", juce::Font (10.0f, juce::Font::italic));
    addAndMakeVisible (pathsLabel);
    addAndMakeVisible (noteLabel);

    for (auto* row : { &settingsRow, &presetsRow, &samplesRow, &irRow })
        addAndMakeVisible (row);

    // Toggles start from the stored settings without notifying; no listener is attached to them.
    newsfeedToggle.setToggleState (s.newsfeedDisabled, juce::dontSendNotification);
    guiSizeToggle.setToggleState (s.guiSizeSaved, juce::dontSendNotification);
    legacyToggle.setToggleState (s.usingLegacyParameters, juce::dontSendNotification);
    for (auto* toggle : { &newsfeedToggle, &guiSizeToggle, &legacyToggle })
        addAndMakeVisible (toggle);

    saveButton.setButtonText ("Save");
    cancelButton.setButtonText ("Cancel");
    for (auto* button : { &saveButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (pageWidth, pageHeight);
    // With a null look and feel, the page uses its parent's or the default one.
    setLookAndFeel (nullptr);
}

SettingsGUI::~SettingsGUI()
{
    saveButton.removeListener (this);
    cancelButton.removeListener (this);
}

void SettingsGUI::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
}

void SettingsGUI::resized()
{
    const auto w = getWidth();

    pathsLabel.setBounds (0, 10, w, 15);
    noteLabel.setBounds (0, 25, w, 15);
    // Rows are placed by their top-left corner only; their size comes from their own constructor.
    settingsRow.setTopLeftPosition (0, 50);
    presetsRow.setTopLeftPosition (0, 80);
    samplesRow.setTopLeftPosition (0, 140);
    irRow.setTopLeftPosition (0, 170);
    // Below the IR row, which it would otherwise cover by 10 px.
    legacyToggle.setBounds (10, irRow.getBottom(), 200, 20);
    newsfeedToggle.setBounds (10, 220, 200, 20);
    // Shares the newsfeed toggle's line, starting halfway across the page.
    guiSizeToggle.setBounds (w / 2, newsfeedToggle.getY(), 150, 20);
    saveButton.setBounds (110, 260, 80, 24);
    // Cancel starts 90 pixels right of Save, leaving a 10-pixel gap after Save's 80-pixel width.
    cancelButton.setBounds (saveButton.getX() + 90, 260, 80, 24);
}

void SettingsGUI::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        save();
    else if (button == &cancelButton)
        hideWindow();
}

void SettingsGUI::save()
{
    // Paths come from the rows, which hold what was picked on this page; after a Cancel, those
    // picks stay in the rows and are saved by a later Save.
    settings->settingsPath = settingsRow.path;
    settings->presetsPath = presetsRow.path;
    settings->samplesPath = samplesRow.path;
    settings->irFilesPath = irRow.path;
    settings->newsfeedDisabled = newsfeedToggle.getToggleState();
    settings->usingLegacyParameters = legacyToggle.getToggleState();
    settings->guiSizeSaved = guiSizeToggle.getToggleState();

    // The settings object is changed before writing, so it holds the new values whatever the write
    // does.
    writeSettingsFile (*settings);
    hideWindow();

    // Shown whether or not the file could be written.
    services.notify (noticeOwner, "Tallowfen", restartNotice);
}

void SettingsGUI::hideWindow()
{
    // Only hides the enclosing DocumentWindow; with no such window above this page, nothing
    // happens.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setVisible (false);
}
} // namespace corvane
