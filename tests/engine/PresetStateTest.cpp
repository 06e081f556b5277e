#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/PresetDocument.h"
#include "services/XmlFile.h"
#include "support/FifoWatchdog.h"
#include "support/HostEar.h"
#include "support/HostileDocuments.h"
#include "support/NamesForDocuments.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

namespace
{
juce::MemoryBlock stateOf (BrasswickAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (BrasswickAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock stateFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// Waits until the host restore window of the reader has closed.
void outlastRestoreWindow()
{
    juce::Thread::sleep ((int) PresetDocument::hostRestoreWindowMs + 20);
}
} // namespace

TEST (PresetDocument, WriterAttributesInOrder)
{
    IsolatedProcessor p;
    p->setCurrentPresetName ("Crunch");
    p->parameter (levelIndex).setValue (0.3f);

    juce::XmlElement hostState ("Tallowfen_Preset");
    p->writePresetXml (hostState);
    const juce::StringArray all { "presetName", "majorVersion", "minorVersion", "revisionVersion",
                                  "HQ", "Power", "Level", "Tone", "Dist", "InputGain", "OutputGain",
                                  "Mix", "NoiseGate", "CircuitType", "ToAmp",
                                  "newCurrentWidth", "newCurrentHeight", "isHQ" };
    ASSERT_EQ (hostState.getNumAttributes(), all.size());
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ (hostState.getAttributeName (i), all[i]);

    EXPECT_EQ (hostState.getStringAttribute ("presetName"), "Crunch");
    EXPECT_EQ (hostState.getStringAttribute ("majorVersion"), "1");
    EXPECT_EQ (hostState.getStringAttribute ("minorVersion"), "2");
    EXPECT_EQ (hostState.getStringAttribute ("revisionVersion"), "1");
    EXPECT_EQ (hostState.getStringAttribute ("Mix"), "1.0");
    EXPECT_EQ (hostState.getStringAttribute ("Tone"), "0.5");
    EXPECT_TRUE (hostState.getStringAttribute ("Level").startsWith ("0.30000001")); // the float, widened
    EXPECT_EQ ((float) hostState.getDoubleAttribute ("Level"), 0.3f);
    EXPECT_EQ (hostState.getStringAttribute ("newCurrentWidth"), "700");

    p->savingUserPreset.store (true);
    juce::XmlElement presetFile ("Tallowfen_Preset");
    p->writePresetXml (presetFile);
    EXPECT_EQ (presetFile.getNumAttributes(), 15);
    EXPECT_FALSE (presetFile.hasAttribute ("isHQ"));
}

TEST (PresetDocument, VersionParts)
{
    EXPECT_EQ (getVersionPart (0), 1);
    EXPECT_EQ (getVersionPart (1), 2);
    EXPECT_EQ (getVersionPart (2), 1);
    EXPECT_EQ (getVersionPart (3), 0);
}

TEST (HostState, RoundTripOnAFreshInstance)
{
    IsolatedProcessor source;
    const float values[] = { 1.0f, 0.0f, 0.25f, 0.75f, 0.9f, 0.125f, 0.625f, 0.4f, 0.3f, 5.0f / 11.0f, 1.0f };
    for (int i = 0; i < numParameters; ++i)
        source->parameter (i).setValue (values[i]);
    source->newCurrentWidth = 1050;
    source->newCurrentHeight = 810;
    source->setCurrentPresetName ("Song");

    IsolatedProcessor target;
    target->parameter (mixIndex).locked = true; // a lock on the restoring instance wins
    restore (*target, stateOf (*source));

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (target->parameter (i).getValue(), i == mixIndex ? 1.0f : values[i]) << i;
    EXPECT_EQ (target->newCurrentWidth.load(), 1050);
    EXPECT_EQ (target->newCurrentHeight.load(), 810);
    EXPECT_EQ (target->getCurrentPresetName(), "Song");
    EXPECT_EQ (target->requestedCircuit.load(), 5);

    // A second save is byte-identical once the lock is gone.
    target->parameter (mixIndex).locked = false;
    target->parameter (mixIndex).setValue (values[mixIndex]);
    EXPECT_EQ (stateOf (*target), stateOf (*source));
}

TEST (HostState, EveryPresetNameReadsBackAsTheDocumentCarriesIt)
{
    const float values[] = { 1.0f, 0.0f, 0.25f, 0.75f, 0.9f, 0.125f, 0.625f, 0.4f, 0.3f, 5.0f / 11.0f, 1.0f };

    for (const auto& c : NamesForDocuments::cases)
    {
        SCOPED_TRACE (c.label);
        IsolatedProcessor source;
        for (int i = 0; i < numParameters; ++i)
            source->parameter (i).setValue (values[i]);
        source->setCurrentPresetName (NamesForDocuments::text (c.name));
        const auto saved = stateOf (*source);

        IsolatedProcessor target;
        restore (*target, saved);
        EXPECT_STREQ (target->getCurrentPresetName().toRawUTF8(), c.carried);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (target->parameter (i).getValue(), values[i]) << i;

        // What was read is saved the same way again.
        EXPECT_EQ (stateOf (*target), saved);
    }
}

TEST (HostState, HostOnlyAttributesOnlyInsideTheRestoreWindow)
{
    IsolatedProcessor source;
    source->parameter (hqIndex).setValue (1.0f);
    source->newCurrentWidth = 1050;
    source->newCurrentHeight = 810;
    juce::XmlElement document ("Tallowfen_Preset");
    source->writePresetXml (document);

    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile ("Song.cvp");
    ASSERT_TRUE (document.writeTo (file));

    // Never restored: the window is closed, so a preset file changes neither HQ nor the size.
    IsolatedProcessor fresh;
    fresh->loadPresetFile (file);
    EXPECT_EQ (fresh->parameter (hqIndex).getValue(), 0.0f);
    EXPECT_EQ (fresh->newCurrentWidth.load(), 700);

    // Restored, then a preset file well after the window.
    IsolatedProcessor restored;
    restore (*restored, stateOf (*source));
    EXPECT_EQ (restored->parameter (hqIndex).getValue(), 1.0f);
    outlastRestoreWindow();
    restored->newCurrentWidth = 700;
    restored->parameter (hqIndex).setValue (0.0f);
    restored->loadPresetFile (file);
    EXPECT_EQ (restored->parameter (hqIndex).getValue(), 0.0f);
    EXPECT_EQ (restored->newCurrentWidth.load(), 700);

    // Saving a user preset inside the window does not apply them either.
    IsolatedProcessor saving;
    saving->savingUserPreset = true;
    restore (*saving, stateOf (*source));
    EXPECT_EQ (saving->parameter (hqIndex).getValue(), 0.0f);
    EXPECT_EQ (saving->newCurrentWidth.load(), 700);
}

TEST (HostState, HandWrittenDocumentsShowTheEdges)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::function<void (BrasswickAudioProcessor&)> check;
    };

