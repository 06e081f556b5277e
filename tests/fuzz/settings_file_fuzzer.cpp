// The settings file: parsed, read into a record and written back by both writers (the whole
// record, and the size writer over the file read) as documents that must read again to the same
// record. The reader's file side effects (folders, rewriting the file where its folder says) are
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

    const auto root = UntrustedXml::parseFile (file);
    const bool current =
        root != nullptr && SettingsFile::readDocument (settings, *root) == SettingsFile::DocumentKind::current;
    if (root == nullptr)
        (void) SettingsFile::hasOlderRootTag (file);

    expectSettingsWrittenBack (settings, current ? root.get() : nullptr);
    return 0;
}
