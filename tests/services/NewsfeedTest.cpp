/*
 * Tests the newsfeed. QV_NewsfeedThread::itemsFromReply filters a parsed JSON reply to this
 * product's entries and shared ones, bounds ids, texts and counts, and adds campaign parameters to
 * links. QV_NewsfeedProcessor::start launches a thread that fetches once from a loopback HTTP
 * server and a timer whose tick, called here by hand, takes the result and reconciles it with the
 * XML news file. runUntilReady waits on the thread's fetchDone flag before calling timerCallback,
 * the order the processor needs. Further tests cover refused replies and files, start conditions,
 * the fetch deadline and how quickly destruction returns during a slow request.
 */
#include <gtest/gtest.h>

#include "services/JsonReader.h"
#include "services/QV_NewsfeedProcessor.h"
#include "support/FifoWatchdog.h"
#include "support/HostileDocuments.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

namespace
{
using corvane::QV_NewsfeedProcessor;
using corvane::QV_NewsfeedThread;
using Reply = LoopbackHttpServer::Reply;

// Tags must match this exactly; the reply test drops an entry whose tag differs only in
// capitalisation.
constexpr const char* productTag = "tallowfen";
constexpr const char* campaign = "utm_source=tallowfen&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";
const juce::String suffix = juce::String ("?") + campaign;       // after an address without a query
const juce::String joinedSuffix = juce::String ("&") + campaign; // after an address with one
// Bounds each wait on the thread or server, so a hang fails after 10 s instead of blocking the
// run.
constexpr int fetchWaitLimitMs = 10000;

// The credential is in user:password form; the first Newsfeed test expects it sent Base64-encoded
// in a Basic Authorization header. An empty base URL makes start refuse.
NewsServiceConfig serviceAt (const juce::String& baseUrl)
{
    NewsServiceConfig service;
    service.baseUrl = baseUrl;
    service.endpoint = "v1/news";
    service.productTag = productTag;
    service.credential = "reader:secret";
    service.userAgent = "Tallowfen/1.2.1";
    return service;
}

// Texts are pasted in without escaping, so callers pass only what is already valid inside JSON
// quotes.
std::string entry (int id, const char* tags, const char* url = "https://corvane.audio/n")
{
    return "{\"id\": " + std::to_string (id) + ", \"title\": \"Entry " + std::to_string (id) + "\", \"url\": \""
         + url + "\", \"tags\": \"" + tags + "\"}";
}

std::string listOf (std::initializer_list<int> ids)
{
    // A comma goes before every entry but the first, since after the first the text holds more
    // than the opening bracket.
    std::string text = "[";
    for (auto id : ids)
        text += (text.size() > 1 ? "," : "") + entry (id, productTag);
    return text + "]";
}

juce::var parse (const std::string& json)
{
    // Parses with juce::JSON; IdsMustBeIntegersThatIntHolds parses through JsonReader with
    // RestClient::maxJsonDepth instead.
    return juce::JSON::parse (juce::String (json));
}

// Writes the layout the processor reads: a NEWSFEED root with one NEWS_ITEM per entry carrying
// newsID, newsRead as 0 or 1 and isForThisPlugin set to 1 on each.
juce::String newsDocument (std::initializer_list<std::pair<int, bool>> entries)
{
    juce::XmlElement root ("NEWSFEED");
    for (const auto& [id, read] : entries)
    {
        auto* child = root.createNewChildElement ("NEWS_ITEM");
        child->setAttribute ("newsID", id);
        child->setAttribute ("newsRead", read ? 1 : 0);
        child->setAttribute ("isForThisPlugin", 1);
    }
    return root.toString();
}

// Waits for the thread's one attempt, then runs the news timer's tick as the message loop would.
void runUntilReady (QV_NewsfeedProcessor& news)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) fetchWaitLimitMs;
    while (! news.thread.fetchDone && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    // ASSERT in a helper returns only from the helper, so the calling test carries on after a
    // failure here.
    ASSERT_TRUE (news.thread.fetchDone.load());
    // One tick takes the finished fetch; afterwards the news must be ready and the timer stopped.
    news.timerCallback();
    ASSERT_TRUE (news.newsReady);
    EXPECT_FALSE (news.isTimerRunning());
}

