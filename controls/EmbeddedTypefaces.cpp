#include "controls/EmbeddedTypefaces.h"

#include <juce_events/juce_events.h>

#include <BinaryData.h>

namespace
{
// Held by an object that the framework deletes in its own shutdown, so the typefaces (and the
// font engine behind them) go while the framework is still there, not in a static destructor
// after it. A request after shutdown makes a new holder, which the next shutdown deletes.
class EmbeddedTypefaceHolder : public juce::DeletedAtShutdown
{
public:
    enum Face
    {
        regular,
        bold,
        icons,
        numFaces
    };

    ~EmbeddedTypefaceHolder() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get (Face face)
    {
        const juce::ScopedLock lock (faceLock);
        auto& typeface = typefaces[face];

        if (typeface == nullptr)
            typeface = create (face);

        return typeface;
    }

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaceHolder, false)

private:
    static juce::Typeface::Ptr create (Face face)
    {
        switch (face)
        {
            case regular:
                return juce::Typeface::createSystemTypefaceFor (BinaryData::MyFontRegular_ttf,
                                                                (size_t) BinaryData::MyFontRegular_ttfSize);
            case bold:
                return juce::Typeface::createSystemTypefaceFor (BinaryData::MyFontBold_ttf,
                                                                (size_t) BinaryData::MyFontBold_ttfSize);
            case icons:
            case numFaces:
                break;
        }

        return juce::Typeface::createSystemTypefaceFor (BinaryData::FontAwesome_ttf,
                                                        (size_t) BinaryData::FontAwesome_ttfSize);
    }

    juce::CriticalSection faceLock;
    juce::Typeface::Ptr typefaces[numFaces];
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaceHolder)
} // namespace

juce::Typeface::Ptr getRegularTypeface()
{
    return EmbeddedTypefaceHolder::getInstance()->get (EmbeddedTypefaceHolder::regular);
}

juce::Typeface::Ptr getBoldTypeface()
{
    return EmbeddedTypefaceHolder::getInstance()->get (EmbeddedTypefaceHolder::bold);
}

juce::Typeface::Ptr getIconTypeface()
{
    return EmbeddedTypefaceHolder::getInstance()->get (EmbeddedTypefaceHolder::icons);
}
