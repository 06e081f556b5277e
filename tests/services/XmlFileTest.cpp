#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/XmlFile.h"
#include "support/FifoWatchdog.h"
#include "support/TestEnvironment.h"

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

bool makeLink (const juce::File& link, const std::string& linkedPath)
{
    return ::symlink (linkedPath.c_str(), pathOf (link).c_str()) == 0;
}

bool setMode (const juce::File& file, mode_t mode)
{
    return ::chmod (pathOf (file).c_str(), mode) == 0;
}

mode_t creationMask()
{
    const auto mask = ::umask (0);
    ::umask (mask);
    return mask;
}

juce::String octal (mode_t mode)
{
    return juce::String::formatted ("%04o", (unsigned int) (mode & 07777));
}

juce::String describeFile (mode_t mode, const juce::String& content)
{
    return "file " + octal (mode) + " [" + content + "]";
}

// Everything under the folder as lstat sees it, links not followed: kind, permission bits, a
// file's content, a link's text. Hidden files (a writer's temporary file) count.
void describeTree (const juce::File& folder, const juce::String& relative, std::map<juce::String, juce::String>& tree)
{
    auto* directory = ::opendir (pathOf (folder).c_str());
    if (directory == nullptr)
        return;

    while (const auto* entry = ::readdir (directory))
    {
        const juce::String name (entry->d_name);
        if (name == "." || name == "..")
            continue;

        const auto child = folder.getChildFile (name);
        const auto key = relative + name;
        struct stat info;
        if (::lstat (pathOf (child).c_str(), &info) != 0)
        {
            tree[key] = "vanished";
            continue;
        }

        const auto bits = octal (info.st_mode);
        if (S_ISLNK (info.st_mode))
        {
            char linked[PATH_MAX];
            const auto length = ::readlink (pathOf (child).c_str(), linked, sizeof (linked));
            tree[key] = "link -> " + juce::String::fromUTF8 (linked, (int) juce::jmax ((ssize_t) 0, length));
        }
        else if (S_ISDIR (info.st_mode))
        {
            tree[key] = "folder " + bits;
            describeTree (child, key + "/", tree);
        }
        else if (S_ISREG (info.st_mode))
        {
            tree[key] = describeFile (info.st_mode, child.loadFileAsString());
        }
        else
        {
            tree[key] = "other " + bits;
        }
    }

    ::closedir (directory);
}

std::map<juce::String, juce::String> treeOf (const juce::File& folder)
{
    std::map<juce::String, juce::String> tree;
    describeTree (folder, {}, tree);
    return tree;
}

juce::MemoryBlock bytesOf (const char* text)
{
    return { text, std::strlen (text) };
}
} // namespace