void waitForRequest (const LoopbackHttpServer& server)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) fetchWaitLimitMs;
    while (server.getRequestCount() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    // Requiring exactly 1 also fails if a second request has arrived.
    ASSERT_EQ (server.getRequestCount(), 1);
}
} // namespace

TEST (NewsReply, KeepsThisProductsAndSharedEntriesWithTheCampaignSuffix)
{
    // Of the eight elements, those tagged with the product tag or news are kept in reply order (1,
    // 2, 6 and the id-less object); the other tags, the capitalised tag and the bare number 7 are
    // dropped. Only the product tag sets isForThisPlugin.
    const auto items = QV_NewsfeedThread::itemsFromReply (
        parse ("[" + entry (1, "tallowfen") + "," + entry (2, "news") + "," + entry (3, "brasswick") + ","
               + entry (4, "featured") + "," + entry (5, "Tallowfen") + ","
               + entry (6, "news", "https://corvane.audio/n?ref=bell") + ", 7, {\"tags\": \"news\"}]"),
        productTag);

    ASSERT_EQ (items.size(), 4);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_TRUE (items[0].isForThisPlugin);
    EXPECT_EQ (items[0].title, "Entry 1");
    EXPECT_EQ (items[0].tags, "tallowfen");
    EXPECT_EQ (items[0].url, juce::String ("https://corvane.audio/n") + suffix);
    EXPECT_FALSE (items[0].newsRead);

    EXPECT_EQ (items[1].id, 2);
    EXPECT_FALSE (items[1].isForThisPlugin);

    EXPECT_EQ (items[2].id, 6);
    EXPECT_EQ (items[2].url, juce::String ("https://corvane.audio/n?ref=bell") + joinedSuffix);

    // An element without properties reads as id 0 with empty texts.
    EXPECT_EQ (items[3].id, 0);
    EXPECT_TRUE (items[3].title.isEmpty());
    EXPECT_TRUE (items[3].url.isEmpty());
}

TEST (NewsReply, UnsafeOrOverlongLinksAreEmptiedButTheEntryKeepsItsPlace)
{
    // Appended to the address, this gives the one overlong link, which is emptied like the refused
    // ones.
    const auto longPath = std::string (2048, 'a');
    const char* unsafe[] = { "javascript:alert(1)",
                             "file:///etc/passwd",
                             "https://",
                             "https:///path",
                             "https://corvane.audio/a b",
                             "https://corvane.audio/$(reboot)",
                             "https://corvane.audio/a;rm",
                             "https://corvane.audio/\\\"q",
                             "https://corvane.audio/a'b",
                             "https://corvane.audio/a`b`",
                             "https://corvane.audio/a|b",
                             "https://corvane.audio/\\u00e9",
                             "https://corvane.audio/a\\tb",
                             "http://127.0.0.1:631/admin/",
                             "http://169.254.169.254/",
                             "https://example.org@evil.example/",
                             "http://:a:b",
                             "http://:80:127.0.0.1/",
                             "http://127.0.0.1:80:80/" };

    std::string json = "[";
    for (auto* link : unsafe)
        json += entry (10, "news", link) + ",";
    json += entry (11, "news", ("https://corvane.audio/" + longPath).c_str()) + ",";
    json += entry (12, "news", "http://corvane.audio/a-b_c~d/e.f?g=h&i=j#k%20") + "]";

    const auto items = QV_NewsfeedThread::itemsFromReply (parse (json), productTag);

    // Every entry stays; all but the last lose their link.
    ASSERT_EQ (items.size(), (int) std::size (unsafe) + 2);
    for (int i = 0; i < (int) std::size (unsafe) + 1; ++i)
        EXPECT_TRUE (items[i].url.isEmpty()) << i << ": " << items[i].url;

    // The suffix goes before the fragment.
    EXPECT_EQ (items.getLast().url, juce::String ("http://corvane.audio/a-b_c~d/e.f?g=h&i=j") + joinedSuffix + "#k%20");
}

