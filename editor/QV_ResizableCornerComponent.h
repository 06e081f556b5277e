#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

// The editor's resize corner: invisible until the pointer is over it; a double-click sets the
// parent to the default size directly, not through the constrainer.
class QV_ResizableCornerComponent : public juce::ResizableCornerComponent
{
public:
    QV_ResizableCornerComponent (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* sizeRules);
    ~QV_ResizableCornerComponent() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    int defaultWidth = 400;
    int defaultHeight = 300;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QV_ResizableCornerComponent)
};

} // namespace corvane
