#include "engine/dsp/CircuitTableBank.h"

#include "engine/dsp/CircuitVariants.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <mutex>
#include <thread>

namespace tallowfen
{

namespace
{
    // A table depends on the sets' four values and the rate only, not on extendedSolve.
    bool sameTable (const DiodeParams& a, const DiodeParams& b) noexcept
    {
        return a.Is == b.Is && a.n == b.n && a.Vt == b.Vt && a.R == b.R;
    }
} // namespace

CircuitTableBank::CircuitTableBank (double circuitRate)
{
    const auto recipes = plan (circuitRate);
    for (size_t i = 0; i < recipes.size(); ++i)
        tables[i] = buildClipperTable (recipes[i].positive, recipes[i].negative, rate);
}

std::vector<CircuitTableBank::Recipe> CircuitTableBank::plan (double circuitRate)
{
    rate = circuitRate;
    std::vector<Recipe> recipes;

    const auto tableFor = [&] (const DiodeParams& positive, const DiodeParams& negative)
    {
        for (size_t i = 0; i < recipes.size(); ++i)
            if (sameTable (recipes[i].positive, positive) && sameTable (recipes[i].negative, negative))
                return static_cast<int> (i);

        recipes.push_back ({ positive, negative });
        return static_cast<int> (recipes.size() - 1);
    };

    prepareTable = tableFor (diodeSets::D4, diodeSets::D4);

    for (size_t i = 0; i < circuitVariants.size(); ++i)
    {
        const auto& variant = circuitVariants[i];
        const auto& setA = getDiodeParams (variant.clipperASet);
        clipperATables[i] = tableFor (setA, setA);
        clipperBTables[i] = variant.loadsClipperB()
                                ? tableFor (variant.clipperBPositive.resolve(), variant.clipperBNegative.resolve())
                                : noTable;
    }

    tables.assign (recipes.size(), ClipperTable {});
    return recipes;
}

std::vector<CircuitTableBank> CircuitTableBank::buildTogether (const std::vector<double>& rates, int maxThreads)
{
    struct Job
    {
        CircuitTableBank* bank;
        size_t table;
        Recipe recipe;
    };

    std::vector<CircuitTableBank> banks (rates.size());
    std::vector<Job> jobs;
    for (size_t b = 0; b < rates.size(); ++b)
    {
        const auto recipes = banks[b].plan (rates[b]);
        for (size_t t = 0; t < recipes.size(); ++t)
            jobs.push_back ({ &banks[b], t, recipes[t] });
    }

    // Each job writes its own table and nothing else.
    std::atomic<size_t> nextJob { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&]
    {
        for (size_t j = nextJob++; j < jobs.size(); j = nextJob++)
        {
            auto& job = jobs[j];
            try
            {
                job.bank->tables[job.table] = buildClipperTable (job.recipe.positive, job.recipe.negative, job.bank->rate);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> lock (failureLock);
                failure = std::current_exception();
            }
        }
    };

    std::vector<std::thread> helpers;
    const auto numHelpers = std::min (static_cast<size_t> (std::max (1, maxThreads)), jobs.size()) - 1;
    for (size_t t = 0; t < numHelpers; ++t)
        helpers.emplace_back (work);
    work();
    for (auto& helper : helpers)
        helper.join();

    if (failure != nullptr)
        std::rethrow_exception (failure);
    return banks;
}

const ClipperTable& CircuitTableBank::getPrepareTable() const noexcept
{
    assert (! isEmpty());
    return tables[static_cast<size_t> (prepareTable)];
}

const ClipperTable& CircuitTableBank::getClipperATable (int circuit) const noexcept
{
    assert (! isEmpty() && circuit >= 0 && circuit < numCircuits);
    return tables[static_cast<size_t> (clipperATables[static_cast<size_t> (circuit)])];
}

const ClipperTable* CircuitTableBank::getClipperBTable (int circuit) const noexcept
{
    assert (! isEmpty() && circuit >= 0 && circuit < numCircuits);
    const int index = clipperBTables[static_cast<size_t> (circuit)];
    return index == noTable ? nullptr : &tables[static_cast<size_t> (index)];
}

} // namespace tallowfen