    const Case cases[] = {
        { "missing ToAmp returns to its default; missing isHQ switches HQ off",
          R"(<Tallowfen_Preset Level="0.1" ToAmp="1.0"/>)", nullptr },
        { "capital tag accepted, wrong-case attribute not found",
          R"(<TALLOWFEN_PRESET level="0.9" Dist="0.2"/>)",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.parameter (levelIndex).getValue(), 0.5f);
              EXPECT_EQ (p.parameter (distIndex).getValue(), 0.2f);
          } },
        { "width 0 and -5 ignored",
          R"(<Tallowfen_Preset newCurrentWidth="0" newCurrentHeight="-5" isHQ="1.0"/>)",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.newCurrentWidth.load(), 700);
              EXPECT_EQ (p.newCurrentHeight.load(), 540);
              EXPECT_EQ (p.parameter (hqIndex).getValue(), 1.0f);
          } },
        { "non-finite values count as missing, wild ones are clamped",
          R"(<Tallowfen_Preset Level="nan" Tone="inf" Dist="1e9" Mix="-3" InputGain="0.25" isHQ="nan"/>)",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.parameter (levelIndex).getValue(), 0.5f);
              EXPECT_EQ (p.parameter (toneIndex).getValue(), 0.5f);
              EXPECT_EQ (p.parameter (distIndex).getValue(), 1.0f);
              EXPECT_EQ (p.parameter (mixIndex).getValue(), 0.0f);
              EXPECT_EQ (p.parameter (inputGainIndex).getValue(), 0.25f);
              EXPECT_EQ (p.parameter (hqIndex).getValue(), 0.0f);
          } },
        { "text instead of numbers reads as 0",
          R"(<Tallowfen_Preset Level="loud" newCurrentWidth="wide"/>)",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.parameter (levelIndex).getValue(), 0.0f);
              EXPECT_EQ (p.newCurrentWidth.load(), 700);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        IsolatedProcessor p;
        p->parameter (hqIndex).setValue (1.0f);
        p->parameter (toAmpIndex).setValue (1.0f);
        p->parameter (powerIndex).setValue (0.0f);
        restore (*p, stateFromXml (c.xml));

        if (c.check)
            c.check (*p);
        else
        {
            EXPECT_EQ (p->parameter (levelIndex).getValue(), 0.1f);
            EXPECT_EQ (p->parameter (toAmpIndex).getValue(), 1.0f);
            EXPECT_EQ (p->parameter (powerIndex).getValue(), 1.0f); // missing: default
            EXPECT_EQ (p->parameter (hqIndex).getValue(), 0.0f);
        }
    }
}

