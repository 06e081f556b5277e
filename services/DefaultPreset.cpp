#include "services/DefaultPreset.h"

#include "services/RegularFile.h"

std::optional<juce::File> findDefaultPreset (const juce::String& presetsPath)
{
    if (! juce::File::isAbsolutePath (presetsPath))
        return std::nullopt;

    const juce::File presetsFolder (presetsPath);
    const auto wildcard = juce::String ("*") + DefaultPreset::fileExtension;

    // findChildFiles keeps the file system's order; the first hit wins.
    for (const auto& subfolder : presetsFolder.findChildFiles (juce::File::findDirectories, false))
        for (const auto& file : subfolder.findChildFiles (juce::File::findFiles, false, wildcard))
            if (file.getFileNameWithoutExtension() == DefaultPreset::name && RegularFile::isRegular (file))
                return file;

    return std::nullopt;
}
