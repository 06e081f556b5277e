/*
 * Checks that RegularFile opens and reads only regular files, or links to them, and that nothing
 * it or UntrustedXml does blocks on a FIFO, a device or a missing path. A second test checks that
 * the returned stream seeks and reports its length. Each case goes through isRegular, open,
 * readAll and parseFile, so all four must agree on what counts as regular.
 */
#include <gtest/gtest.h>

#include "services/RegularFile.h"
#include "services/UntrustedXml.h"
#include "support/FifoWatchdog.h"
#include "support/TestEnvironment.h"

TEST (RegularFile, OnlyRegularFilesAreOpenedAndNothingElseIsWaitedFor)
{
    TemporaryFolder scratch;
    const auto folder = scratch.folder;
    const auto text = folder.getChildFile ("preset.cvp");
    ASSERT_TRUE (text.replaceWithText ("<Tallowfen_Preset Level=\"0.25\"/>"));
    const auto empty = folder.getChildFile ("empty.cvp");
    ASSERT_TRUE (empty.create().wasOk());
    const auto fifo = folder.getChildFile ("00 - INIT.cvp");
    // A FIFO with no writer can block a reader indefinitely, so it and the link to it test that a
    // check never waits on one.
    ASSERT_TRUE (makeFifo (fifo));
    const auto linkToText = folder.getChildFile ("link.cvp");
    const auto linkToFifo = folder.getChildFile ("link-to-fifo.cvp");
    ASSERT_TRUE (text.createSymbolicLink (linkToText, true));
    ASSERT_TRUE (fifo.createSymbolicLink (linkToFifo, true));

    const struct
    {
        const char* label;
        juce::File file;
        bool regular;
    } cases[] = {
        { "regular file", text, true },
        { "empty regular file", empty, true },
        { "link to a regular file", linkToText, true },
        { "FIFO", fifo, false },
        { "link to a FIFO", linkToFifo, false },
        { "folder", folder, false },
        { "missing file", folder.getChildFile ("missing.cvp"), false },
        { "character device", juce::File ("/dev/null"), false },
        { "device without end", juce::File ("/dev/zero"), false },
        { "no file", juce::File(), false },
    };

    // Created before the loop, so the check at the end covers every read the loop makes on the
    // FIFO.
    FifoWatchdog watchdog ({ fifo });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (RegularFile::isRegular (c.file), c.regular);
        EXPECT_EQ (RegularFile::open (c.file) != nullptr, c.regular);

        // Pre-filled with 9 bytes so the size check below proves that readAll empties the block on
        // refusal and replaces, rather than appends to, old content on success.
        juce::MemoryBlock content ("left over", 9);
        EXPECT_EQ (RegularFile::readAll (c.file, 4096, content), c.regular);
        EXPECT_EQ ((juce::int64) content.getSize(), c.regular ? c.file.getSize() : 0);

        const auto xml = UntrustedXml::parseFile (c.file);
        // Only a non-empty regular file parses: the empty file counts as regular yet still gives
        // no XML.
        EXPECT_EQ (xml != nullptr, c.regular && c.file.getSize() > 0);
    }

    EXPECT_TRUE (watchdog.finishedInTime()) << "a read waited on the FIFO";
}

TEST (RegularFile, StreamSeeksAndKnowsItsLength)
{
    TemporaryFolder scratch;
    const auto file = scratch.folder.getChildFile ("data.bin");
    // Twelve bytes: "RIFF", four dots, then "WAVE".
    ASSERT_TRUE (file.replaceWithText ("RIFF....WAVE"));

    const auto in = RegularFile::open (file);
    ASSERT_NE (in, nullptr);
    EXPECT_EQ (in->getTotalLength(), 12);

    char head[4] = {};
    EXPECT_EQ (in->read (head, 4), 4);
    EXPECT_EQ (juce::String (head, 4), "RIFF");
    EXPECT_TRUE (in->setPosition (8));
    EXPECT_EQ (in->getPosition(), 8);
    // After the seek to 8, exactly the four bytes "WAVE" remain, so the string ends at the end of
    // the stream.
    EXPECT_EQ (in->readString(), "WAVE");
    EXPECT_TRUE (in->isExhausted());
    // Reading past the end yields 0 bytes without the stream reporting a failure.
    EXPECT_EQ (in->read (head, 4), 0);
    EXPECT_FALSE (in->failed());
}
