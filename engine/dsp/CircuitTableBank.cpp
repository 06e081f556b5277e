/*
 * Builds the clipper tables that the twelve variants need at one rate, building one table for each
 * distinct pair of diode parameter sets. plan records the rate, gives each variant's clipper A and
 * clipper B a table index (or noTable), and sizes the table vector. The constructor then builds
 * each planned table one after the other. buildTogether runs plan for several banks, gathers the
 * distinct diode models of all of them, solves those models across helper threads and the caller,
 * and only after every thread has joined assembles the tables from the solved models.
 */
#include "engine/dsp/CircuitTableBank.h"

#include "engine/dsp/CircuitVariants.h"
#include "engine/dsp/DiodeModel.h"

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
        // Exact comparison: sets that differ in any of the four values, however slightly, get
        // separate tables.
        return a.Is == b.Is && a.n == b.n && a.Vt == b.Vt && a.R == b.R;
    }
} // namespace

CircuitTableBank::CircuitTableBank (double circuitRate)
{
    // plan stores circuitRate in rate, so the loop below builds at that same rate.
    const auto recipes = plan (circuitRate);
    for (size_t i = 0; i < recipes.size(); ++i)
        tables[i] = buildClipperTable (recipes[i].positive, recipes[i].negative, rate);
}

std::vector<CircuitTableBank::Recipe> CircuitTableBank::plan (double circuitRate)
{
    rate = circuitRate;
    std::vector<Recipe> recipes;

    // Linear search over the recipes planned so far, returning the existing index on a match. The
    // pair is ordered, so (X, Y) and (Y, X) are distinct tables. For example, Bronco and Brown
    // both use D2 in both halves and get one shared index.
    const auto tableFor = [&] (const DiodeParams& positive, const DiodeParams& negative)
    {
        for (size_t i = 0; i < recipes.size(); ++i)
            if (sameTable (recipes[i].positive, positive) && sameTable (recipes[i].negative, negative))
                return static_cast<int> (i);

        recipes.push_back ({ positive, negative });
        return static_cast<int> (recipes.size() - 1);
    };

    // Planned first, so the prepare table is always index 0; Default, Stinky and Flat use D4 in
    // both halves and resolve to that same index 0.
    prepareTable = tableFor (diodeSets::D4, diodeSets::D4);

    for (size_t i = 0; i < circuitVariants.size(); ++i)
    {
        const auto& variant = circuitVariants[i];
        const auto& setA = getDiodeParams (variant.clipperASet);
        clipperATables[i] = tableFor (setA, setA);
        // Only variants with clipperSelect 2 get a table here; the rest, such as Default (0) or
        // Quibb OP (-1), get noTable, and getClipperBTable returns nullptr for them. resolve runs
        // the series fit on the calling thread.
        clipperBTables[i] = variant.loadsClipperB()
                                ? tableFor (variant.clipperBPositive.resolve(), variant.clipperBNegative.resolve())
                                : noTable;
    }

    // Empty placeholders, so isEmpty is already false here and buildTogether can assign each
    // tables[t] through its job's bank pointer.
    tables.assign (recipes.size(), ClipperTable {});
    return recipes;
}

std::vector<CircuitTableBank> CircuitTableBank::buildTogether (const std::vector<double>& rates, int maxThreads)
{
    struct ModelJob
    {
        DiodeParams params;
        double rate;
        DiodeModel model;
    };

    struct TableJob
    {
        CircuitTableBank* bank;
        size_t table;
        size_t positiveModel;
        size_t negativeModel;
    };

    // Sized once and never resized, so the &banks[b] pointers stored in tableJobs stay valid.
    std::vector<CircuitTableBank> banks (rates.size());
    std::vector<ModelJob> models;
    std::vector<TableJob> tableJobs;

    // Keyed by rate as well as parameters: a set used at two rates is solved twice, while a
    // symmetric clipper reuses one model for both halves.
    const auto modelFor = [&models] (const DiodeParams& params, double rate)
    {
        for (size_t i = 0; i < models.size(); ++i)
            if (models[i].rate == rate && sameTable (models[i].params, params))
                return i;
        models.push_back ({ params, rate, {} });
        return models.size() - 1;
    };

    for (size_t b = 0; b < rates.size(); ++b)
    {
        const auto recipes = banks[b].plan (rates[b]);
        for (size_t t = 0; t < recipes.size(); ++t)
            tableJobs.push_back ({ &banks[b], t, modelFor (recipes[t].positive, rates[b]), modelFor (recipes[t].negative, rates[b]) });
    }

    // The models are the work; each job solves its own and touches nothing else.
    std::atomic<size_t> nextModel { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto solveModels = [&]
    {
        // The atomic post-increment hands each index to exactly one thread, so each models[m] is
        // written by one thread only, and the vector is not resized during this phase.
        for (size_t m = nextModel++; m < models.size(); m = nextModel++)
        {
            try
            {
                models[m].model.setRate (models[m].rate);
                models[m].model.load (models[m].params);
            }
            catch (...)
            {
                // A failure does not stop the loop. If several models throw, the exception stored
                // last is the one rethrown.
                const std::lock_guard<std::mutex> lock (failureLock);
                failure = std::current_exception();
            }
        }
    };

    std::vector<std::thread> helpers;
    // Example: maxThreads 4 with 20 models gives 3 helpers plus this thread; maxThreads 0 is
    // treated as 1, which gives no helpers.
    const auto numHelpers = std::min (static_cast<size_t> (std::max (1, maxThreads)), models.size()) - 1;
    for (size_t t = 0; t < numHelpers; ++t)
        helpers.emplace_back (solveModels);
    solveModels();
    for (auto& helper : helpers)
        helper.join();

    // Rethrown only after every helper has joined, so no thread still refers to these locals.
    if (failure != nullptr)
        std::rethrow_exception (failure);

    // Done serially after all solving. buildClipperTable only reads the models, so one model can
    // feed several tables.
    for (const auto& job : tableJobs)
        job.bank->tables[job.table] = buildClipperTable (models[job.positiveModel].model, models[job.negativeModel].model);

    return banks;
}

const ClipperTable& CircuitTableBank::getPrepareTable() const noexcept
{
    // The getters only assert; in builds without assertions nothing checks the bank or the index.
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
