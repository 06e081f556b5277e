#include "platform/PlatformServices.h"
#include "support/FakePlatformServices.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
// Real services whose programs are only recorded, never started.
struct RecordingServices
{
    std::vector<juce::StringArray> started;
    bool startSucceeds = true;
    corvane::JucePlatformServices services { [this] (const juce::StringArray& arguments)
                                             {
                                                 started.push_back (arguments);
                                                 return startSucceeds;
                                             } };
};
juce::StringArray xdgOpen (const juce::String& argument)
{
    juce::StringArray arguments;
    arguments.add ("xdg-open");
    arguments.add (argument);
    return arguments;
}
} // namespace

TEST (JucePlatformServices, OpensOnlySafeLinksWithAnArgumentList)
{
    struct Case
    {
        juce::String address;
        bool opens;
    };

    const juce::String longPath = "https://corvane.audio/" + juce::String::repeatedString ("a", 2048 - 22);
    ASSERT_EQ (longPath.length(), 2048);

    const Case cases[] = {
        { "https://corvane.audio/plugins/tallowfen", true },
        { "http://corvane.audio/news?id=12&lang=en#top", true },
        { "HTTPS://Corvane.Audio/%20x", true },
        { longPath, true },
        { longPath + "a", false },
        { "", false },
        { "corvane.audio", false },
        { "https://", false },
        { "https:///path", false },
        { "ftp://corvane.audio/file", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://corvane.audio/ x", false },
        { "https://corvane.audio/\tx", false },
        { "https://corvane.audio/x\ny", false },
        { juce::String ("https://corvane.audio/") + juce::String::charToString (1), false },
        { "https://corvane.audio/\"x", false },
        { "https://corvane.audio/'x", false },
        { "https://corvane.audio/`id`", false },
        { "https://corvane.audio/$(id)", false },
        { "https://corvane.audio/x;id", false },
        { "https://corvane.audio/x|id", false },
        { "https://corvane.audio/x\\y", false },
        { "https://corvane.audio/<x>", false },
        { juce::String::fromUTF8 ("https://corvane.audio/\xc3\xbc"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address.substring (0, 60).toStdString());
        RecordingServices r;
        EXPECT_EQ (r.services.openWebPage (c.address), c.opens);
        EXPECT_EQ (corvane::JucePlatformServices::isOpenableLink (c.address), c.opens);

        if (c.opens)
        {
            ASSERT_EQ (r.started.size(), 1u);
            EXPECT_EQ (r.started[0], xdgOpen (c.address));
        }
        else
        {
            EXPECT_TRUE (r.started.empty());
        }
    }
}

// A page from the network must not reach services on this machine or its local link, nor hide
// its real host behind user info or a colon; look-alikes of those hosts still open.
TEST (JucePlatformServices, RefusesLinksToThisMachineAndUserInfo)
{
    struct Case
    {
        const char* address;
        bool opens;
    };

    const Case cases[] = {
        // Loopback and this host, by name and in every IPv4 spelling a browser accepts.
        { "http://127.0.0.1:631/admin/", false },
        { "http://127.8.9.10/", false },
        { "http://127.1/", false },
        { "http://2130706433/", false },
        { "http://0x7f000001/", false },
        { "http://0x7F.0.0.1/", false },
        { "http://0177.0.0.1/", false },
        { "http://127.0.0.1./", false },
        { "http://0.0.0.0:8080/", false },
        { "http://0/", false },
        { "http://localhost/", false },
        { "http://LocalHost:3000/x", false },
        { "http://localhost./", false },
        { "http://app.localhost/", false },
        // Link-local, cloud metadata among it.
        { "http://169.254.169.254/latest/meta-data/", false },
        { "http://0xa9fea9fe/", false },
        { "http://169.254.1/", false },
        // IPv6 literals: loopback, link-local with a zone, IPv4-mapped loopback.
        { "http://[::1]/", false },
        { "http://[0:0:0:0:0:0:0:1]:8080/", false },
        { "http://[fe80::1%25eth0]/", false },
        { "http://[::ffff:127.0.0.1]/", false },
        { "http://[::ffff:7f00:1]/", false },
        // Hosts that end in a number but are no address, or carry an encoded character.
        { "http://127.0.0.1.1/", false },
        { "http://256.0.0.1/", false },
        { "http://127..1/", false },
        { "http://%31%32%37.0.0.1/", false },
        // No host, or a host with a colon in it: the authority holds a port only after the host.
        { "http://:a:b", false },
        { "http://:80:127.0.0.1/", false },
        { "http://:8080/", false },
        { "http://corvane.audio:80:127.0.0.1/", false },
        { "http://:a:80/", false },
        { "http://127.0.0.1:80:80/", false },
        // A written port is 1 to 5 digits up to 65535.
        { "https://corvane.audio:/", false },
        { "https://corvane.audio:123456/", false },
        { "https://corvane.audio:65536/", false },
        { "https://corvane.audio:8a/", false },
        { "https://corvane.audio:-1/", false },
        // User info before the host.
        { "https://example.org@evil.example/", false },
        { "https://user:secret@corvane.audio/", false },
        { "https://@corvane.audio/", false },
        // Look-alikes that are ordinary hosts, and "@" after the host.
        { "https://127.0.0.1.example.org/", true },
        { "https://localhost.example.org/", true },
        { "https://my-localhost/", true },
        { "https://169.254.example/", true },
        { "https://1.2.3.4/", true },
        { "https://128.0.0.1/", true },
        { "https://169.255.0.1/", true },
        { "https://corvane.audio:8443/news", true },
        { "http://corvane.audio:65535?x=1", true },
        { "https://corvane.audio/@tallowfen", true },
        { "https://corvane.audio/?mail=a@b.example", true },
        { "https://corvane.audio/#@evil.example", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        RecordingServices r;
        EXPECT_EQ (r.services.openWebPage (c.address), c.opens);
        EXPECT_EQ (r.started.size(), c.opens ? 1u : 0u);
    }
}

TEST (JucePlatformServices, RevealsOnlyExistingFolders)
{
    TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("preset.cvp");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto spaced = temporary.folder.getChildFile ("My Presets; $(id)");
    ASSERT_TRUE (spaced.createDirectory());

    RecordingServices r;
    EXPECT_TRUE (r.services.revealFolder (temporary.folder));
    EXPECT_TRUE (r.services.revealFolder (spaced)); // one argument, no shell: any name is safe
    EXPECT_FALSE (r.services.revealFolder (temporary.folder.getChildFile ("missing")));
    EXPECT_FALSE (r.services.revealFolder (file));
    EXPECT_FALSE (r.services.revealFolder (juce::File()));

    ASSERT_EQ (r.started.size(), 2u);
    EXPECT_EQ (r.started[0], xdgOpen (temporary.folder.getFullPathName()));
    EXPECT_EQ (r.started[1], xdgOpen (spaced.getFullPathName()));
}

TEST (JucePlatformServices, ReportsAProgramThatDidNotStart)
{
    RecordingServices r;
    r.startSucceeds = false;
    EXPECT_FALSE (r.services.openWebPage ("https://corvane.audio"));
    EXPECT_EQ (r.started.size(), 1u);
}

TEST (JucePlatformServices, AnswersReachOnlyAnOwnerThatStillExists)
{
    for (bool ownerDeleted : { false, true })
    {
        SCOPED_TRACE (ownerDeleted ? "owner deleted" : "owner alive");
        auto owner = std::make_unique<juce::Component>();

        std::optional<juce::File> chosen;
        auto onChooser = corvane::JucePlatformServices::guardedFileCallback (*owner, [&] (const juce::File& f) { chosen = f; });

        std::optional<bool> confirmed;
        std::unique_ptr<juce::ModalComponentManager::Callback> onConfirm (
            corvane::JucePlatformServices::guardedConfirmCallback (*owner, [&] (bool ok) { confirmed = ok; }));

        if (ownerDeleted)
            owner.reset();

        onChooser (juce::File ("/tmp/chosen.cvp"));
        onConfirm->modalStateFinished (1);

        EXPECT_EQ (chosen.has_value(), ! ownerDeleted);
        EXPECT_EQ (confirmed.has_value(), ! ownerDeleted);
        if (! ownerDeleted)
        {
            EXPECT_EQ (*chosen, juce::File ("/tmp/chosen.cvp"));
            EXPECT_TRUE (*confirmed);
        }
    }

    juce::Component owner;
    std::optional<bool> confirmed;
    std::unique_ptr<juce::ModalComponentManager::Callback> onConfirm (
        corvane::JucePlatformServices::guardedConfirmCallback (owner, [&] (bool ok) { confirmed = ok; }));
    onConfirm->modalStateFinished (0);
    EXPECT_EQ (confirmed, std::optional<bool> (false));
}

TEST (FakePlatformServices, RecordsRequestsAndAnswersTheirOwners)
{
    using Kind = FakePlatformServices::Kind;
    FakePlatformServices fake;
    auto owner = std::make_unique<juce::Component>();
    const juce::File start ("/tmp/presets");

    std::vector<juce::File> chosen;
    std::vector<bool> answers;
    fake.chooseFileToSave (*owner, "Save Preset", start, "*.cvp", [&] (const juce::File& f) { chosen.push_back (f); });
    fake.confirm (*owner, "Delete preset", "Do you want to permanently delete x?", [&] (bool ok) { answers.push_back (ok); });
    fake.chooseFolder (*owner, "Select new path...", start, [&] (const juce::File& f) { chosen.push_back (f); });
    fake.notify (*owner, "Tallowfen", "Please, restart your DAW to apply the new saved settings.");
    fake.opens = false;
    EXPECT_FALSE (fake.openWebPage ("https://corvane.audio"));
    EXPECT_FALSE (fake.revealFolder (start));

    ASSERT_EQ (fake.requests.size(), 6u);
    EXPECT_EQ (fake.requests[0].kind, Kind::saveFile);
    EXPECT_EQ (fake.requests[0].title, "Save Preset");
    EXPECT_EQ (fake.requests[0].file, start);
    EXPECT_EQ (fake.requests[0].pattern, "*.cvp");
    EXPECT_EQ (fake.requests[1].message, "Do you want to permanently delete x?");
    EXPECT_EQ (fake.count (Kind::folder), 1);
    EXPECT_EQ (fake.requests[3].title, "Tallowfen");
    EXPECT_EQ (fake.requests[4].address, "https://corvane.audio");
    EXPECT_EQ (fake.requests[5].file, start);

    // Oldest open chooser first.
    EXPECT_TRUE (fake.answerChooser (start.getChildFile ("mine.cvp")));
    EXPECT_TRUE (fake.answerConfirm (false));
    EXPECT_FALSE (fake.answerConfirm (true)) << "no confirmation left open";
    EXPECT_EQ (chosen, std::vector<juce::File> { start.getChildFile ("mine.cvp") });
    EXPECT_EQ (answers, std::vector<bool> { false });

    owner.reset();
    EXPECT_TRUE (fake.answerChooser (start));
    EXPECT_EQ (chosen.size(), 1u) << "the folder chooser's owner is gone";
    EXPECT_FALSE (fake.answerChooser (start));
}