// Every case writes "in/Mine.cvp"; "elsewhere" is a folder of the user's own.
TEST (XmlFile, ReplacingKeepsLinksAndPermissionsAndLeavesReadOnlyFilesAlone)
{
    const auto newFileMode = (mode_t) 0666 & ~creationMask();

    struct Case
    {
        const char* label;
        std::function<bool (const juce::File& in, const juce::File& elsewhere)> arrange; // false: not set up
        const char* landsIn;  // where the new text is afterwards, from the scratch folder; nullptr: no write
        mode_t modeAfterward; // of that file
    };

    const auto file = [] (const juce::File& f, mode_t mode) { return f.replaceWithText ("old") && setMode (f, mode); };

    const Case cases[] = {
        { "new file", [] (auto&, auto&) { return true; }, "in/Mine.cvp", newFileMode },
        { "file of mode 0600", [&] (auto& in, auto&) { return file (in.getChildFile ("Mine.cvp"), 0600); }, "in/Mine.cvp",
          0600 },
        { "file of mode 0640", [&] (auto& in, auto&) { return file (in.getChildFile ("Mine.cvp"), 0640); }, "in/Mine.cvp",
          0640 },
        { "read-only file", [&] (auto& in, auto&) { return file (in.getChildFile ("Mine.cvp"), 0444); }, nullptr, 0 },
        { "file without any permission", [&] (auto& in, auto&) { return file (in.getChildFile ("Mine.cvp"), 0); }, nullptr,
          0 },
        { "absolute link",
          [&] (auto& in, auto& elsewhere)
          {
              return file (elsewhere.getChildFile ("Real.cvp"), 0600)
                  && makeLink (in.getChildFile ("Mine.cvp"), pathOf (elsewhere.getChildFile ("Real.cvp")));
          },
          "elsewhere/Real.cvp", 0600 },
        { "relative link",
          [&] (auto& in, auto& elsewhere)
          {
              return file (elsewhere.getChildFile ("Real.cvp"), 0640)
                  && makeLink (in.getChildFile ("Mine.cvp"), "../elsewhere/Real.cvp");
          },
          "elsewhere/Real.cvp", 0640 },
        { "chain of links, relative from each link's folder",
          [&] (auto& in, auto& elsewhere)
          {
              return file (elsewhere.getChildFile ("Real.cvp"), 0600)
                  && makeLink (elsewhere.getChildFile ("Second.cvp"), "Real.cvp")
                  && makeLink (in.getChildFile ("Mine.cvp"), "../elsewhere/Second.cvp");
          },
          "elsewhere/Real.cvp", 0600 },
        { "dangling link",
          [&] (auto& in, auto& elsewhere)
          { return makeLink (in.getChildFile ("Mine.cvp"), pathOf (elsewhere.getChildFile ("New.cvp"))); },
          "elsewhere/New.cvp", newFileMode },
        { "dangling link into a missing folder",
          [&] (auto& in, auto& elsewhere)
          { return makeLink (in.getChildFile ("Mine.cvp"), pathOf (elsewhere.getChildFile ("Gone/New.cvp"))); },
          nullptr, 0 },
        { "link to a read-only file",
          [&] (auto& in, auto& elsewhere)
          {
              return file (elsewhere.getChildFile ("Real.cvp"), 0444)
                  && makeLink (in.getChildFile ("Mine.cvp"), pathOf (elsewhere.getChildFile ("Real.cvp")));
          },
          nullptr, 0 },
        { "links in a loop",
          [&] (auto& in, auto&) {
              return makeLink (in.getChildFile ("Mine.cvp"), "Other.cvp")
                  && makeLink (in.getChildFile ("Other.cvp"), "Mine.cvp");
          },
          nullptr, 0 },
        { "link to a folder",
          [&] (auto& in, auto& elsewhere) { return makeLink (in.getChildFile ("Mine.cvp"), pathOf (elsewhere)); }, nullptr,
          0 },
        { "link to a FIFO",
          [&] (auto& in, auto& elsewhere)
          {
              return makeFifo (elsewhere.getChildFile ("pipe"))
                  && makeLink (in.getChildFile ("Mine.cvp"), pathOf (elsewhere.getChildFile ("pipe")));
          },
          nullptr, 0 },
        { "FIFO at the name, no file the user set up",
          [] (auto& in, auto&) { return makeFifo (in.getChildFile ("Mine.cvp")); }, "in/Mine.cvp", 0600 },
        { "folder at the name",
          [&] (auto& in, auto&)
          {
              return in.getChildFile ("Mine.cvp").createDirectory()
                  && file (in.getChildFile ("Mine.cvp").getChildFile ("keep"), 0644);
          },
          nullptr, 0 },
        { "missing folder", [] (auto& in, auto&) { return in.deleteRecursively(); }, nullptr, 0 },
    };

    // Saved three times, as a user saves the same file again: each save finds what the last one
    // left and keeps it the same way.
    const char* texts[] = { "<new/>", "<again/>", "<third/>" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporaryFolder scratch;
        const auto in = scratch.folder.getChildFile ("in");
        const auto elsewhere = scratch.folder.getChildFile ("elsewhere");
        ASSERT_TRUE (in.createDirectory() && elsewhere.createDirectory());
        ASSERT_TRUE (c.arrange (in, elsewhere));

        auto expected = treeOf (scratch.folder);
        for (const auto* text : texts)
        {
            SCOPED_TRACE (text);
            if (c.landsIn != nullptr)
                expected[c.landsIn] = describeFile (c.modeAfterward, text);

            FifoWatchdog watchdog ({ elsewhere.getChildFile ("pipe"), in.getChildFile ("Mine.cvp") });
            EXPECT_EQ (XmlFile::replaceWith (in.getChildFile ("Mine.cvp"), bytesOf (text)), c.landsIn != nullptr);
            EXPECT_TRUE (watchdog.finishedInTime()) << "the writer opened the FIFO";

            // Links stay as they were, a failed write leaves everything as it was, and no
            // temporary file is left behind.
            EXPECT_EQ (treeOf (scratch.folder), expected);
        }
    }
}

// A name that appears where the temporary file goes, after any check the writer could make, is
// never opened: here links to files that do not exist yet stand under the next names the writer
// draws, which a writer that opens what it finds would create and fill.
TEST (XmlFile, TheTemporaryFileIsAlwaysANewFile)
{
    TemporaryFolder scratch;
    const auto target = scratch.folder.getChildFile ("Mine.cvp");
    const auto outside = scratch.folder.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());

    // The writer's names come from the shared generator: a generator with its seed knows the next
    // ones.
    constexpr int plantedNames = 4;
    juce::Random predicted (juce::Random::getSystemRandom().getSeed());
    for (int i = 0; i < plantedNames; ++i)
    {
        const auto name = ".tallowfen-" + juce::String::toHexString (predicted.nextInt()) + ".tmp";
        ASSERT_TRUE (makeLink (scratch.folder.getChildFile (name), pathOf (outside.getChildFile (juce::String (i)))));
    }
    const auto before = treeOf (scratch.folder);

    ASSERT_TRUE (XmlFile::replaceWith (target, bytesOf ("<new/>")));

    // Each planted name was drawn and passed over, and the next one taken: else the links stood
    // where the writer never looked and this test would prove nothing.
    predicted.nextInt(); // the name taken
    EXPECT_EQ (juce::Random::getSystemRandom().nextInt(), predicted.nextInt());

    auto expected = before;
    expected["Mine.cvp"] = describeFile ((mode_t) 0666 & ~creationMask(), "<new/>");
    EXPECT_EQ (treeOf (scratch.folder), expected);
}
