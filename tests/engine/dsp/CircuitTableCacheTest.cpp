/*
 * These tests check the clipper table bank and its cache. A bank built alone must reproduce
 * recorded fingerprints, and banks built together by buildTogether must equal banks built one at a
 * time, table for table. The cache hands out shared banks, one per rate for as long as any holder
 * keeps it, and frees a bank when its last holder lets go. Threads asking for a new rate at the
 * same time must all receive the same bank.
 */
#include "engine/dsp/CircuitTableCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace tallowfen
{

namespace
{
// FNV-1a over the bytes of every table the bank hands out, in the order a prepare and the twelve
// variants ask for them.
std::uint64_t fingerprint (const CircuitTableBank& bank)
{
    // Each float's four bytes are mixed in low byte first. Because tables are visited in a fixed
    // order, reordering the tables or their values changes the hash.
    std::uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash] (const ClipperTable& table)
    {
        for (const float value : table.values)
        {
            std::uint32_t bits;
            // Hashing the bit pattern rather than the value tells 0.0 apart from −0.0 and
            // distinguishes NaN payloads, which == would not.
            std::memcpy (&bits, &value, sizeof (bits));
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    };

    add (bank.getPrepareTable());
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        add (bank.getClipperATable (circuit));
        // Variants without clipper B add nothing to the hash.
        if (const auto* tableB = bank.getClipperBTable (circuit))
            add (*tableB);
    }
    return hash;
}

// Compares the rate, the table count, then every table's values with vector ==. Null B tables must
// match on both sides.
bool sameTables (const CircuitTableBank& a, const CircuitTableBank& b)
{
    if (a.getRate() != b.getRate() || a.getNumTables() != b.getNumTables())
        return false;
    if (a.getPrepareTable().values != b.getPrepareTable().values)
        return false;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        if (a.getClipperATable (circuit).values != b.getClipperATable (circuit).values)
            return false;
        const auto* tableA = a.getClipperBTable (circuit);
        const auto* tableB = b.getClipperBTable (circuit);
        // Either both banks lack clipper B for this variant, or both have it with equal values.
        if ((tableA == nullptr) != (tableB == nullptr) || (tableA != nullptr && tableA->values != tableB->values))
            return false;
    }
    return true;
}
} // namespace

TEST (CircuitTableBank, TablesBuiltTogetherAreTheTablesBuiltOneByOne)
{
    // Fingerprints of the tables as the solver has always built them, one after the other.
    const struct
    {
        double rate;
        std::uint64_t fingerprint;
    } known[] = {
        { 22050.0, 0x66bf338e887db3baull },
        { 44100.0, 0xd795a3b2b66a6c63ull },
        { 48000.0, 0xa1f0d3a52a9b69fbull },
        { 192000.0, 0x0e19135b2a1bde0cull },
    };

    std::vector<double> rates;
    for (const auto& k : known)
        rates.push_back (k.rate);
    // The result is indexed in the same order as rates, as the loop below assumes.
    const auto together = CircuitTableBank::buildTogether (rates, 8);
    ASSERT_EQ (together.size(), rates.size());

    for (size_t i = 0; i < rates.size(); ++i)
    {
        SCOPED_TRACE (known[i].rate);
        const CircuitTableBank oneByOne (known[i].rate);
        EXPECT_EQ (fingerprint (oneByOne), known[i].fingerprint);
        // The fingerprint pins the single build to its recorded output, and sameTables ties the
        // joint build to the single one.
        EXPECT_TRUE (sameTables (together[i], oneByOne));
    }
}

TEST (CircuitTableCache, OneBankPerRateWhileSomeoneHoldsIt)
{
    // Rates no other test uses.
    constexpr double rate = 37000.0;
    constexpr double otherRate = 41000.0;
    // The rate must not already be cached, or the release checks below would prove nothing.
    ASSERT_FALSE (CircuitTableCache::holds (rate));

    // acquire takes a list of rates and returns one bank per rate, in order.
    auto first = CircuitTableCache::acquire ({ rate, 4 * rate });
    auto second = CircuitTableCache::acquire ({ rate });
    const auto other = CircuitTableCache::acquire ({ otherRate });
    ASSERT_EQ (first.size(), 2u);
    // A second request for the same rate returns the same bank pointer.
    EXPECT_EQ (first[0], second[0]);
    EXPECT_NE (first[0], other[0]);
    EXPECT_EQ (first[0]->getRate(), rate);
    EXPECT_EQ (first[1]->getRate(), 4 * rate);
    EXPECT_EQ (other[0]->getRate(), otherRate);
    EXPECT_TRUE (sameTables (*first[0], CircuitTableBank (rate)));

    // Freed with its last holder; the other rate lives on.
    first.clear();
    // second still holds the bank, so the cache keeps reporting the rate.
    EXPECT_TRUE (CircuitTableCache::holds (rate));
    const std::weak_ptr<const CircuitTableBank> watch = second[0];
    second.clear();
    // Dropping the last holder destroys the bank, so the cache itself keeps no owning reference. 4
    // × rate was held only by first and is gone as well.
    EXPECT_TRUE (watch.expired());
    EXPECT_FALSE (CircuitTableCache::holds (rate));
    EXPECT_FALSE (CircuitTableCache::holds (4 * rate));
    EXPECT_TRUE (CircuitTableCache::holds (otherRate));
}

TEST (CircuitTableCache, ThreadsAskingForANewRateAtOnceGetOneBank)
{
    constexpr double rate = 29000.0;
    constexpr int numThreads = 6;
    std::vector<CircuitTableCache::Bank> banks (numThreads);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and all are joined before the slots are read.
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&banks, t] { banks[(size_t) t] = CircuitTableCache::acquire ({ rate }).front(); });
    for (auto& thread : threads)
        thread.join();

    // Every thread received the same pointer, so only one bank was built for the rate.
    for (const auto& bank : banks)
        EXPECT_EQ (bank, banks.front());
}

} // namespace tallowfen