TEST (HostState, LockedParameterSurvivesPresetAndHostState)
{
    IsolatedProcessor p;
    auto& level = p->parameter (levelIndex);
    level.setValue (0.8f);
    level.locked = true;

    restore (*p, stateFromXml (R"(<Tallowfen_Preset Level="0.1"/>)"));
    EXPECT_EQ (level.getValue(), 0.8f);

    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile ("a.cvp");
    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0"?><Tallowfen_Preset presetName="A" Level="0.2"/>)"));
    p->loadPresetFile (file);
    EXPECT_EQ (level.getValue(), 0.8f);
    EXPECT_EQ (p->getCurrentPresetName(), "A");
}

TEST (HostState, MalformedAndHostileChunksChangeNoParameter)
{
    IsolatedProcessor p;
    p->parameter (levelIndex).setValue (0.8f);
    const auto before = parameterValues (*p);

    const auto good = stateFromXml (R"(<Tallowfen_Preset Level="0.1"/>)");
    std::vector<juce::MemoryBlock> chunks;
    chunks.emplace_back();                                        // empty
    chunks.emplace_back (good.getData(), 8);                      // header only
    chunks.emplace_back (good.getData(), good.getSize() / 2);     // truncated
    chunks.emplace_back ("garbage garbage garbage garbage", 31);  // no header
    chunks.push_back (stateFromXml (R"(<Other Level="0.1"/>)"));  // foreign root
    {
        juce::MemoryBlock lying (good);
        lying[4] = 12; // claims a shorter text: cut inside the element
        lying[5] = lying[6] = lying[7] = 0;
        chunks.push_back (lying);
    }
    {
        juce::MemoryBlock cutInsideAttribute (good.getData(), good.getSize() - 8);
        chunks.push_back (cutInsideAttribute);
    }

    for (size_t i = 0; i < chunks.size(); ++i)
    {
        restore (*p, chunks[i]);
        EXPECT_EQ (parameterValues (*p), before) << "chunk " << i;
    }
    p->setStateInformation (nullptr, 0);
    EXPECT_EQ (parameterValues (*p), before);
}