TEST (NewsReply, CapsEntriesTitlesAndRefusesIdsOutsideInt)
{
    // Ids 1e12 and -3000000000 lie outside int and drop their entries, the string "42" is read as
    // a number and int's maximum is kept. Three survivors plus 250 more exceed maxEntries, so the
    // list is cut there and its last id is 1000 + maxEntries - 4.
    std::string json = "[{\"id\": 1e12, \"tags\": \"news\"}, {\"id\": -3000000000, \"tags\": \"news\"},"
                       " {\"id\": \"42\", \"tags\": \"news\"}, {\"id\": 2147483647, \"tags\": \"news\"},"
                       " {\"id\": 7, \"tags\": \"news\", \"title\": \"" + std::string (3000, 't') + "\"}";
    for (int i = 0; i < 250; ++i)
        json += "," + entry (1000 + i, "news");
    json += "]";

    const auto items = QV_NewsfeedThread::itemsFromReply (parse (json), productTag);

    ASSERT_EQ (items.size(), QV_NewsfeedThread::maxEntries);
    EXPECT_EQ (items[0].id, 42);
    EXPECT_EQ (items[1].id, 2147483647);
    EXPECT_EQ (items[2].id, 7);
    EXPECT_EQ (items[2].title.length(), QV_NewsfeedThread::maxTextLength);
    EXPECT_EQ (items[3].id, 1000);
    EXPECT_EQ (items.getLast().id, 1000 + QV_NewsfeedThread::maxEntries - 4);
}

TEST (Newsfeed, OneRequestWithTheServiceHeadersAndAFirstStartFileOfUnreadEntries)
{
    // Entries 3 and 0 carry the product tag, 2 is shared news and 1 is dropped, leaving three
    // items in reply order.
    LoopbackHttpServer server ([] (const auto&) {
        return Reply::json ("[" + entry (3, "tallowfen") + "," + entry (2, "news") + "," + entry (1, "other") + ","
                            + entry (0, "tallowfen") + "]");
    });
    TemporaryFolder folder;
    const auto newsFile = folder.folder.getChildFile ("newsfeed.xml");

    QV_NewsfeedProcessor news;
    // The base URL's /api path is kept and the endpoint appended, giving the target /api/v1/news.
    ASSERT_TRUE (news.start (newsFile, serviceAt (server.getBaseUrl() + "/api")));
    EXPECT_EQ (news.newsfeedFile, newsFile.getFullPathName());
    EXPECT_TRUE (news.isTimerRunning());
    runUntilReady (news);

    ASSERT_EQ (server.getRequestCount(), 1);
    const auto request = server.getRequests().front();
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.target, "/api/v1/news");
    EXPECT_EQ (request.headers["Content-Type"], "application/json");
    EXPECT_EQ (request.headers["User-Agent"], "Tallowfen/1.2.1");
    EXPECT_EQ (request.headers["Authorization"], "Basic " + juce::Base64::toBase64 ("reader:secret"));

    // With no news file before, all three kept entries are unread, and the written file lists them
    // in reply order with newsRead 0 and newsID as the first attribute.
    ASSERT_EQ (news.newsItems.size(), 3);
    EXPECT_EQ (news.unreadCount, 3);
    EXPECT_TRUE (news.hasUnread);

    const auto written = juce::parseXML (newsFile);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "NEWSFEED");
    ASSERT_EQ (written->getNumChildElements(), 3);
    const int expectedIds[] = { 3, 2, 0 };
    const bool expectedOwn[] = { true, false, true };
    for (int i = 0; i < 3; ++i)
    {
        const auto* child = written->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "NEWS_ITEM");
        EXPECT_EQ (child->getIntAttribute ("newsID", -1), expectedIds[i]);
        EXPECT_EQ (child->getStringAttribute ("newsRead"), "0");
        EXPECT_EQ (child->getBoolAttribute ("isForThisPlugin"), expectedOwn[i]);
        EXPECT_EQ (child->getAttributeName (0), "newsID");
    }

    // The bell's mark-all-read rewrites the file with every entry read.
    news.markAllRead();
    EXPECT_EQ (news.unreadCount, 0);
    EXPECT_FALSE (news.hasUnread);
    // Read states keep each entry's own flag: 3 is this product's, 2 is shared.
    ASSERT_EQ (news.readStates.size(), 3);
    for (const auto& state : news.readStates)
        EXPECT_TRUE (state.newsRead);
    EXPECT_TRUE (news.readStates[0].isForThisPlugin);
    EXPECT_FALSE (news.readStates[1].isForThisPlugin);

    // Nothing unread: nothing written.
    ASSERT_TRUE (newsFile.deleteFile());
    news.markAllRead();
    EXPECT_FALSE (newsFile.exists());
}

