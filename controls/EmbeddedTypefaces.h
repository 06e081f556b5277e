#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's typefaces, made from the fonts held in the plug-in. Each is created on first use,
// once per process (safe when several threads ask at once), shared by every instance and editor,
// and released when the framework shuts down.

// "My Font" Regular: regular editor text.
juce::Typeface::Ptr getRegularTypeface();

// "My Font" Bold: bold editor text, knob and bubble values.
juce::Typeface::Ptr getBoldTypeface();

// The icon font: the glyphs of the preset bar and the news bell.
juce::Typeface::Ptr getIconTypeface();