// The text length in the chunk's header is a signed int where the framework writes and reads it.
TEST (HostState, ChunkHeaderTextLengths)
{
    const auto good = stateFromXml (R"(<Tallowfen_Preset Level="0.1"/>)");
    const auto written = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (good.getData(), 4));

    const struct
    {
        juce::uint32 length;
        bool loads;
    } cases[] = {
        { 0u, false },
        { 1u, false }, // "<": not a document
        { written, true },
        { 0x7fffffffu, true },
        { 0x80000000u, false },
        { 0xc0000000u, false },
        { 0xffffffffu, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.length));
        IsolatedProcessor p;
        p->parameter (levelIndex).setValue (0.8f);

        juce::MemoryBlock chunk (good);
        for (int i = 0; i < 4; ++i)
            chunk[(size_t) (4 + i)] = (char) ((c.length >> (8 * i)) & 0xff);
        restore (*p, chunk);
        EXPECT_EQ (p->parameter (levelIndex).getValue(), c.loads ? 0.1f : 0.8f);
    }
}

TEST (PresetFile, UnreadableFilesAreSkipped)
{
    IsolatedProcessor p;
    p->parameter (levelIndex).setValue (0.8f);
    TemporaryFolder folder;
    const auto broken = folder.folder.getChildFile ("broken.cvp");
    broken.replaceWithText ("<Tallowfen_Preset Level=");
    const auto foreign = folder.folder.getChildFile ("foreign.cvp");
    foreign.replaceWithText ("<Other Level=\"0.1\"/>");
    const auto fifo = folder.folder.getChildFile ("fifo.cvp");
    ASSERT_TRUE (makeFifo (fifo));

    FifoWatchdog watchdog ({ fifo });
    for (const auto& file : { broken, foreign, folder.folder.getChildFile ("missing.cvp"), fifo, folder.folder })
    {
        p->loadPresetFile (file);
        EXPECT_EQ (p->parameter (levelIndex).getValue(), 0.8f) << file.getFileName();
    }
    EXPECT_TRUE (watchdog.finishedInTime()) << "a load waited on the FIFO";
}

namespace
{
// A state chunk in the framework's XML-to-binary wrapping, written byte by byte so that any text,
// however broken, can be wrapped.
juce::MemoryBlock chunkOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Every parameter away from its default, and a preset name, so that any change shows.
void setUserValues (BrasswickAudioProcessor& p)
{
    for (int i = 0; i < numParameters; ++i)
        p.parameter (i).setValue (i % 2 == 0 ? 0.8f : 0.2f);
    p.setCurrentPresetName ("Mine");
}
} // namespace

TEST (HostileDocuments, RefusedAsStateChunkAndAsPresetFileWithTheUsersValuesKept)
{
    const struct
    {
        const char* label;
        std::string text;
    } cases[] = {
        { "unquoted attribute, then deep nesting",
          HostileDocuments::unquotedAttributeThenDeepNesting ("Tallowfen_Preset", "presetName=\"X\" Dist=\"0.9\"") },
        { "deep nesting", HostileDocuments::deepNesting ("Tallowfen_Preset", 5000) },
        { "invalid UTF-8 after the element", std::string ("<Tallowfen_Preset presetName=\"X\" Dist=\"0.9\"/>\xff\x3e") },
        { "unknown entity", "<Tallowfen_Preset>&<a>&#x;</Tallowfen_Preset>" },
        { "only a byte-order mark", "\xef\xbb\xbf" },
        { "external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"/etc/hostname\">]><Tallowfen_Preset presetName=\"&e;\"/>" },
        { "preset name beyond the cap", "<Tallowfen_Preset presetName=\"" + std::string (UntrustedXml::maxBytes, 'n') + "\"/>" },
    };

    IsolatedProcessor p;
    TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        setUserValues (*p);
        const auto before = parameterValues (*p);

        restore (*p, chunkOf (c.text));
        EXPECT_EQ (parameterValues (*p), before);
        EXPECT_EQ (p->getCurrentPresetName(), "Mine");

        const auto file = folder.folder.getChildFile ("hostile.cvp");
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        p->loadPresetFile (file);
        EXPECT_EQ (parameterValues (*p), before);
        EXPECT_EQ (p->getCurrentPresetName(), "Mine");
    }

    // A device without end as a preset file is refused while reading.
    if (juce::File ("/dev/zero").exists())
    {
        const auto before = parameterValues (*p);
        p->loadPresetFile (juce::File ("/dev/zero"));
        EXPECT_EQ (parameterValues (*p), before);
    }

    // A chunk larger than the cap is refused whole, whatever its text says.
    auto oversized = chunkOf ("<Tallowfen_Preset Level=\"0.1\"/>");
    oversized.setSize ((size_t) PresetDocument::maxStateChunkBytes + 1, true);
    const auto before = parameterValues (*p);
    restore (*p, oversized);
    EXPECT_EQ (parameterValues (*p), before);
}

