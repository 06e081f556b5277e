// The settings file: parsed, read into a record and written back as a document that must read
// again. The reader's file side effects (folders, rewriting the file where its folder says) are
// left out on purpose: a fuzzed folder could point anywhere on the machine.
#include "services/PluginSettings.h"
#include "services/UntrustedXml.h"
#include "tests/fuzz/FuzzInputFile.h"
#include "tests/fuzz/WrittenBack.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzInputFile input (".cvs");
    const auto& file = input.holding (data, size);

    PluginSettings settings;
    settings.settingsFolder = settings.settingsPath = "/nonexistent/Corvane/Settings/";
    settings.presetsFolder = settings.presetsPath = "/nonexistent/Corvane/Presets/Tallowfen/";

    if (const auto root = UntrustedXml::parseFile (file))
        (void) SettingsFile::readDocument (settings, *root);
    else
        (void) SettingsFile::hasOlderRootTag (file);

    expectReadable (*SettingsFile::createDocument (settings), SettingsFile::maxDocumentBytes);
    return 0;
}
