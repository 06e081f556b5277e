#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Sizes of the editor. The main window is laid out at the design size and shown scaled by the
// editor's width; a drag of the resize corner stays within the limits at the fixed ratio, while
// the preset sizes and the corner's double-click are set directly.
struct EditorSizeRules
{
    struct Size
    {
        int width = 0;
        int height = 0;

        constexpr bool operator== (const Size& other) const noexcept { return width == other.width && height == other.height; }
        constexpr bool operator!= (const Size& other) const noexcept { return ! operator== (other); }
    };

    static constexpr Size designSize { 1400, 1080 };
    static constexpr Size minSize { 466, 360 };
    static constexpr Size maxSize { 1050, 810 };

    // The single-precision quotient widened to double (1.296296238899231), not the double quotient.
    static constexpr double aspectRatio = (double) (1400.0f / 1080.0f);

    static constexpr Size smallSize { 466, 360 };
    static constexpr Size defaultSize { 700, 540 }; // also what a double-click on the corner restores
    static constexpr Size bigSize { 1050, 810 };

    // Limits and ratio for resizes by the corner.
    static void applyLimits (juce::ComponentBoundsConstrainer& constrainer);

    static bool isWithinLimits (Size size) noexcept;

    // The size an editor opens at: the requested size (saved, or the processor's) when it lies
    // within the limits, ratio or not; else the processor's size when that does; else the default.
    // A size of 0, a negative or a giant one from a broken settings file or host state would make
    // the window's scale singular or absurd.
    static Size openingSize (Size requested, Size processorSize) noexcept;

    // Uniform scale of the main window for an editor width, in single precision.
    static float windowScale (int editorWidth) noexcept;
};
