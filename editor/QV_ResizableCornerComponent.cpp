#include "editor/QV_ResizableCornerComponent.h"

namespace corvane
{

QV_ResizableCornerComponent::QV_ResizableCornerComponent (juce::Component* componentToResize,
                                                          juce::ComponentBoundsConstrainer* sizeRules)
    : juce::ResizableCornerComponent (componentToResize, sizeRules)
{
}

QV_ResizableCornerComponent::~QV_ResizableCornerComponent() = default;

void QV_ResizableCornerComponent::mouseEnter (const juce::MouseEvent&)
{
    if (getAlpha() != 1.0f)
        setAlpha (1.0f);
}

void QV_ResizableCornerComponent::mouseExit (const juce::MouseEvent&)
{
    if (getAlpha() != 0.0f)
        setAlpha (0.0f);
}

void QV_ResizableCornerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->setBounds (parent->getX(), parent->getY(), defaultWidth, defaultHeight);
}

} // namespace corvane
