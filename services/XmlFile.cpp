#include "services/XmlFile.h"

#include <charconv>
#include <cmath>

#include "services/UntrustedText.h"

namespace XmlFile
{
juce::String numberText (double value)
{
    // The framework's form keeps 16 significant digits at most, which is not always enough.
    const auto framework = juce::var (value).toString();
    if (! std::isfinite (value) || UntrustedText::leadingDouble (framework) == value)
        return framework;

    char digits[64];
    const auto written = std::to_chars (std::begin (digits), std::end (digits), value);
    return juce::String (digits, (size_t) (written.ptr - digits));
}

juce::MemoryBlock textOf (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo (out, {});
    return out.getMemoryBlock();
}

bool replaceWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // The framework's temporary file is named after the target with a suffix, which takes a name
    // near the system's limit past it.
    const auto folder = target.getParentDirectory();
    juce::File temporaryFile;
    do
        temporaryFile = folder.getChildFile (
            ".tallowfen-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp");
    while (temporaryFile.exists());

    const juce::TemporaryFile temporary (target, temporaryFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;

        out.flush(); // syncs the file to the disk before it replaces the target
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool write (const juce::XmlElement& element, const juce::File& target)
{
    return replaceWith (target, textOf (element));
}
} // namespace XmlFile
