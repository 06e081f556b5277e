#include <gtest/gtest.h>

#include "services/RegularFile.h"
#include "services/UntrustedXml.h"
#include "support/HostileDocuments.h"
#include "support/NamesForDocuments.h"
#include "support/TestEnvironment.h"

namespace
{
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return UntrustedXml::parse (text.data(), text.size());
}

juce::String attributeOf (const std::string& text, const char* name)
{
    const auto root = parse (text);
    return root != nullptr ? root->getStringAttribute (name) : juce::String ("<refused>");
}
} // namespace

TEST (UntrustedXml, RefusesWhatIsNotOneWellFormedDocumentWithinTheCaps)
{
    const struct
    {
        const char* label;
        std::string text;
    } refused[] = {
        { "empty", "" },
        { "only a byte-order mark", "\xef\xbb\xbf" },
        { "not XML", "this is not XML" },
        { "cut inside a tag", "<Tallowfen_Preset Level=" },
        { "cut inside an element", "<Tallowfen_Preset Level=\"0.1\">" },
        { "unquoted attribute, then deep nesting",
          HostileDocuments::unquotedAttributeThenDeepNesting ("Tallowfen_Preset", "Dist=\"0.9\"") },
        { "17 levels", HostileDocuments::deepNesting ("r", 16) },
        { "100000 levels", HostileDocuments::deepNesting ("r", 100000) },
        { "invalid UTF-8 after the root", std::string ("<Tallowfen_Preset Dist=\"0.9\"/>") + "\xff\x3e" },
        { "invalid UTF-8 in a value", "<r a=\"\xc3\"/>" },
        { "overlong UTF-8", "<r a=\"\xc0\xaf\"/>" },
        { "UTF-16 surrogate in UTF-8", "<r a=\"\xed\xa0\x80\"/>" },
        { "bare ampersand and empty character reference", "<Tallowfen_Preset>&<a>&#x;</Tallowfen_Preset>" },
        { "unknown entity", "<r a=\"&home;\"/>" },
        { "character reference to zero", "<r a=\"&#0;\"/>" },
        { "internal DTD", "<!DOCTYPE r [<!ELEMENT r ANY>]><r/>" },
        { "external DTD", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>" },
        { "entity declaration", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>" },
        { "billion laughs", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>" },
        { "zero byte", std::string ("<r/>\0", 5) },
        { "two roots", "<r/><r/>" },
        { "mismatched close", "<r><a></b></r>" },
        { "duplicate attribute", "<r a=\"1\" a=\"2\"/>" },
        { "too many elements", [] {
              std::string s = "<r>";
              for (int i = 0; i < UntrustedXml::maxElements; ++i)
                  s += "<x/>";
              return s + "</r>";
          }() },
        { "too many attributes", [] {
              std::string s = "<r";
              for (int i = 0; i <= UntrustedXml::maxAttributesPerElement; ++i)
                  s += " a" + std::to_string (i) + "=\"\"";
              return s + "/>";
          }() },
        { "over the size cap", "<r>" + std::string (UntrustedXml::maxBytes, ' ') + "</r>" },
    };

    for (const auto& c : refused)
        EXPECT_EQ (parse (c.text), nullptr) << c.label;
}

TEST (UntrustedXml, ReadsOrdinaryDocumentsAsTheFrameworkWould)
{
    const auto root = parse ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->"
                             "<Tallowfen_Preset presetName=\"Caf\xc3\xa9 &amp; &lt;&#x41;&#66;&gt; &quot;q&quot;\">\r\n"
                             "  <child n=\"1\"/>\n  <?ignored instruction?>text <![CDATA[<raw>]]> more\n"
                             "  <child n=\"2\"><deeper/></child>\n</Tallowfen_Preset>\n<!-- after -->\n");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Tallowfen_Preset");
    EXPECT_EQ (root->getStringAttribute ("presetName"), juce::CharPointer_UTF8 ("Caf\xc3\xa9 & <AB> \"q\""));

    ASSERT_EQ (root->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("n"), "1");
    EXPECT_TRUE (root->getChildElement (1)->isTextElement());
    EXPECT_EQ (root->getChildElement (1)->getText(), "\n  text <raw> more\n  ");
    EXPECT_EQ (root->getChildElement (2)->getStringAttribute ("n"), "2");
    EXPECT_EQ (root->getChildElement (2)->getChildElement (0)->getTagName(), "deeper");

    // A processing instruction followed by text once hung a parser for good.
    EXPECT_EQ (attributeOf ("<Tallowfen_Preset Dist=\"0.9\"><?p?>x</Tallowfen_Preset>", "Dist"), "0.9");

    // Up to the depth cap, and a long list of siblings.
    EXPECT_NE (parse (HostileDocuments::deepNesting ("r", UntrustedXml::maxDepth - 1)), nullptr);
    std::string siblings = "<r>";
    for (int i = 1; i < UntrustedXml::maxElements; ++i)
        siblings += "<x i=\"" + std::to_string (i) + "\"/>";
    const auto many = parse (siblings + "</r>");
    ASSERT_NE (many, nullptr);
    EXPECT_EQ (many->getNumChildElements(), UntrustedXml::maxElements - 1);
    EXPECT_EQ (many->getChildElement (UntrustedXml::maxElements - 2)->getIntAttribute ("i"), UntrustedXml::maxElements - 1);

    // What the framework writes reads back the same.
    juce::XmlElement written ("NEWSFEED");
    for (int i = 0; i < 3; ++i)
        written.createNewChildElement ("NEWS_ITEM")->setAttribute ("newsID", i);
    const auto text = written.toString().toStdString();
    const auto read = parse (text);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&written, false));
}

