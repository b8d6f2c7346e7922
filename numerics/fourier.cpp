// FFTW plans, cached by shape and layout for the lengths used last; long
// transforms in blocks or apart. FFTW is opened at the first transform.
#include "numerics/fourier.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "numerics/background_runs.h"
#include "numerics/shared_library.h"

namespace kalix {

namespace {

struct FftwLibrary {
    decltype(&fftw_plan_dft_1d) plan_dft_1d;
    decltype(&fftw_plan_dft_r2c_1d) plan_dft_r2c_1d;
    decltype(&fftw_plan_dft_2d) plan_dft_2d;
    decltype(&fftw_plan_many_dft) plan_many_dft;
    decltype(&fftw_plan_r2r_1d) plan_r2r_1d;
    decltype(&fftw_execute_dft) execute_dft;
    decltype(&fftw_execute_dft_r2c) execute_dft_r2c;
    decltype(&fftw_execute_r2r) execute_r2r;
    decltype(&fftw_destroy_plan) destroy_plan;
    decltype(&fftw_cleanup) cleanup;
    decltype(&fftw_alignment_of) alignment_of;
};

FftwLibrary fftw;  // written once, under `fftwOpened`
bool fftwLoaded = false;
std::once_flag fftwOpened;

bool openFftw() {
    std::call_once(fftwOpened, [] {
        std::string error;
        fftwLoaded = openSharedLibrary({"libfftw3.so.3"},
                                       {librarySymbol("fftw_plan_dft_1d", fftw.plan_dft_1d),
                                        librarySymbol("fftw_plan_dft_r2c_1d", fftw.plan_dft_r2c_1d),
                                        librarySymbol("fftw_plan_dft_2d", fftw.plan_dft_2d),
                                        librarySymbol("fftw_plan_many_dft", fftw.plan_many_dft),
                                        librarySymbol("fftw_plan_r2r_1d", fftw.plan_r2r_1d),
                                        librarySymbol("fftw_execute_dft", fftw.execute_dft),
                                        librarySymbol("fftw_execute_dft_r2c", fftw.execute_dft_r2c),
                                        librarySymbol("fftw_execute_r2r", fftw.execute_r2r),
                                        librarySymbol("fftw_destroy_plan", fftw.destroy_plan),
                                        librarySymbol("fftw_cleanup", fftw.cleanup),
                                        librarySymbol("fftw_alignment_of", fftw.alignment_of)},
                                       error);
    });
    return fftwLoaded;
}

// rowBlock: `rows` transforms of length `columns` on consecutive rows;
// columnBlock: `columns` transforms of length `rows` down consecutive
// columns `stride` elements apart.
enum class PlanKind { complex1d, real1d, complex2d, hartley, rowBlock, columnBlock };

struct PlanKey {
    PlanKind kind;
    int rows, columns, stride, sign;
    bool inPlace;
    int inAlignment, outAlignment;
    bool operator<(const PlanKey& o) const {
        return std::tie(kind, rows, columns, stride, sign, inPlace, inAlignment, outAlignment) <
               std::tie(o.kind, o.rows, o.columns, o.stride, o.sign, o.inPlace, o.inAlignment,
                        o.outAlignment);
    }
};

// A plan executes on other arrays only when they have the alignment and the
// in-place form of the arrays it was made for; those are part of the key.
PlanKey keyOf(PlanKind kind, int rows, int columns, int stride, int sign, const double* in,
              double* out) {
    auto* input = const_cast<double*>(in);
    return {kind,
            rows,
            columns,
            stride,
            kind == PlanKind::real1d || kind == PlanKind::hartley ? 0 : sign,
            input == out,
            fftw.alignment_of(input),
            fftw.alignment_of(out)};
}

// A cached plan. `users` counts the transforms running it: a plan dropped
// from the cache is destroyed only once none does.
struct Plan {
    fftw_plan plan;
    int64_t elements;           // what it transforms: its tables grow with it
    std::atomic<int> users{0};  // raised under plannerLock, lowered by any thread
};

// A transform's hold on its plan.
class PlanUse {
  public:
    PlanUse() = default;
    PlanUse(const PlanUse&) = delete;
    PlanUse& operator=(const PlanUse&) = delete;
    ~PlanUse() { release(); }
    void hold(Plan* plan) {
        release();
        held = plan;
    }
    fftw_plan get() const { return held->plan; }

