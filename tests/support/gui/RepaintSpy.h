#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// Installed on a component as its cached image, it hears every repaint that reaches it, in the
// component's coordinates, and can act in the middle of the setter that asked for it. It paints
// nothing: the component is not drawn while it is installed.
struct RepaintSpy : juce::CachedComponentImage
{
    explicit RepaintSpy (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        pixels += (double) area.getWidth() * (double) area.getHeight();
        if (onRepaint)
            onRepaint();
        return true;
    }
    void releaseResources() override {}

    // Installs a spy on `c` (which owns it from then on) and returns it.
    static RepaintSpy& installOn (juce::Component& c)
    {
        auto* spy = new RepaintSpy (c);
        c.setCachedComponentImage (spy);
        spy->clear();
        return *spy;
    }

    void clear()
    {
        areas.clear();
        pixels = 0.0;
    }

    juce::Component& owner;
    juce::RectangleList<int> areas; // the union of what was asked for
    double pixels = 0.0;            // the sum of every area asked for, overlaps counted again
    std::function<void()> onRepaint;
};
