// Days of link time: the link core against the simulator's instrument model
// through faults in random order, tick by tick. The run's seed is printed;
// VANTIRO_SOAK_SEED repeats a run ("random" draws a fresh one, to explore
// beyond the fixed seed the test command keeps so that it fails only on a
// change), VANTIRO_SOAK_TICKS sets its length in Timer1 ticks (20000000 for
// the figures: about 23 days of link time).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "heap_meter.h"
#include "link_soak.h"

using namespace vantiro::soak;

namespace {

int64_t FromEnvironment(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoll(value, nullptr, 10) : fallback;
}

uint32_t SoakSeed() {
    const char* value = std::getenv("VANTIRO_SOAK_SEED");
    if (value && std::string(value) == "random") return std::random_device{}();
    return static_cast<uint32_t>(FromEnvironment("VANTIRO_SOAK_SEED", 4242));
}

// Heap allowed to come and go after the warm-up: the allocator's own
// rounding and the deques' blocks, nothing that grows with the run.
constexpr std::size_t kHeapSlack = std::size_t{64} * 1024;

TEST(LinkSoak, FindsTheInstrumentAgainAfterEveryFaultAndKeepsItsMemory) {
    const uint32_t seed = SoakSeed();
    const int64_t ticks = FromEnvironment("VANTIRO_SOAK_TICKS", VANTIRO_SOAK_TICKS);
    std::printf("soak: seed %u (VANTIRO_SOAK_SEED=%u repeats this run), %lld Timer1 ticks\n", seed,
                seed, static_cast<long long>(ticks));
    std::fflush(stdout);

    LinkSoak soak(seed);
    const int64_t warmUp = std::min<int64_t>(ticks / 10, 100000);
    std::size_t heapAfterWarmUp = 0, heapMax = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 1; i <= ticks; ++i) {
        const std::string broken = soak.Tick();
        ASSERT_TRUE(broken.empty()) << broken << "\n  " << soak.State() << "\n  seed " << seed;
        if (i == warmUp) heapAfterWarmUp = HeapInUse();
        if (i > warmUp && i % 1000 == 0) heapMax = std::max(heapMax, HeapInUse());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t heapAtEnd = HeapInUse();

    std::printf("soak: %lld ticks (%.1f days of link time) in %.1f s, %.0f ticks/s\n",
                static_cast<long long>(ticks), static_cast<double>(ticks) / 864000.0, seconds,
                static_cast<double>(ticks) / seconds);
    std::printf("soak: faults");
    for (int f = 0; f < kFaultKinds; ++f)
        std::printf("%s %s %lld", f ? "," : "", FaultName(static_cast<Fault>(f)),
                    static_cast<long long>(soak.Begun()[f]));
    std::printf(
        "\nsoak: found again %lld times (longest %lld ticks, longest search %lld ticks); "
        "%lld faults came before the last was over\n",
        static_cast<long long>(soak.Recoveries()), static_cast<long long>(soak.LongestRecovery()),
        static_cast<long long>(soak.LongestSearch()), static_cast<long long>(soak.Overlapped()));
    std::printf("soak: heap in use %zu bytes after warm-up, %zu at most, %zu at the end\n",
                heapAfterWarmUp, heapMax, heapAtEnd);

    EXPECT_GT(soak.Recoveries(), ticks / 10000) << "too few faults to count as a soak";
    EXPECT_LE(heapMax, heapAfterWarmUp + kHeapSlack);
    EXPECT_LE(heapAtEnd, heapAfterWarmUp + kHeapSlack);
}

}  // namespace
