/*
 * Keeps a process-wide registry of weak entries keyed by rate, guarded by one mutex. Under the
 * lock, acquire prunes dead entries and takes any live bank. For a missing bank it either waits on
 * the pending shared_future or claims the build with a new promise. It builds its claimed rates
 * outside the lock, then publishes them under the lock and fulfils the promises. Finally it waits
 * for the rates that other callers are building.
 */
#include "engine/dsp/CircuitTableCache.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace tallowfen
{

namespace
{
struct Entry
{
    std::weak_ptr<const CircuitTableBank> bank;
    // Valid only between the moment a caller claims the build and the moment it publishes the bank
    // or its failure.
    std::shared_future<CircuitTableCache::Bank> building; // valid while a thread builds the bank
};

struct Registry
{
    std::mutex lock;
    // Keyed by the exact double, so two rates that differ in the last bit are separate banks.
    std::map<double, Entry> entries;
};

Registry& registry()
{
    // A function-local static is constructed once, thread-safely, on first use.
    static Registry instance;
    return instance;
}

// Two banks hold about twenty models: beyond four threads the gain is small, and the host may
// be loading other instances or plug-ins at the same time.
int buildThreads()
{
    // hardware_concurrency may report 0, which the clamp raises to 1; a 16-core machine gets 4.
    return static_cast<int> (std::clamp (std::thread::hardware_concurrency(), 1u, 4u));
}
} // namespace

std::vector<CircuitTableCache::Bank> CircuitTableCache::acquire (const std::vector<double>& rates)
{
    auto& shared = registry();
    std::vector<Bank> result (rates.size());
    std::vector<std::shared_future<Bank>> awaited (rates.size());
    std::vector<double> toBuild;
    std::vector<std::promise<Bank>> promises;
    promises.reserve (rates.size());

    {
        const std::lock_guard<std::mutex> lock (shared.lock);

        // Drops entries whose bank has expired and that no one is building, so the map does not
        // keep rates no one uses.
        for (auto it = shared.entries.begin(); it != shared.entries.end();)
        {
            if (it->second.bank.expired() && ! it->second.building.valid())
                it = shared.entries.erase (it);
            else
                ++it;
        }

        for (size_t i = 0; i < rates.size(); ++i)
        {
            // For a new rate, operator[] inserts an empty entry; its weak_ptr fails to lock, so
            // this call claims the build.
            auto& entry = shared.entries[rates[i]];
            if (auto bank = entry.bank.lock())
            {
                result[i] = std::move (bank);
            }
            else
            {
                if (! entry.building.valid())
                {
                    // promises[k] pairs with toBuild[k] by position. A rate repeated in `rates` is
                    // claimed once; its later positions wait on the future that this same call
                    // fulfils before it waits.
                    promises.emplace_back();
                    entry.building = promises.back().get_future().share();
                    toBuild.push_back (rates[i]);
                }
                awaited[i] = entry.building;
            }
        }
    }

    // Built without the lock, so callers asking for other rates are not held up.
    if (! toBuild.empty())
    {
        std::vector<CircuitTableBank> built;
        try
        {
            built = CircuitTableBank::buildTogether (toBuild, buildThreads());
        }
        catch (...)
        {
            // Clears every claim so that a later acquire can retry, passes the exception to every
            // waiter, and rethrows it to this caller.
            const std::lock_guard<std::mutex> lock (shared.lock);
            for (size_t k = 0; k < toBuild.size(); ++k)
            {
                shared.entries[toBuild[k]].building = {};
                promises[k].set_exception (std::current_exception());
            }
            throw;
        }

        const std::lock_guard<std::mutex> lock (shared.lock);
        for (size_t k = 0; k < toBuild.size(); ++k)
        {
            // The registry keeps only a weak_ptr; the promise's shared state and the callers'
            // copies keep the bank alive.
            auto bank = std::make_shared<const CircuitTableBank> (std::move (built[k]));
            auto& entry = shared.entries[toBuild[k]];
            entry.bank = bank;
            entry.building = {};
            promises[k].set_value (std::move (bank));
        }
    }

    // Blocks on other callers' builds and rethrows their failure.
    for (size_t i = 0; i < rates.size(); ++i)
        if (result[i] == nullptr)
            result[i] = awaited[i].get();

    return result;
}

bool CircuitTableCache::holds (double rate)
{
    auto& shared = registry();
    const std::lock_guard<std::mutex> lock (shared.lock);
    const auto it = shared.entries.find (rate);
    // False while a rate is still being built, since its weak_ptr is still empty.
    return it != shared.entries.end() && ! it->second.bank.expired();
}

} // namespace tallowfen