TEST (Newsfeed, ReconcilesTheFetchedListWithAnExistingNewsFile)
{
    struct Case
    {
        const char* label;
        juce::String fileBefore; // empty: no file
        std::string reply;       // empty: no network
        int expectedUnread;
        int expectedReadStates;
    };

    // Read states come from the file before: a NEWSFEED file with three items gives 3, another
    // root or a file that fails to parse gives 0, and lower-case tag names still give the one
    // item, the note element being skipped. Without a reply nothing is unread, whatever the file
    // holds.
    const Case cases[] = {
        { "no network at first start", {}, {}, 0, 0 },
        { "same entries, all read", newsDocument ({ { 3, true }, { 2, true }, { 1, true } }), listOf ({ 3, 2, 1 }), 0, 3 },
        { "new entry first", newsDocument ({ { 3, true }, { 2, false }, { 1, false } }), listOf ({ 4, 3, 2, 1 }), 1, 3 },
        { "same size and first id", newsDocument ({ { 3, true }, { 2, false }, { 1, true } }), listOf ({ 3, 5, 6 }), 1, 3 },
        { "no network, file holds entries", newsDocument ({ { 3, false }, { 2, false } }), {}, 0, 2 },
        { "file with another root", "<OTHER><NEWS_ITEM newsID=\"3\"/></OTHER>", listOf ({ 3 }), 1, 0 },
        { "lower-case tags", "<newsfeed><news_item newsID=\"3\" newsRead=\"0\"/><note/></newsfeed>", listOf ({ 3 }), 1, 1 },
        { "unparsable file", "<NEWSFEED><NEWS_ITEM", listOf ({ 3 }), 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ClosedLoopbackPort closed;
        LoopbackHttpServer server ([&c] (const auto&) { return Reply::json (c.reply); });
        TemporaryFolder folder;
        const auto newsFile = folder.folder.getChildFile ("newsfeed.xml");

        if (c.fileBefore.isNotEmpty())
        {
            ASSERT_TRUE (newsFile.replaceWithText (c.fileBefore));
        }

        QV_NewsfeedProcessor news;
        // An empty reply points the processor at the closed port instead of the server, so its
        // fetch fails.
        ASSERT_TRUE (news.start (newsFile, serviceAt (c.reply.empty() ? closed.getBaseUrl() : server.getBaseUrl())));
        runUntilReady (news);

        EXPECT_EQ (news.unreadCount, c.expectedUnread);
        EXPECT_EQ (news.hasUnread, c.expectedUnread > 0);
        EXPECT_EQ (news.readStates.size(), c.expectedReadStates);

        if (c.fileBefore.isNotEmpty())
        {
            EXPECT_EQ (newsFile.loadFileAsString(), c.fileBefore); // the timer never rewrites a file
        }
        else
        {
            // With no file before and no reply, an empty NEWSFEED document is left behind.
            const auto written = juce::parseXML (newsFile);
            ASSERT_NE (written, nullptr);
            EXPECT_EQ (written->getTagName(), "NEWSFEED");
            EXPECT_EQ (written->getNumChildElements(), 0);
        }
    }
}

TEST (Newsfeed, NoAddressMeansNoThreadNoTimerAndNoFile)
{
    TemporaryFolder folder;
    const auto newsFile = folder.folder.getChildFile ("newsfeed.xml");

    QV_NewsfeedProcessor news;
    // An empty base URL makes start return false before any thread, timer or file exists.
    EXPECT_FALSE (news.start (newsFile, serviceAt ({})));
    EXPECT_FALSE (news.thread.isThreadRunning());
    EXPECT_FALSE (news.isTimerRunning());
    EXPECT_FALSE (newsFile.exists());
}

TEST (Newsfeed, HostileRepliesLeaveTheListEmpty)
{
    // In each body a valid entry comes first, and it must not survive: the whole reply is refused
    // rather than read up to the bad part. The third body is one object, not an array.
    const std::string oversized = "[" + entry (1, "news") + ",\"" + std::string (RestClient::maxReplyBytes, 'x') + "\"]";
    const std::string nested = "[" + entry (1, "news") + "," + std::string (5000, '[') + std::string (5000, ']') + "]";
    const std::string notAnArray = "{\"id\": 1, \"tags\": \"news\"}";

    for (const auto& body : { oversized, nested, notAnArray })
    {
        LoopbackHttpServer server ([&body] (const auto&) { return Reply::json (body); });
        TemporaryFolder folder;

        QV_NewsfeedProcessor news;
        ASSERT_TRUE (news.start (folder.folder.getChildFile ("newsfeed.xml"), serviceAt (server.getBaseUrl())));
        runUntilReady (news);

        EXPECT_TRUE (news.newsItems.isEmpty());
        EXPECT_EQ (news.unreadCount, 0);
        // One request per processor, whatever the body.
        EXPECT_EQ (server.getRequestCount(), 1);
    }
}

TEST (Newsfeed, DestroyingDuringAStalledOrTricklingRequestReturnsWithinOneSecond)
{
    auto trickle = Reply::of (Reply::Kind::trickle);
    trickle.body = "[\"" + std::string (100000, 'x') + "\"]";

    for (const auto& reply : { Reply::of (Reply::Kind::stall), Reply::of (Reply::Kind::stallAfterHeaders), trickle })
    {
        LoopbackHttpServer server ([&reply] (const auto&) { return reply; });
        TemporaryFolder folder;

        auto news = std::make_unique<QV_NewsfeedProcessor>();
        ASSERT_TRUE (news->start (folder.folder.getChildFile ("newsfeed.xml"), serviceAt (server.getBaseUrl())));
        // Waiting for the request and then 200 ms more puts the destruction mid-request, which
        // fetchDone still being false confirms.
        waitForRequest (server);
        juce::Thread::sleep (200);
        EXPECT_FALSE (news->thread.fetchDone.load());

        const auto before = juce::Time::getMillisecondCounterHiRes();
        // Resetting the pointer runs the destructor, which must stop the thread within a second.
        news.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
    }
}

TEST (Newsfeed, DisableNewsfeedInTheSettingsFileMeansNoRequest)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::json (listOf ({ 1 })); });

    for (const auto disabled : { true, false })
    {
        SCOPED_TRACE (disabled ? "disabled" : "enabled");
        TemporaryFolder base;
        const auto settingsFolder = base.folder.getChildFile ("Corvane/Settings");
        ASSERT_TRUE (settingsFolder.createDirectory());
        // environment.newsEnabled stays true in both passes, so only newsfeedDisabled in this file
        // decides.
        ASSERT_TRUE (settingsFolder.getChildFile ("Tallowfen.cvs")
                         .replaceWithText ("<CRVPLG_1649693497_Plugin_Settings pluginName=\"Tallowfen\" settingsVersion=\"3\""
                                           " newsfeedDisabled=\"" + juce::String (disabled ? 1 : 0) + "\"/>"));

        PluginSettings settings;
        settings.baseFolder = base.folder.getFullPathName();
        readSettingsFile (settings);

        auto environment = isolatedEnvironment (base.folder);
        environment.news = serviceAt (server.getBaseUrl());
        environment.newsEnabled = true;

        // The server lives across both passes, so requests are counted as a difference.
        const auto requestsBefore = server.getRequestCount();
        QV_NewsfeedProcessor news;
        const auto enabled = news.startUnlessDisabled (settings, environment.news, environment.newsEnabled);

        EXPECT_EQ (enabled, ! disabled);
        // A quick fetch may already have finished, so a running thread or a done fetch both count
        // as started.
        EXPECT_EQ (news.thread.isThreadRunning() || news.thread.fetchDone, ! disabled);
        EXPECT_EQ (news.isTimerRunning(), ! disabled);

        if (enabled)
        {
            runUntilReady (news);
            // The news file goes into the settings folder beneath the base folder.
            EXPECT_EQ (news.newsfeedFile, settingsFolder.getChildFile ("newsfeed.xml").getFullPathName());
            EXPECT_TRUE (settingsFolder.getChildFile ("newsfeed.xml").existsAsFile());
        }
        else
        {
            // The pause gives a fetch started against expectation time to reach the server before
            // the count is compared.
            juce::Thread::sleep (300);
        }

        EXPECT_EQ (server.getRequestCount() - requestsBefore, enabled ? 1 : 0);
    }
}