TEST (HostileDocuments, WildNumbersAndInstructionsAreReadSafely)
{
    const struct
    {
        const char* label;
        std::string text;
        std::function<void (BrasswickAudioProcessor&)> check;
    } cases[] = {
        { "processing instruction followed by text",
          "<Tallowfen_Preset Dist=\"0.9\"><?p?>x</Tallowfen_Preset>",
          [] (BrasswickAudioProcessor& p) { EXPECT_EQ (p.parameter (distIndex).getValue(), 0.9f); } },
        { "exponents beyond double count as non-finite",
          "<Tallowfen_Preset Dist=\"1e9999999999\" Tone=\"1e4294967297\" Level=\"-1e400\" Mix=\"1e-400\"/>",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.parameter (distIndex).getValue(), p.parameter (distIndex).getDefaultValue());
              EXPECT_EQ (p.parameter (toneIndex).getValue(), p.parameter (toneIndex).getDefaultValue());
              EXPECT_EQ (p.parameter (levelIndex).getValue(), p.parameter (levelIndex).getDefaultValue());
              EXPECT_EQ (p.parameter (mixIndex).getValue(), 0.0f);
          } },
        { "exponents near the limits of a 64-bit integer",
          "<Tallowfen_Preset Dist=\"1000e9223372036854775807\" Tone=\"0.001e-9223372036854775807\""
          " Level=\"123e9223372036854775806\" Mix=\"-0.01e-9223372036854775807\"/>",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.parameter (distIndex).getValue(), p.parameter (distIndex).getDefaultValue());
              EXPECT_EQ (p.parameter (toneIndex).getValue(), 0.0f);
              EXPECT_EQ (p.parameter (levelIndex).getValue(), p.parameter (levelIndex).getDefaultValue());
              EXPECT_EQ (p.parameter (mixIndex).getValue(), 0.0f);
          } },
        { "editor sizes beyond int or outside the editor's limits are ignored",
          "<Tallowfen_Preset newCurrentWidth=\"99999999999\" newCurrentHeight=\"2000\" majorVersion=\"99999999999\"/>",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.newCurrentWidth.load(), 700);
              EXPECT_EQ (p.newCurrentHeight.load(), 540);
              EXPECT_EQ (ProcessorTestAccess::loadedVersion (p)[0], 0);
          } },
        { "two signs are no number",
          "<Tallowfen_Preset majorVersion=\"--9223372036854775808\" minorVersion=\"+-5\" revisionVersion=\"--5\""
          " newCurrentWidth=\"--1050\" newCurrentHeight=\"-+810\" Dist=\"--0.9\"/>",
          [] (BrasswickAudioProcessor& p) {
              for (int part = 0; part < 3; ++part)
                  EXPECT_EQ (ProcessorTestAccess::loadedVersion (p)[part], 0) << part;
              EXPECT_EQ (p.newCurrentWidth.load(), 700);
              EXPECT_EQ (p.newCurrentHeight.load(), 540);
              EXPECT_EQ (p.parameter (distIndex).getValue(), 0.0f);
          } },
        { "sizes just outside the limits",
          "<Tallowfen_Preset newCurrentWidth=\"465\" newCurrentHeight=\"811\"/>",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.newCurrentWidth.load(), 700);
              EXPECT_EQ (p.newCurrentHeight.load(), 540);
          } },
        { "sizes at the limits",
          "<Tallowfen_Preset newCurrentWidth=\"466\" newCurrentHeight=\"810\"/>",
          [] (BrasswickAudioProcessor& p) {
              EXPECT_EQ (p.newCurrentWidth.load(), 466);
              EXPECT_EQ (p.newCurrentHeight.load(), 810);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        IsolatedProcessor p;
        setUserValues (*p);
        restore (*p, chunkOf (c.text));
        c.check (*p);
    }
}

