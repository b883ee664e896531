// Work spread over the machine's cores: this thread and up to three helpers each take the next
// item not yet taken. Without a helper thread (none can be started) this thread does it all.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Runs job(i) for every i below count; returns when all are done. The jobs must not touch the
// same data unguarded.
template <typename Job>
void OnCores(size_t count, const Job& job)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            job(i);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>({cores - 1, 3, count > 0 ? count - 1 : 0});
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : threads)
        t.join();
}