TEST (NewsReply, IdsMustBeIntegersThatIntHolds)
{
    juce::var body;
    const std::string json = "[{\"id\": null, \"tags\": \"news\"}, {\"id\": true, \"tags\": \"news\"},"
                             " {\"id\": 1.9, \"tags\": \"news\"}, {\"id\": 18446744073709551621, \"tags\": \"news\"},"
                             " {\"id\": \"1.9\", \"tags\": \"news\"}, {\"id\": [5], \"tags\": \"news\"},"
                             " {\"id\": -2147483648, \"tags\": \"news\"}, {\"id\": 8.0, \"tags\": \"news\"},"
                             " {\"id\": \"--9223372036854775808\", \"tags\": \"news\"}, {\"id\": \"+-5\", \"tags\": \"news\"},"
                             " {\"tags\": \"news\"}]";
    // The document must parse as a whole before itemsFromReply sees it.
    ASSERT_EQ (JsonReader::parse (json.data(), json.size(), RestClient::maxJsonDepth, body).status, JsonReader::Status::ok);

    const auto items = QV_NewsfeedThread::itemsFromReply (body, productTag);

    // Of eleven entries only -2147483648, 8.0 and the one without an id survive; null, true, 1.9,
    // the id past 64 bits, the string "1.9", the array and the two-sign strings are refused.
    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (items[0].id, -2147483647 - 1);
    EXPECT_EQ (items[1].id, 8);
    EXPECT_EQ (items[2].id, 0); // no id at all reads as 0
}

