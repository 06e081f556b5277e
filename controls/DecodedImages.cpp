#include "controls/DecodedImages.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace corvane::DecodedImages
{
namespace
{
// With the message thread, which decodes too while it waits, four pictures at a time: the largest
// one then takes about as long as all the others together.
constexpr int maxWorkers = 3;

juce::int64 cacheKey (const void* data)
{
    return (juce::int64) (juce::pointer_sized_int) data;
}

// A decoder of its own for each call: the framework's search through its formats shares statics.
juce::Image decode (const void* data, int size)
{
    juce::PNGImageFormat png;
    juce::MemoryInputStream stream (data, (size_t) juce::jmax (0, size), false);
    if (! png.canUnderstand (stream))
        return {};
    stream.setPosition (0);
    return png.decodeImage (stream);
}

struct Job
{
    enum class State
    {
        queued,
        running,
        done
    };

    explicit Job (Embedded picture)
        : source (picture)
    {
    }

    const Embedded source;
    State state = State::queued;
    juce::Image image;
};

class Decoder
{
public:
    Decoder()
    {
        // The framework counts its images in statics of its own, which must outlive the pictures
        // this object may still hold when the process ends: made now, they are destroyed after it.
        juce::Image counted (juce::Image::ARGB, 1, 1, false);
    }

    ~Decoder()
    {
        std::vector<std::thread> running;
        {
            const std::lock_guard<std::mutex> hold (lock);
            jobs.erase (
                std::remove_if (jobs.begin(), jobs.end(), [] (const auto& job) { return job->state == Job::State::queued; }),
                jobs.end());
            running.swap (workers);
        }
        for (auto& worker : running)
            worker.join();
    }

    void decodeAhead (std::initializer_list<Embedded> pictures)
    {
        std::unique_lock<std::mutex> hold (lock);
        for (const auto& picture : pictures)
            if (findJob (picture.data) == jobs.end()
                && ! juce::ImageCache::getFromHashCode (cacheKey (picture.data)).isValid())
                jobs.push_back (std::make_shared<Job> (picture));

        const auto queued = (int) std::count_if (jobs.begin(), jobs.end(),
                                                 [] (const auto& job) { return job->state == Job::State::queued; });
        if (queued == 0)
            return; // the usual case of every editor after the first

        const auto wanted = std::min ({ queued, maxWorkers, std::max (1, (int) std::thread::hardware_concurrency() - 1) });
        while (activeWorkers < wanted)
        {
            try
            {
                workers.emplace_back ([this] { work(); });
                ++activeWorkers;
            }
            catch (const std::system_error&)
            {
                break; // the message thread decodes what is left when it asks for it
            }
        }
    }

    juce::Image get (const void* data, int size)
    {
        if (auto cached = juce::ImageCache::getFromHashCode (cacheKey (data)); cached.isValid())
            return cached;

        auto image = take (data, size);
        juce::ImageCache::addImageToCache (image, cacheKey (data));
        joinFinishedWorkers();
        return image;
    }

    void releaseUnused()
    {
        {
            std::unique_lock<std::mutex> hold (lock);
            finished.wait (hold, [this] { return activeWorkers == 0; });
            // Queued only when no worker could be started, and nobody asked for them since.
            jobs.clear();
        }
        joinFinishedWorkers();
        juce::ImageCache::releaseUnusedImages();
    }

    int numPending()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return (int) jobs.size();
    }

    int numWorkers()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return (int) workers.size();
    }

private:
    using Jobs = std::vector<std::shared_ptr<Job>>;

    Jobs::iterator findJob (const void* data)
    {
        return std::find_if (jobs.begin(), jobs.end(), [data] (const auto& job) { return job->source.data == data; });
    }

    // Largest first: the longest decoding starts at once, the small ones fill in around it.
    Jobs::iterator firstQueued()
    {
        auto first = jobs.end();
        for (auto it = jobs.begin(); it != jobs.end(); ++it)
            if ((*it)->state == Job::State::queued && (first == jobs.end() || (*it)->source.size > (*first)->source.size))
                first = it;
        return first;
    }

    // Decodes a queued job with the lock released; returns with the lock held again.
    void run (std::unique_lock<std::mutex>& hold, Job& job)
    {
        job.state = Job::State::running;
        hold.unlock();
        auto image = decode (job.source.data, job.source.size);
        hold.lock();
        job.image = std::move (image);
        job.state = Job::State::done;
        finished.notify_all();
    }

    void work()
    {
        std::unique_lock<std::mutex> hold (lock);
        for (auto next = firstQueued(); next != jobs.end(); next = firstQueued())
        {
            const auto job = *next; // kept alive while it runs, whatever happens to the list
            run (hold, *job);
        }
        --activeWorkers;
        finished.notify_all();
    }

    juce::Image take (const void* data, int size)
    {
        std::unique_lock<std::mutex> hold (lock);
        for (;;)
        {
            const auto found = findJob (data);
            if (found == jobs.end())
            {
                hold.unlock();
                return decode (data, size);
            }

            const auto job = *found;
            if (job->state == Job::State::queued)
                run (hold, *job);

            if (job->state == Job::State::done)
            {
                jobs.erase (findJob (data));
                return std::move (job->image);
            }

            // A worker has it: rather than wait idle, decode what no worker has taken yet.
            if (const auto other = firstQueued(); other != jobs.end())
            {
                const auto otherJob = *other;
                run (hold, *otherJob);
            }
            else
            {
                finished.wait (hold);
            }
        }
    }

    // Workers end once nothing is queued; their threads are joined here, off the lock that they
    // take on their way out.
    void joinFinishedWorkers()
    {
        std::vector<std::thread> ended;
        {
            const std::lock_guard<std::mutex> hold (lock);
            if (activeWorkers > 0)
                return;
            ended.swap (workers);
        }
        for (auto& worker : ended)
            worker.join();
    }

    std::mutex lock;
    std::condition_variable finished;
    Jobs jobs;
    std::vector<std::thread> workers;
    int activeWorkers = 0;
};

Decoder& decoder()
{
    static Decoder instance;
    return instance;
}
} // namespace

void decodeAhead (std::initializer_list<Embedded> pictures)
{
    JUCE_ASSERT_MESSAGE_THREAD
    decoder().decodeAhead (pictures);
}

juce::Image get (const void* data, int size)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return decoder().get (data, size);
}

void releaseUnused()
{
    JUCE_ASSERT_MESSAGE_THREAD
    decoder().releaseUnused();
}

int numPending()
{
    return decoder().numPending();
}

int numWorkers()
{
    return decoder().numWorkers();
}
} // namespace corvane::DecodedImages