  private:
    void release() {
        if (held) held->users.fetch_sub(1, std::memory_order_release);
        held = nullptr;
    }
    Plan* held = nullptr;
};

// FFTW's planner (making and destroying plans) serves one thread at a
// time; executing a plan is safe beside it. The cache and every planner
// call are under this lock. A transform left running apart may hold it for
// seconds while it plans, so the computation thread waits asking Escape.
std::timed_mutex plannerLock;

// Plans are made with FFTW_ESTIMATE, which leaves the arrays untouched, so
// the caller's own arrays serve for planning. The most recently used plans
// are kept, within a count and a total size; the one just made always.
class PlanCache {
  public:
    ~PlanCache() {
        for (auto& entry : recent) fftw.destroy_plan(entry.second->plan);
        for (auto& plan : retired) fftw.destroy_plan(plan->plan);
        fftw.cleanup();
    }

    // Under plannerLock: the plan for `key`, held by `use`; false when FFTW
    // makes none.
    bool take(const PlanKey& key, double* in, double* out, PlanUse& use) {
        sweep();
        auto found = index.find(key);
        if (found != index.end()) {
            recent.splice(recent.begin(), recent, found->second);
        } else {
            // Every allocation before the plan is made: an allocation that
            // fails leaves the cache as it was and no plan behind.
            auto plan = std::make_unique<Plan>();
            recent.emplace_front(key, nullptr);
            try {
                index[key] = recent.begin();
            } catch (...) {
                recent.pop_front();
                throw;
            }
            plan->plan = make(key, in, out);
            if (!plan->plan) {
                index.erase(key);
                recent.pop_front();
                return false;
            }
            plan->elements = int64_t(key.rows) * key.columns;
            cachedElements += plan->elements;
            recent.front().second = std::move(plan);
            bound();
        }
        Plan* plan = recent.front().second.get();
        plan->users.fetch_add(1, std::memory_order_relaxed);
        use.hold(plan);
        return true;
    }

  private:
    static constexpr size_t keptPlans = 32;
    static constexpr int64_t keptElements = int64_t(1) << 24;

    void bound() {
        while (recent.size() > 1 && (recent.size() > keptPlans || cachedElements > keptElements)) {
            auto& last = recent.back();
            retired.push_back(std::move(last.second));
            cachedElements -= retired.back()->elements;
            index.erase(last.first);
            recent.pop_back();
        }
        sweep();
    }

    void sweep() {
        std::erase_if(retired, [](const std::unique_ptr<Plan>& plan) {
            if (plan->users.load(std::memory_order_acquire) != 0) return false;
            fftw.destroy_plan(plan->plan);
            return true;
        });
    }

    static fftw_plan make(const PlanKey& k, double* in, double* out) {
        auto* cin = reinterpret_cast<fftw_complex*>(in);
        auto* cout = reinterpret_cast<fftw_complex*>(out);
        const int direction = k.sign > 0 ? FFTW_BACKWARD : FFTW_FORWARD;
        switch (k.kind) {
            case PlanKind::complex1d:
                return fftw.plan_dft_1d(k.columns, cin, cout, direction, FFTW_ESTIMATE);
            case PlanKind::real1d:
                return fftw.plan_dft_r2c_1d(k.columns, in, cout, FFTW_ESTIMATE);
            case PlanKind::complex2d:
                return fftw.plan_dft_2d(k.rows, k.columns, cin, cout, direction, FFTW_ESTIMATE);
            case PlanKind::hartley:
                return fftw.plan_r2r_1d(k.columns, in, out, FFTW_DHT, FFTW_ESTIMATE);
            case PlanKind::rowBlock:
                return fftw.plan_many_dft(1, &k.columns, k.rows, cin, nullptr, 1, k.columns, cout,
                                          nullptr, 1, k.columns, direction, FFTW_ESTIMATE);
            case PlanKind::columnBlock:
                return fftw.plan_many_dft(1, &k.rows, k.columns, cin, nullptr, k.stride, 1, cout,
                                          nullptr, k.stride, 1, direction, FFTW_ESTIMATE);
        }
        return nullptr;
    }