// The worst a name can do: each kept character the one that the framework's writer lengthens most.
// Read in from a document whose name, escaped, would alone be over the reader's cap, the name is
// cut, and every document this instance then writes (host state, preset file) reads back whole,
// with every other field at its longest.
TEST (HostState, LongNamesAreCutWhereReadInAndEveryDocumentWrittenReadsBack)
{
    const struct
    {
        const char* label;
        const char* character; // bytes
        size_t escapedBytes;
    } cases[] = {
        { "quotation mark, the most per byte", "\"", 6 },               // &quot;
        { "U+10FFFF, the most per character", "\xf4\x8f\xbf\xbf", 10 }, // &#1114111;
    };

    // The float in 0..1 with the longest text.
    const auto longest = std::numeric_limits<float>::min();
    const int readInLength = 174800;
    TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto kept =
            juce::String::repeatedString (NamesForDocuments::text (c.character), PresetDocument::maxPresetNameLength);

        // The document as this plug-in writes it, the name in single quotes so that it stays short.
        IsolatedProcessor source;
        for (int i = 0; i < numParameters; ++i)
            source->parameter (i).setValue (longest);
        source->newCurrentWidth = 1050;
        source->newCurrentHeight = 810;
        juce::XmlElement written (presetDocumentTag);
        source->writePresetXml (written, PresetDocument::Purpose::hostState);
        std::string name;
        for (int i = 0; i < readInLength; ++i)
            name += c.character;
        const auto text = written.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              .replace ("presetName=\"\"", "presetName='" + NamesForDocuments::text (name.c_str()) + "'")
                              .toStdString();
        ASSERT_GT (text.size(), (size_t) readInLength);

        const auto expectRead = [&] (BrasswickAudioProcessor& p, bool hostState)
        {
            EXPECT_TRUE (p.getCurrentPresetName() == kept) << p.getCurrentPresetName().length();
            for (int i = 0; i < numParameters; ++i)
                EXPECT_EQ (p.parameter (i).getValue(), i == hqIndex && ! hostState ? 0.0f : longest) << i;
            EXPECT_EQ (p.newCurrentWidth.load(), hostState ? 1050 : 700);
        };

        // Host state: read in, written, and read back on a new instance; a second save is the same.
        IsolatedProcessor p;
        restore (*p, chunkOf (text));
        expectRead (*p, true);
        const auto saved = stateOf (*p);
        EXPECT_GE (saved.getSize(), (size_t) PresetDocument::maxPresetNameLength * c.escapedBytes);
        EXPECT_LE (saved.getSize(), 8 + PresetDocument::maxDocumentBytes + 1);

        IsolatedProcessor next;
        restore (*next, saved);
        expectRead (*next, true);
        EXPECT_TRUE (stateOf (*next) == saved);

        // Preset file: read in, written as the preset bar writes it, and loaded on a new instance.
        const auto readIn = folder.folder.getChildFile ("read-in.cvp");
        ASSERT_TRUE (readIn.replaceWithData (text.data(), text.size()));
        IsolatedProcessor loader;
        ASSERT_TRUE (loader->loadPresetFile (readIn));
        expectRead (*loader, false);

        const auto preset = folder.folder.getChildFile ("written.cvp");
        juce::XmlElement presetXml (presetDocumentTag);
        loader->writePresetXml (presetXml, PresetDocument::Purpose::presetFile);
        ASSERT_TRUE (presetXml.writeTo (preset));
        EXPECT_LE (preset.getSize(), (juce::int64) PresetDocument::maxDocumentBytes);

        IsolatedProcessor reloaded;
        ASSERT_TRUE (reloaded->loadPresetFile (preset));
        expectRead (*reloaded, false);

        // A name given by the preset bar is held within the same bound.
        reloaded->setCurrentPresetName (NamesForDocuments::text (name.c_str()));
        EXPECT_TRUE (reloaded->getCurrentPresetName() == kept);
    }
}