TEST (NewsReply, TheSuffixStartsOrJoinsTheQueryBeforeAFragment)
{
    struct Case
    {
        const char* link;
        juce::String url;
    };
    // A query is started with ? or joined with & just before the fragment; a ? inside the fragment
    // stays part of the fragment.
    const Case cases[] = {
        { "https://corvane.audio/n", juce::String ("https://corvane.audio/n") + suffix },
        { "https://corvane.audio/n#top", juce::String ("https://corvane.audio/n") + suffix + "#top" },
        { "https://corvane.audio/n?a=b#", juce::String ("https://corvane.audio/n?a=b") + joinedSuffix + "#" },
        { "https://corvane.audio/n?now=1", juce::String ("https://corvane.audio/n?now=1") + joinedSuffix },
        { "https://corvane.audio/n?a=1&b=2#c?d", juce::String ("https://corvane.audio/n?a=1&b=2") + joinedSuffix + "#c?d" },
        { "https://corvane.audio/n#x?y", juce::String ("https://corvane.audio/n") + suffix + "#x?y" },
        // An empty query or a trailing "&" takes the parameters as they are.
        { "https://corvane.audio/n?", juce::String ("https://corvane.audio/n?") + campaign },
        { "https://corvane.audio/n?a=b&", juce::String ("https://corvane.audio/n?a=b&") + campaign },
    };

    std::string json = "[";
    for (const auto& c : cases)
        json += (json.size() > 1 ? "," : "") + entry (1, "news", c.link);
    const auto items = QV_NewsfeedThread::itemsFromReply (parse (json + "]"), productTag);

    ASSERT_EQ (items.size(), (int) std::size (cases));
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ (items[i].url, cases[i].url) << cases[i].link;
}

