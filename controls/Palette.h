#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every colour the editor draws with, named for what it colours. The editor's theme is cream on
// dark grey over the pedal photograph; the small controls rest in a dimmer cream.
namespace corvane::palette
{
// The theme.
const juce::Colour cream { 0xfff0e9de };
const juce::Colour darkGrey { 0xff3f3f3f };
const juce::Colour dimCream { 0xccaba69e }; // cream darkened by 0.4, at alpha 0xcc
const juce::Colour transparent { 0x00000000 };

// Menus, bubbles and the knobs' typed-entry box, as the window sets them (applyWindowColours):
// almost opaque, so the photograph shows faintly through.
const juce::Colour menuBackground = darkGrey.withAlpha ((juce::uint8) 0xf2);
const juce::Colour menuText = cream;
const juce::Colour menuHighlight = cream;
const juce::Colour menuHighlightedText = menuBackground;
const juce::Colour bubbleBackground = menuBackground;
const juce::Colour bubbleLine = cream.withAlpha ((juce::uint8) 0xf2); // outline and text

// On the pedal photograph.
const juce::Colour logo = cream;
const juce::Colour menuBoxText = cream; // logo, preset and circuit menus
const juce::Colour hiddenBoxFrame = transparent;
const juce::Colour circuitMenuOutline = cream;
const juce::Colour presetMenuArrow { 0xffececec };
const juce::Colour presetBarGlyph = cream;
const juce::Colour hqTextOn = cream;
const juce::Colour hqTextOff = cream.withAlpha ((juce::uint8) 0x80);
const juce::Colour versionText = cream;
const juce::Colour newsBellGlyph = cream;
const juce::Colour caption = cream;
const juce::Colour smallKnobDisc = dimCream;
const juce::Colour smallKnobValue = cream;
const juce::Colour toAmpOff = dimCream;
const juce::Colour toAmpOn = cream;
const juce::Colour footswitchOverlay = transparent;
const juce::Colour textButtonBody = transparent; // glyph and text buttons show only their text

// Meters: only the bars show over the photograph.
const juce::Colour meterHidden = transparent;
const juce::Colour meterLow { 0xff25a82c };
const juce::Colour meterMiddle { 0xffd5b841 };
const juce::Colour meterTop { 0xffa82825 };

// The look-and-feel's own colours, in force where the window sets none of its own.
const juce::Colour parchment { 0xffe8e0cb };
const juce::Colour slate { 0xff2b302c };
const juce::Colour defaultMenuBackground = slate.withAlpha ((juce::uint8) 0xe6);
const juce::Colour defaultMenuText = parchment;
const juce::Colour defaultBubbleBackground { 0xd525251d };
const juce::Colour defaultBubbleLine { 0xd5eeece7 };
const juce::Colour textEditorHighlight { 0xffdedddd };
const juce::Colour textEditorOutline { 0xff313030 };
const juce::Colour textEditorCaret { 0xffdedddd };

// The small knob's lock menu.
const juce::Colour knobMenuBackground = slate.withAlpha ((juce::uint8) 0xf2);
const juce::Colour knobMenuText = parchment;

// Menu separators: a dark line over a light one.
const juce::Colour separatorShadow { 0x33000000 };
const juce::Colour separatorLight { 0x66ffffff };

// The about box, the settings page and its window.
const juce::Colour panel { 0xff393a3c };
const juce::Colour panelText = juce::Colours::white;
const juce::Colour panelLine = juce::Colours::white;
const juce::Colour panelEditingText = juce::Colours::black;
const juce::Colour aboutDimming { 0x33000000 };
const juce::Colour settingsWindowBackground { 0xff808080 };

// The news menu and the bell's badge.
const juce::Colour readNews { 0xffacacac };
const juce::Colour newsDot { 0xff42a2c8 };
const juce::Colour ownNewsStar { 0xffc8c842 };
const juce::Colour newsBadge { 0xffb22c2c };
const juce::Colour newsBadgeText = juce::Colours::white;

// The colours the window sets on its look-and-feel right after installing it: cream on dark
// grey menus, bubbles and typed-entry boxes.
void applyWindowColours (juce::LookAndFeel&);
} // namespace corvane::palette
