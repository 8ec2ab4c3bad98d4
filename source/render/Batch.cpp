#include "Batch.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

int defaultJobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? (int) cores : 1;
}

int renderBatch (const std::vector<juce::File>& inputs, int jobs, const BatchRun& run, const std::atomic<bool>& interrupted)
{
    const size_t count = inputs.size();
    if (count == 0)
        return 0;
    const size_t workers = (size_t) juce::jlimit (1, (int) count, jobs);

    // A file's share of the bar is its size: about its length, for files of one format.
    std::vector<double> weight (count);
    double totalWeight = 0.0;
    for (size_t i = 0; i < count; ++i)
        totalWeight += weight[i] = (double) juce::jmax ((juce::int64) 1, inputs[i].getSize());
    std::vector<std::atomic<double>> done (count);
    for (auto& d : done)
        d = 0.0;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::optional<BatchResult>> results (count);
    size_t workersLeft = workers;
    std::atomic<size_t> next { 0 };

    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w)
        threads.emplace_back (
            [&]
            {
                for (size_t i = next++; i < count && ! interrupted; i = next++)
                {
                    auto result = run.render (i, [&done, i] (double f) { done[i] = f; });
                    done[i] = 1.0;
                    const std::lock_guard<std::mutex> hold (lock);
                    results[i] = std::move (result);
                    changed.notify_all();
                }
                const std::lock_guard<std::mutex> hold (lock);
                --workersLeft;
                changed.notify_all();
            });

    // Results go out in input order; after an interruption, files never
    // started leave gaps that are skipped.
    int failed = 0;
    size_t shown = 0;
    for (bool last = false; ! last;)
    {
        std::vector<std::pair<size_t, BatchResult>> ready;
        {
            std::unique_lock<std::mutex> hold (lock);
            changed.wait_for (hold, std::chrono::milliseconds (100),
                              [&] { return workersLeft == 0 || (shown < count && results[shown]); });
            last = workersLeft == 0;
            for (; shown < count && (results[shown] || last); ++shown)
                if (results[shown])
                    ready.emplace_back (shown, *results[shown]);
        }
        for (const auto& [index, result] : ready)
        {
            failed += result.ok ? 0 : 1;
            if (run.finished)
                run.finished (index, result);
        }
        if (run.progress && ! last)
        {
            double sum = 0.0;
            for (size_t i = 0; i < count; ++i)
                sum += weight[i] * done[i].load();
            run.progress (sum / totalWeight);
        }
    }

    for (auto& t : threads)
        t.join();
    return failed;
}
