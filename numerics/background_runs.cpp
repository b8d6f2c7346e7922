#include "numerics/background_runs.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace kalix {

namespace {

struct BackgroundRuns {
    std::mutex lock;                  // guards `running` and the runs' `done`
    std::condition_variable changed;  // signalled when a run ends
    int running = 0;                  // runs not yet ended (any thread, under `lock`)
};

// Never destroyed: runs may end while the program's statics are destroyed.
BackgroundRuns& backgroundRuns() {
    static BackgroundRuns* runs = new BackgroundRuns;
    return *runs;
}

struct Run {
    std::function<void()> work;  // called on the run's thread only
    bool done = false;           // under the lock of backgroundRuns()
};

bool startRunThread(const std::shared_ptr<Run>& run) {
    BackgroundRuns& runs = backgroundRuns();
    {
        std::lock_guard<std::mutex> hold(runs.lock);
        runs.running++;
    }
    try {
        std::thread([run, &runs] {
            run->work();
            std::lock_guard<std::mutex> hold(runs.lock);
            run->done = true;
            runs.running--;
            runs.changed.notify_all();
        }).detach();
        return true;
    } catch (const std::exception&) {  // std::system_error, or std::bad_alloc
        std::lock_guard<std::mutex> hold(runs.lock);
        runs.running--;
        return false;
    }
}

}  // namespace

bool runInBackground(std::function<void()> work, Interrupted interrupted) {
    auto run = std::make_shared<Run>();
    run->work = std::move(work);
    if (!startRunThread(run)) {
        run->work();  // no thread to be had: here
        return true;
    }
    BackgroundRuns& runs = backgroundRuns();
    std::unique_lock<std::mutex> hold(runs.lock);
    for (;;) {
        hold.unlock();
        const bool stop = interrupted && interrupted();
        hold.lock();
        if (run->done) return true;
        if (stop) return false;
        runs.changed.wait_for(hold, std::chrono::milliseconds(50));
    }
}

int backgroundRunsGoing() {
    BackgroundRuns& runs = backgroundRuns();
    std::lock_guard<std::mutex> hold(runs.lock);
    return runs.running;
}

void waitForBackgroundRuns() {
    BackgroundRuns& runs = backgroundRuns();
    std::unique_lock<std::mutex> hold(runs.lock);
    runs.changed.wait(hold, [&] { return runs.running == 0; });
}

}  // namespace kalix