    std::list<std::pair<PlanKey, std::unique_ptr<Plan>>> recent;  // the newest first
    std::map<PlanKey, decltype(recent)::iterator> index;
    std::vector<std::unique_ptr<Plan>> retired;  // dropped while still running
    int64_t cachedElements = 0;
};

PlanCache& planCache() {
    static PlanCache cache;
    return cache;
}

// The plan for `key` into `use`, taking the planner lock while asking
// `interrupted` (may be null).
TransformStatus takePlan(const PlanKey& key, const double* in, double* out, Interrupted interrupted,
                         PlanUse& use) {
    std::unique_lock lock(plannerLock, std::defer_lock);
    while (!lock.try_lock_for(std::chrono::milliseconds(20)))
        if (interrupted && interrupted()) return TransformStatus::interrupted;
    const bool made = planCache().take(key, const_cast<double*>(in), out, use);
    return made ? TransformStatus::done : TransformStatus::noPlan;
}

using Execute = void (*)(fftw_plan plan, double* in, double* out);

void executeComplex(fftw_plan plan, double* in, double* out) {
    fftw.execute_dft(plan, reinterpret_cast<fftw_complex*>(in),
                     reinterpret_cast<fftw_complex*>(out));
}
void executeReal(fftw_plan plan, double* in, double* out) {
    fftw.execute_dft_r2c(plan, in, reinterpret_cast<fftw_complex*>(out));
}
void executeHartley(fftw_plan plan, double* in, double* out) { fftw.execute_r2r(plan, in, out); }

// One plan run on the calling thread.
TransformStatus runHere(const PlanKey& key, Execute execute, const double* in, double* out,
                        Interrupted interrupted) {
    PlanUse plan;
    const TransformStatus status = takePlan(key, in, out, interrupted, plan);
    if (status == TransformStatus::done) execute(plan.get(), const_cast<double*>(in), out);
    return status;
}

// Vectors above this length take a good part of a second and more
// (planning included); one whose length has a prime factor above 7 from
// 2^16 on, FFTW's ways with such factors being many times slower. Shorter
// ones are not worth the copies.
constexpr int longLength = 1 << 23;
constexpr int longRoughLength = 1 << 16;

bool runsLong(int n) {
    if (n > longLength) return true;
    if (n <= longRoughLength) return false;
    for (int p : {2, 3, 5, 7})
        while (n % p == 0) n /= p;
    return n > 1;
}

// A long vector transformed in place on `doubles` values of its own, on a
// thread of its own (which plans it too) while `interrupted` is asked. Null
// when there is no memory for the values: the caller transforms it itself.
class ApartTransform {
  public:
    explicit ApartTransform(int64_t doubles) : job(std::make_shared<Job>()) {
        job->data.reset(new (std::nothrow) double[size_t(doubles)]);
    }
    double* data() const { return job->data.get(); }

    TransformStatus run(PlanKind kind, int n, int sign, Execute execute, Interrupted interrupted) {
        auto work = [job = job, kind, n, sign, execute] {
            double* d = job->data.get();
            PlanUse plan;
            job->status = takePlan(keyOf(kind, 1, n, 0, sign, d, d), d, d, nullptr, plan);
            if (job->status == TransformStatus::done) execute(plan.get(), d, d);
        };
        if (!runInBackground(work, interrupted)) return TransformStatus::interrupted;
        return job->status;
    }