// The LV2 wrapper passes its host only the values announced to it; every other wrapper hears what
// the preset reader announces and nothing more (a VST3 host would take more as edits).
TEST (HostState, AnLv2HostHearsEveryValueAfterARestoreAndAPresetLoad)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool everyValue;
    };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_LV2, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_Standalone, false },
    };

    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile ("a.cvp");
    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0"?><Tallowfen_Preset presetName="A" Dist="0.2"/>)"));
    const auto chunk = stateFromXml (R"(<Tallowfen_Preset presetName="B" Dist="0.3" isHQ="1.0"/>)");

    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        IsolatedProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (p->wrapperType, c.wrapper);
        p->parameter (levelIndex).locked = true;

        const std::function<void()> actions[] = {
            [&] { restore (*p, chunk); },
            [&] { EXPECT_TRUE (p->loadPresetFile (file)); },
        };
        for (size_t a = 0; a < std::size (actions); ++a)
        {
            SCOPED_TRACE (juce::String ((int) c.wrapper) + (a == 0 ? " restore" : " preset load"));
            HostEar ear (*p);
            actions[a]();
            for (const auto& spec : parameterTable)
            {
                // The reader announces what it sets: neither HQ nor a locked parameter.
                const bool announcedByReader = juce::String (spec.id) != "HQ" && juce::String (spec.id) != "LEVEL";
                const auto heard = ear.count (juce::String (spec.id) + " ");
                EXPECT_EQ (heard > 0, c.everyValue || announcedByReader) << spec.id << ": " << ear.all();
            }
            EXPECT_EQ (ear.count ("begin"), 0) << ear.all();
        }
    }
}

// Values written as doubles read back as the same float, in host state and in a preset file,
// including those that need the most digits and those written in e-notation.
TEST (HostState, EveryFloatValueReadsBackExactly)
{
    const float values[] = {
        std::nextafter (1.0f, 0.0f),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        1.0e-5f,
        std::nextafter (1.0e-5f, 1.0f),
        std::nextafter (1.0e-5f, 0.0f),
        0.1f,
        0.3f,
        1.0f / 3.0f,
        2.0f / 3.0f,
        0.00012345678f,
        0.99f,
        std::nextafter (0.5f, 0.0f),
        std::nextafter (0.001f, 1.0f),
    };

    IsolatedProcessor source, target;
    TemporaryFolder folder;
    const auto file = folder.folder.getChildFile ("Exact.cvp");

    for (const auto value : values)
    {
        SCOPED_TRACE (juce::String (value, 12, true));
        auto& level = source->parameter (levelIndex);
        level.setValueNotifyingHost (value);
        ASSERT_EQ (level.getValue(), value);

        restore (*target, stateOf (*source));
        EXPECT_EQ (target->parameter (levelIndex).getValue(), value);

        juce::XmlElement xml (presetDocumentTag);
        source->writePresetXml (xml, PresetDocument::Purpose::presetFile);
        ASSERT_TRUE (XmlFile::write (xml, file));
        target->parameter (levelIndex).setValue (0.5f);
        ASSERT_TRUE (target->loadPresetFile (file));
        EXPECT_EQ (target->parameter (levelIndex).getValue(), value);
    }
}