TEST (UntrustedXml, FilesAreReadOnlyUpToTheCap)
{
    TemporaryFolder folder;
    const auto good = folder.folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<r a=\"1\">" + juce::String::repeatedString (" ", 200000) + "</r>"));
    const auto big = folder.folder.getChildFile ("big.xml");
    ASSERT_TRUE (big.replaceWithText ("<r>" + juce::String::repeatedString (" ", (int) UntrustedXml::maxBytes) + "</r>"));

    ASSERT_NE (UntrustedXml::parseFile (good), nullptr);
    EXPECT_EQ (UntrustedXml::parseFile (good)->getStringAttribute ("a"), "1");
    EXPECT_EQ (UntrustedXml::parseFile (big), nullptr);
    EXPECT_EQ (UntrustedXml::parseFile (folder.folder), nullptr);
    EXPECT_EQ (UntrustedXml::parseFile (folder.folder.getChildFile ("missing.xml")), nullptr);

    // A device without end is refused while reading.
    const juce::File zero ("/dev/zero");
    if (zero.exists())
    {
        EXPECT_EQ (UntrustedXml::parseFile (zero), nullptr);
        juce::MemoryBlock content;
        EXPECT_FALSE (RegularFile::readAll (zero, 4096, content));
        EXPECT_EQ (content.getSize(), 0u);
    }

    juce::MemoryBlock content;
    EXPECT_TRUE (RegularFile::readAll (good, (size_t) good.getSize(), content));
    EXPECT_EQ ((juce::int64) content.getSize(), good.getSize());
    EXPECT_FALSE (RegularFile::readAll (good, (size_t) good.getSize() - 1, content));
}

TEST (UntrustedXml, WritersCarryOnlyWhatThisReaderReadsBack)
{
    for (const auto& c : NamesForDocuments::cases)
    {
        SCOPED_TRACE (c.label);
        const auto name = NamesForDocuments::text (c.name);
        const auto carried = UntrustedXml::carriable (name);
        EXPECT_STREQ (carried.toRawUTF8(), c.carried);
        EXPECT_EQ (UntrustedXml::canCarry (name), std::string (c.name) == c.carried);

        // Through the framework's writer and back.
        juce::XmlElement written ("r");
        written.setAttribute ("a", carried);
        const auto read = parse (written.toString().toStdString());
        ASSERT_NE (read, nullptr);
        EXPECT_STREQ (read->getStringAttribute ("a").toRawUTF8(), c.carried);
    }
}