  private:
    struct Job {
        std::unique_ptr<double[]> data;
        TransformStatus status = TransformStatus::noPlan;  // written by the run
    };
    std::shared_ptr<Job> job;  // shared with a run that may outlive the call
};

// `count` transforms of a row or column block kind, `block` at a time,
// asking `interrupted` after each block; `step` doubles lie between the
// starts of neighbouring transforms.
TransformStatus runBlocks(PlanKind kind, int length, int count, int stride, int sign,
                          const double* in, double* out, int64_t step, int block,
                          Interrupted interrupted) {
    for (int first = 0; first < count; first += block) {
        const int size = std::min(block, count - first);
        const double* from = in + first * step;
        double* to = out + first * step;
        const int rows = kind == PlanKind::rowBlock ? size : length;
        const int columns = kind == PlanKind::rowBlock ? length : size;
        const TransformStatus status = runHere(keyOf(kind, rows, columns, stride, sign, from, to),
                                               executeComplex, from, to, interrupted);
        if (status != TransformStatus::done) return status;
        if (interrupted && interrupted()) return TransformStatus::interrupted;
    }
    return TransformStatus::done;
}

// Arrays from this many elements on are transformed by blocks of rows and
// then of columns, each block about `blockElements` elements.
constexpr int64_t blockedElements = int64_t(1) << 20;
constexpr int blockElements = 1 << 18;

}  // namespace

TransformStatus fourierTransform(const double* in, double* out, int n, int sign,
                                 Interrupted interrupted) {
    if (n <= 0) return TransformStatus::done;
    if (!openFftw()) return TransformStatus::noPlan;
    if (runsLong(n)) {
        ApartTransform apart(2 * int64_t(n));
        if (apart.data()) {
            std::copy_n(in, 2 * int64_t(n), apart.data());
            const TransformStatus status =
                apart.run(PlanKind::complex1d, n, sign, executeComplex, interrupted);
            if (status == TransformStatus::done) std::copy_n(apart.data(), 2 * int64_t(n), out);
            return status;
        }
    }
    return runHere(keyOf(PlanKind::complex1d, 1, n, 0, sign, in, out), executeComplex, in, out,
                   interrupted);
}

// FFTW's real transform gives the first n/2 + 1 values of the transform
// with the negative sign; the rest are their conjugates in reverse order,
// and the positive sign conjugates everything.
TransformStatus fourierTransformReal(const double* in, double* out, int n, int sign,
                                     Interrupted interrupted) {
    if (n <= 0) return TransformStatus::done;
    if (!openFftw()) return TransformStatus::noPlan;
    const int half = n / 2;
    TransformStatus status = TransformStatus::noPlan;
    bool transformed = false;
    if (runsLong(n)) {
        const int64_t doubles = 2 * int64_t(half + 1);
        ApartTransform apart(doubles);
        if (apart.data()) {
            std::copy_n(in, n, apart.data());
            status = apart.run(PlanKind::real1d, n, sign, executeReal, interrupted);
            if (status == TransformStatus::done) std::copy_n(apart.data(), doubles, out);
            transformed = true;
        }
    }
    if (!transformed)
        status = runHere(keyOf(PlanKind::real1d, 1, n, 0, sign, in, out), executeReal, in, out,
                         interrupted);
    if (status != TransformStatus::done) return status;
    if (sign > 0)
        for (int j = 0; j <= half; j++) out[2 * j + 1] = -out[2 * j + 1];
    for (int j = half + 1; j < n; j++) {
        out[2 * j] = out[2 * (n - j)];
        out[2 * j + 1] = -out[2 * (n - j) + 1];
    }
    return TransformStatus::done;
}

TransformStatus fourierTransform2d(const double* in, double* out, int rows, int columns, int sign,
                                   Interrupted interrupted) {
    if (rows <= 0 || columns <= 0) return TransformStatus::done;
    if (!openFftw()) return TransformStatus::noPlan;
    if (int64_t(rows) * columns < blockedElements)
        return runHere(keyOf(PlanKind::complex2d, rows, columns, 0, sign, in, out), executeComplex,
                       in, out, interrupted);
    // The rows into `out`, then the columns there in place.
    const int rowBlock = std::max(1, blockElements / columns);
    const int columnBlock = std::max(1, blockElements / rows);
    const TransformStatus status = runBlocks(PlanKind::rowBlock, columns, rows, 0, sign, in, out,
                                             2 * int64_t(columns), rowBlock, interrupted);
    if (status != TransformStatus::done) return status;
    return runBlocks(PlanKind::columnBlock, rows, columns, columns, sign, out, out, 2, columnBlock,
                     interrupted);
}

TransformStatus hartleyTransform(double* data, int n, Interrupted interrupted) {
    if (n <= 0) return TransformStatus::done;
    if (!openFftw()) return TransformStatus::noPlan;
    if (runsLong(n)) {
        ApartTransform apart(n);
        if (apart.data()) {
            std::copy_n(data, n, apart.data());
            const TransformStatus status =
                apart.run(PlanKind::hartley, n, 0, executeHartley, interrupted);
            if (status == TransformStatus::done) std::copy_n(apart.data(), n, data);
            return status;
        }
    }
    return runHere(keyOf(PlanKind::hartley, 1, n, 0, 0, data, data), executeHartley, data, data,
                   interrupted);
}

}  // namespace kalix
