/*
 * Sets the corner's limits and fixed ratio on a constrainer, tests a size against the limits,
 * picks the opening size and turns an editor width into the window's scale.
 */
#include "editor/EditorSizeRules.h"

void EditorSizeRules::applyLimits (juce::ComponentBoundsConstrainer& constrainer)
{
    constrainer.setSizeLimits (minSize.width, minSize.height, maxSize.width, maxSize.height);
    constrainer.setFixedAspectRatio (aspectRatio);
}

bool EditorSizeRules::isWithinLimits (Size size) noexcept
{
    // Both bounds are inclusive, so 466x360 and 1050x810 pass.
    return size.width >= minSize.width && size.width <= maxSize.width && size.height >= minSize.height
        && size.height <= maxSize.height;
}

EditorSizeRules::Size EditorSizeRules::openingSize (Size requested, Size processorSize) noexcept
{
    if (isWithinLimits (requested))
        return requested;

    // Example: a requested 0x0 fails, a processor size of 700x540 passes and is returned.
    if (isWithinLimits (processorSize))
        return processorSize;

    return defaultSize;
}

float EditorSizeRules::windowScale (int editorWidth) noexcept
{
    // For a width of 466 the scale is 466 / 1400, about 0.333.
    return (float) editorWidth / (float) designSize.width;
}