TEST (Newsfeed, HostileRepliesAndNewsFilesLeaveTheListsEmpty)
{
    LoopbackHttpServer server ([] (const auto&) { return Reply::json (HostileDocuments::jsonMinusQuoteThenDeepNesting()); });

    // Each news file is malformed in its own way; none may yield read states, and the file must
    // keep its size, showing it was not rewritten.
    const std::string newsFiles[] = {
        HostileDocuments::unquotedAttributeThenDeepNesting ("NEWSFEED", "a=\"1\""),
        HostileDocuments::deepNesting ("NEWSFEED", 5000),
        "<NEWSFEED><NEWS_ITEM newsID=\"1\" newsRead=\"0\"/>&<a>&#x;</NEWSFEED>",
        "<NEWSFEED><NEWS_ITEM newsID=\"1\" newsRead=\"0\"/></NEWSFEED>\xff\x3e",
        "\xef\xbb\xbf",
    };

    for (const auto& text : newsFiles)
    {
        TemporaryFolder folder;
        const auto newsFile = folder.folder.getChildFile ("newsfeed.xml");
        ASSERT_TRUE (newsFile.replaceWithData (text.data(), text.size()));

        QV_NewsfeedProcessor news;
        ASSERT_TRUE (news.start (newsFile, serviceAt (server.getBaseUrl())));
        runUntilReady (news);

        EXPECT_TRUE (news.newsItems.isEmpty());
        EXPECT_TRUE (news.readStates.isEmpty());
        EXPECT_EQ (news.unreadCount, 0);
        EXPECT_EQ (newsFile.getSize(), (juce::int64) text.size()) << "left alone";
    }

    // Ids beyond int in the file name no entry; two signs are no number, which reads as 0.
    TemporaryFolder folder;
    const auto newsFile = folder.folder.getChildFile ("newsfeed.xml");
    ASSERT_TRUE (newsFile.replaceWithText ("<NEWSFEED><NEWS_ITEM newsID=\"99999999999\" newsRead=\"0\"/>"
                                           "<NEWS_ITEM newsID=\"4\" newsRead=\"1\"/>"
                                           "<NEWS_ITEM newsID=\"--9223372036854775808\" newsRead=\"1\"/></NEWSFEED>"));
    QV_NewsfeedProcessor news;
    // Setting newsfeedFile is all loadNewsReadStates needs, so no start or fetch is involved.
    news.newsfeedFile = newsFile.getFullPathName();
    news.loadNewsReadStates();
    ASSERT_EQ (news.readStates.size(), 2);
    EXPECT_EQ (news.readStates[0].newsID, 4);
    EXPECT_EQ (news.readStates[1].newsID, 0);

    // A FIFO in the news file's place is no news file, and is not waited on.
    const auto fifo = folder.folder.getChildFile ("fifo.xml");
    ASSERT_TRUE (makeFifo (fifo));
    QV_NewsfeedProcessor fromFifo;
    fromFifo.newsfeedFile = fifo.getFullPathName();
    FifoWatchdog watchdog ({ fifo });
    fromFifo.loadNewsReadStates();
    // The watchdog reports whether loading returned without blocking on the FIFO.
    EXPECT_TRUE (watchdog.finishedInTime()) << "a read waited on the FIFO";
    EXPECT_TRUE (fromFifo.readStates.isEmpty());
}

TEST (Newsfeed, ATricklingReplyEndsAtTheFetchDeadline)
{
    auto trickle = Reply::of (Reply::Kind::trickle);
    trickle.body = "[\"" + std::string (100000, 'x') + "\"]";
    trickle.trickleIntervalMs = 6; // about 150 bytes a second: above any stall detection
    LoopbackHttpServer server ([&trickle] (const auto&) { return trickle; });
    TemporaryFolder folder;

    auto service = serviceAt (server.getBaseUrl());
    // A 1 s cap on the whole fetch; 100000 bytes at about 150 a second would take over ten
    // minutes, so only the deadline can end it.
    service.fetchTimeoutMs = 1000;

    QV_NewsfeedProcessor news;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (news.start (folder.folder.getChildFile ("newsfeed.xml"), service));
    runUntilReady (news);

    // Three seconds leaves room over the 1 s deadline for the thread to start and the tick to run.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
    EXPECT_TRUE (news.newsItems.isEmpty());
}
