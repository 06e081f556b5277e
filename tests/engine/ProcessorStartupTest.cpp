#include <gtest/gtest.h>

#include "support/FifoWatchdog.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

namespace
{
using Reply = LoopbackHttpServer::Reply;

juce::File presetsFolder (const juce::File& base)
{
    return base.getChildFile ("Corvane/Presets/Tallowfen");
}

void writePreset (const juce::File& file, const juce::String& name, float level)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tallowfen_Preset presetName=\""
                                       + name + "\" Level=\"" + juce::String (level) + "\"/>\n"));
}

ProcessorEnvironment newsAt (const juce::File& base, const juce::String& address)
{
    auto environment = isolatedEnvironment (base);
    environment.news.baseUrl = address;
    environment.news.endpoint = "news";
    environment.news.productTag = "tallowfen";
    environment.news.credential = "user:secret";
    environment.newsEnabled = true;
    return environment;
}
} // namespace

TEST (ProcessorStartup, FirstStartCreatesOnlyTheSettingsAndMidiFolders)
{
    TemporaryFolder base;
    BrasswickAudioProcessor processor (isolatedEnvironment (base.folder));

    const auto maker = base.folder.getChildFile ("Corvane");
    EXPECT_TRUE (maker.getChildFile ("Settings/Tallowfen.cvs").existsAsFile());
    EXPECT_TRUE (maker.getChildFile ("MIDI/Tallowfen").isDirectory());
    EXPECT_FALSE (maker.getChildFile ("Presets").exists());
    EXPECT_EQ (processor.settings->presetsPath, maker.getFullPathName() + "/Presets/Tallowfen/");
    EXPECT_FALSE (processor.newsfeedEnabled);
}

TEST (ProcessorStartup, DefaultPresetOneLevelDownOnly)
{
    struct Case { const char* relativePath; bool loaded; };
    const Case cases[] = {
        { "Factory/00 - INIT.cvp", true },
        { "00 - INIT.cvp", false },
        { "Factory/Deeper/00 - INIT.cvp", false },
        { "Factory/00 - init.cvp", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.relativePath);
        TemporaryFolder base;
        writePreset (presetsFolder (base.folder).getChildFile (c.relativePath), "Init", 0.1f);

        BrasswickAudioProcessor processor (isolatedEnvironment (base.folder));
        EXPECT_EQ (processor.getCurrentPresetName(), c.loaded ? "Init" : "");
        EXPECT_EQ (processor.settings->defaultPresetFile.existsAsFile(), c.loaded);
        EXPECT_EQ (processor.currentPresetIndex, 0.0f);

        // A default preset counts as a loaded document: the first prepare keeps it.
        processor.prepareToPlay (48000.0, 128);
        EXPECT_EQ (processor.parameter (levelIndex).getValue(), c.loaded ? 0.1f : 0.5f);
        EXPECT_EQ (processor.parameter (hqIndex).getValue(), 0.0f);
    }
}

TEST (ProcessorStartup, FifosWhereFilesAreReadNeitherHoldTheStartNorCount)
{
    const struct
    {
        const char* label;
        const char* fifo;          // under the base folder
        const char* presetsFolder; // named by the settings file; none: the default one
    } cases[] = {
        { "settings file", "Corvane/Settings/Tallowfen.cvs", nullptr },
        { "default preset in the default presets folder", "Corvane/Presets/Tallowfen/A/00 - INIT.cvp", nullptr },
        { "default preset in the folder the settings name", "Elsewhere/A/00 - INIT.cvp", "Elsewhere" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporaryFolder base;
        const auto presets =
            c.presetsFolder != nullptr ? base.folder.getChildFile (c.presetsFolder) : presetsFolder (base.folder);
        // A regular default preset in another subfolder, found whichever the file system lists first.
        writePreset (presets.getChildFile ("B/00 - INIT.cvp"), "Init", 0.1f);

        if (c.presetsFolder != nullptr)
        {
            const auto settings = base.folder.getChildFile ("Corvane/Settings/Tallowfen.cvs");
            ASSERT_TRUE (settings.getParentDirectory().createDirectory());
            ASSERT_TRUE (settings.replaceWithText ("<CRVPLG_1649693497_Plugin_Settings pluginName=\"Tallowfen\" "
                                                   "settingsVersion=\"3\" presetsPath=\""
                                                   + presets.getFullPathName() + "/\"/>"));
        }

        const auto fifo = base.folder.getChildFile (c.fifo);
        ASSERT_TRUE (makeFifo (fifo));

        FifoWatchdog watchdog ({ fifo });
        BrasswickAudioProcessor processor (isolatedEnvironment (base.folder));
        EXPECT_TRUE (watchdog.finishedInTime()) << "the start waited on the FIFO";

        EXPECT_EQ (processor.settings->presetsPath, presets.getFullPathName() + "/");
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
        EXPECT_EQ (processor.settings->defaultPresetFile, presets.getChildFile ("B/00 - INIT.cvp"));
        EXPECT_EQ (processor.parameter (levelIndex).getValue(), 0.1f);
    }
}

TEST (ProcessorStartup, DisableNewsfeedMeansNoRequestAndNoBell)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::json ("[]"); });
    TemporaryFolder base;
    const auto settingsFile = base.folder.getChildFile ("Corvane/Settings/Tallowfen.cvs");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText (R"(<CRVPLG_1649693497_Plugin_Settings pluginName="Tallowfen" settingsVersion="3" newsfeedDisabled="1"/>)"));

    {
        BrasswickAudioProcessor processor (newsAt (base.folder, server.getBaseUrl()));
        EXPECT_FALSE (processor.newsfeedEnabled);
        juce::Thread::sleep (300);
    }
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (ProcessorStartup, DestroyingDuringAStalledNewsRequestReturnsWithinOneSecond)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::of (Reply::Kind::stall); });
    TemporaryFolder base;

    auto processor = std::make_unique<BrasswickAudioProcessor> (newsAt (base.folder, server.getBaseUrl()));
    EXPECT_TRUE (processor->newsfeedEnabled);
    for (int waited = 0; server.getRequestCount() == 0 && waited < 5000; waited += 10)
        juce::Thread::sleep (10);
    ASSERT_EQ (server.getRequestCount(), 1);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
}
