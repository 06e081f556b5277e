/*
 * Checks the three embedded fonts and their accessors. Each accessor must return one shared
 * typeface. The regular and bold text faces must be one family that covers printable ASCII. The
 * icon font must hold every glyph the editor draws. FreeType reads the raw font bytes as an
 * independent check of the character maps. Two tests run in a death-test child process so that
 * first use and framework shutdown happen fresh: one races eight threads on first use, and the
 * other checks that shutdown leaves only the caller's references.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <thread>
#include <vector>

#include <BinaryData.h>

#include "controls/EmbeddedTypefaces.h"

namespace
{
// Pairs a font's embedded bytes with the accessor that returns its typeface.
struct EmbeddedFont
{
    const char* name;
    const char* data;
    int size;
    juce::Typeface::Ptr (*accessor)();
};

// The tests use these entries by index: 0 regular, 1 bold, 2 icons.
const EmbeddedFont embeddedFonts[] = {
    { "regular", BinaryData::MyFontRegular_ttf, BinaryData::MyFontRegular_ttfSize, getRegularTypeface },
    { "bold", BinaryData::MyFontBold_ttf, BinaryData::MyFontBold_ttfSize, getBoldTypeface },
    { "icons", BinaryData::FontAwesome_ttf, BinaryData::FontAwesome_ttfSize, getIconTypeface },
};

// The font's own character map, read without the framework, which would draw a missing
// character as the font's placeholder glyph.
class FontFile
{
public:
    // Each FontFile has its own FreeType library. If either step fails, face stays null and isOpen
    // is false. The other queries read face, so the tests check isOpen first.
    explicit FontFile (const EmbeddedFont& font)
    {
        if (FT_Init_FreeType (&library) == 0)
            FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (font.data), font.size, 0, &face);
    }

    ~FontFile()
    {
        // The face is released before the library that owns it.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool isOpen() const { return face != nullptr; }
    // FreeType returns index 0 for a character the map lacks.
    bool hasCharacter (juce::juce_wchar c) const { return FT_Get_Char_Index (face, (FT_ULong) c) != 0; }
    bool isBold() const { return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
    juce::String family() const { return face->family_name; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The glyphs that the preset bar and the news bell draw.
const juce::juce_wchar iconCodePoints[] = { 0xf0a2, 0xf0d9, 0xf0da, 0xf0c7, 0xf00d, 0xf074, 0xf01e };

// The outline as the framework draws it; empty bounds mean nothing would be drawn for that
// character.
juce::Rectangle<float> glyphBounds (const juce::Typeface::Ptr& typeface, juce::juce_wchar c)
{
    juce::Path outline;
    typeface->getOutlineForGlyph ((int) c, outline);
    return outline.getBounds();
}
} // namespace

TEST (EmbeddedTypefaces, EachAccessorReturnsOneSharedTypeface)
{
    for (const auto& font : embeddedFonts)
    {
        SCOPED_TRACE (font.name);
        const auto first = font.accessor();
        ASSERT_NE (first, nullptr);
        // A second call must return the very same object, not an equal copy.
        EXPECT_EQ (first.get(), font.accessor().get());
    }

    EXPECT_NE (getRegularTypeface().get(), getBoldTypeface().get());
    EXPECT_NE (getBoldTypeface().get(), getIconTypeface().get());
}

TEST (EmbeddedTypefaces, TextFacesAreOneFamilyInRegularAndBold)
{
    const FontFile regular (embeddedFonts[0]), bold (embeddedFonts[1]);
    ASSERT_TRUE (regular.isOpen());
    ASSERT_TRUE (bold.isOpen());

    EXPECT_EQ (regular.family(), bold.family());
    EXPECT_FALSE (regular.isBold());
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (getRegularTypeface()->getName(), regular.family());
    EXPECT_EQ (getBoldTypeface()->getName(), bold.family());

    // Every character the editor writes: captions, values, version, about texts.
    for (const auto* font : { &regular, &bold })
        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            EXPECT_TRUE (font->hasCharacter (c)) << "U+" << juce::String::toHexString ((int) c);
}

TEST (EmbeddedTypefaces, IconFontHasEveryGlyphTheEditorDraws)
{
    const FontFile icons (embeddedFonts[2]);
    ASSERT_TRUE (icons.isOpen());
    const auto typeface = getIconTypeface();

    for (auto c : iconCodePoints)
    {
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int) c).toStdString());
        EXPECT_TRUE (icons.hasCharacter (c));
        // The map entry alone is not enough; the framework must also produce a visible outline.
        EXPECT_FALSE (glyphBounds (typeface, c).isEmpty());
    }

    // Distinct glyphs, not one placeholder drawn for each.
    EXPECT_NE (glyphBounds (typeface, 0xf0d9), glyphBounds (typeface, 0xf0c7));
    // The map must also report a missing character, or the hasCharacter checks above would prove
    // nothing.
    EXPECT_FALSE (icons.hasCharacter (0xf8ff));
}

// Both run in a fresh process (a death test), so the first use really is the first.
int firstUseFromEightThreads()
{
    // Holds every thread at the start line so that the first calls overlap.
    std::atomic<bool> go { false };
    // One list per font, with one slot per thread.
    std::vector<juce::Typeface::Ptr> seen[3];
    std::vector<std::thread> threads;

    for (auto& list : seen)
        list.resize (8);

    for (size_t t = 0; t < 8; ++t)
        threads.emplace_back ([&, t] {
            while (! go.load())
                std::this_thread::yield();

            seen[0][t] = getRegularTypeface();
            seen[1][t] = getBoldTypeface();
            seen[2][t] = getIconTypeface();
        });

    go = true;

    for (auto& thread : threads)
        thread.join();

    bool allSame = true;

    for (auto& list : seen)
        for (auto& typeface : list)
            allSame = allSame && typeface != nullptr && typeface == list.front();

    return allSame ? 0 : 1;
}

// Only the caller's reference may remain once the framework has shut down: a typeface still held
// by a static would be destroyed after the framework, with the font engine already gone.
int referencesLeftAfterShutdown()
{
    // Before shutdown each count must exceed 1, showing that something besides the caller, such as
    // the accessor's own storage, still holds it.
    juce::Typeface::Ptr kept[] = { getRegularTypeface(), getBoldTypeface(), getIconTypeface() };
    bool heldElsewhere = true;

    for (auto& typeface : kept)
        heldElsewhere = heldElsewhere && typeface->getReferenceCount() > 1;

    // After shutdown only the three references in kept may remain.
    juce::shutdownJuce_GUI();

    bool released = heldElsewhere;

    for (auto& typeface : kept)
        released = released && typeface->getReferenceCount() == 1;

    return released ? 0 : 1;
}

[[noreturn]] void exitWith (int code)
{
    // The output is flushed by hand because std::_Exit ends the child without running atexit
    // handlers or static destructors.
    std::fflush (nullptr);
    std::_Exit (code);
}

TEST (EmbeddedTypefaces, ConcurrentFirstUseMakesOneTypefaceEach)
{
    // The threadsafe style re-executes the test binary for just this test, so the child starts
    // with no typeface made yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The empty pattern accepts any error output; only the exit code matters.
    EXPECT_EXIT (exitWith (firstUseFromEightThreads()), ::testing::ExitedWithCode (0), "");
}

TEST (EmbeddedTypefaces, FrameworkShutdownReleasesThem)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitWith (referencesLeftAfterShutdown()), ::testing::ExitedWithCode (0), "");
}
