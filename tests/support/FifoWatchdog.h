#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

// A FIFO made where the code under test looks for a file; false when it could not be made.
inline bool makeFifo (const juce::File& file)
{
    return file.getParentDirectory().createDirectory().wasOk() && ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

// Opening a FIFO to read waits until something opens it to write, and reading it then waits for
// data. Code that should never do either runs on the test's own thread while this watches: if it
// has not said it is done within the time, the watchdog keeps opening and closing the FIFOs'
// write ends, which lets every such wait end, until it is. A test whose fault returns then fails
// instead of hanging.
class FifoWatchdog
{
public:
    // Far beyond what reading a few small files takes, also under the sanitizers.
    static constexpr int defaultTimeoutMs = 10000;

    explicit FifoWatchdog (std::vector<juce::File> fifosToWatch, int timeoutMs = defaultTimeoutMs)
        : fifos (std::move (fifosToWatch)),
          watcher ([this, timeoutMs] { watch (timeoutMs); })
    {
    }

    ~FifoWatchdog() { finishedInTime(); }

    // Stops the watch; true when nothing had to be let go.
    bool finishedInTime()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        if (watcher.joinable())
            watcher.join();
        return ! hadToRelease.load();
    }

private:
    void watch (int timeoutMs)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (wake.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return done; }))
            return;

        hadToRelease = true;
        while (! done)
        {
            for (const auto& fifo : fifos)
                if (const int writeEnd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    writeEnd >= 0)
                    ::close (writeEnd);

            wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return done; });
        }
    }

    std::vector<juce::File> fifos;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> hadToRelease { false };
    std::thread watcher;
};
