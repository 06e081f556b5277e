#include "AudioPathTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>

// Counts every heap call and every mutex lock made on one thread while it watches, by
// interposing the C allocator (JUCE's buffers call malloc directly), operator new/delete and
// pthread_mutex_lock. Interposing the allocator clashes with the sanitizers' own, so under
// ASan or TSan none of this is built and the test skips.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define TALLOWFEN_SANITIZED 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define TALLOWFEN_SANITIZED 1
    #endif
#endif

#if ! defined(TALLOWFEN_SANITIZED) && defined(__GLIBC__)
    #define TALLOWFEN_COUNTS_HEAP_AND_LOCKS 1
#endif

namespace
{
thread_local bool watching = false;
std::atomic<long> heapCalls { 0 };
std::atomic<long> mutexLocks { 0 };

inline void noteHeapCall() noexcept
{
    if (watching)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if TALLOWFEN_COUNTS_HEAP_AND_LOCKS
    #include <dlfcn.h>
    #include <pthread.h>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        noteHeapCall();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteHeapCall();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteHeapCall();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        noteHeapCall();
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteHeapCall();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        static std::atomic<Lock> next { nullptr }; // constant-initialised: no guard, no lock
        auto lock = next.load (std::memory_order_relaxed);
        if (lock == nullptr)
        {
            lock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            next.store (lock, std::memory_order_relaxed);
        }

        if (watching)
            mutexLocks.fetch_add (1, std::memory_order_relaxed);
        return lock (mutex);
    }
}

void* operator new (std::size_t size)
{
    noteHeapCall();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return ::operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteHeapCall();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new (size, tag);
}

void operator delete (void* p) noexcept
{
    noteHeapCall();
    __libc_free (p);
}

void operator delete[] (void* p) noexcept
{
    ::operator delete (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    ::operator delete (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    ::operator delete (p);
}
#endif

namespace
{
struct Watch
{
    Watch() { watching = true; }
    ~Watch() { watching = false; }
};
} // namespace

TEST (AudioThread, NoHeapCallAndNoLockInsideProcessBlock)
{
#if ! TALLOWFEN_COUNTS_HEAP_AND_LOCKS
    GTEST_SKIP() << "the allocator is not interposed in this build";
#else
    // The counters see a probe, or the rest would prove nothing.
    {
        const Watch watch;
        void* volatile block = std::malloc (16);
        std::free (block);
        int* volatile number = new int (1);
        delete number;
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
    }
    ASSERT_EQ (heapCalls.exchange (0), 4);
    ASSERT_EQ (mutexLocks.exchange (0), 1);

    const int blockSize = 256;
    AudioRig rig (48000.0, blockSize);
    rig.set (gateIndex, 0.5f);
    const auto phrase = rig.phrase();
    juce::AudioBuffer<float> buffer (2, 4 * blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    const auto process = [&] (int numSamples, bool bypassed)
    {
        buffer.setSize (2, numSamples, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, phrase[(size_t) ch].data() + position, numSamples);
        position = (position + numSamples) % (int) (phrase[0].size() / 2);

        const Watch watch;
        if (bypassed)
            rig.p->processBlockBypassed (buffer, midi);
        else
            rig.p->processBlock (buffer, midi);
    };

    const struct
    {
        const char* what;
        int parameter; // -1: none
        float value;
        int numSamples;
        bool bypassed;
    } steps[] = {
        { "ordinary blocks", -1, 0.0f, blockSize, false },
        { "circuit switch", circuitIndex, 4.0f / 11.0f, blockSize, false },
        { "knobs and gains", distIndex, 0.9f, blockSize, false },
        { "HQ on", hqIndex, 1.0f, blockSize, false },
        { "circuit switch in HQ", circuitIndex, 7.0f / 11.0f, blockSize, false },
        { "block larger than prepared", -1, 0.0f, 4 * blockSize, false },
        { "bypassed with HQ", -1, 0.0f, blockSize, true },
        { "gate off", gateIndex, 0.0f, blockSize, false },
        { "HQ off", hqIndex, 0.0f, blockSize, false },
        { "power off", powerIndex, 0.0f, blockSize, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        for (int block = 0; block < 3; ++block)
        {
            if (step.parameter >= 0 && block == 0)
                rig.set (step.parameter, step.value);
            heapCalls = 0;
            mutexLocks = 0;
            process (step.numSamples, step.bypassed);
            EXPECT_EQ (heapCalls.load(), 0);
            EXPECT_EQ (mutexLocks.load(), 0);
        }
    }
#endif
}
