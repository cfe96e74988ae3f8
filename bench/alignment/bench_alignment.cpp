// Motion correction and frame alignment against what a user would otherwise pick, measured in
// the same iterations (each iteration times ours and the reference back to back, so that load
// from other processes falls on both alike). Each benchmark reports `ratio`: our time divided by
// the reference's (below 1 is faster). The positioning benchmarks also report `shift_error`, the
// largest distance in pixels between our shift and the reference's. The reference for
// positioning is cv::matchTemplate (TM_CCOEFF_NORMED) over the same search area at full
// resolution; it only finds the shift, so the Search benchmarks are the like-for-like ones and
// the CorrectMotion ones add the corrected frame (a copy, or a bilinear warp of the whole frame).
#include "detect/alignment/fastregistration.h"
#include "detect/alignment/featureregistration.h"
#include "detect/alignment/targetpositioning.h"
#include "tests/support/testscenes.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <opencv2/imgproc.hpp>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The scenes' seed and their ground grey, which also fills what a move uncovers.
constexpr uint64_t kSceneSeed = 11;
constexpr int kGround = 90;

// 1280 x 1024 frame, 200 x 200 target in the middle, maxOffset 60, frame moved by (17, -11).
// With correct set ours is the whole correctMotion (search and the corrected frame), otherwise
// the search alone, which is what the reference does.
void positioning(benchmark::State &state, int rotationAngle, bool correct)
{
    const cv::Mat templateImage = TestScenes::scene(cv::Size(1280, 1024), kSceneSeed);
    const cv::Rect target(540, 412, 200, 200);
    TargetPositioning ours;
    ours.preparePositioning(templateImage, {{target, cv::Mat(), 10}}, rotationAngle, 60);
    const cv::Mat frame = TestScenes::shifted(templateImage, cv::Point(17, -11), kGround);
    const cv::Mat patch = templateImage(target).clone();
    const cv::Rect area = ours.searchRect();

    double oursSeconds = 0.0;
    double referenceSeconds = 0.0;
    double shiftError = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        cv::Mat result;
        cv::matchTemplate(frame(area), patch, result, cv::TM_CCOEFF_NORMED);
        cv::Point best;
        cv::minMaxLoc(result, nullptr, nullptr, nullptr, &best);
        const double reference = secondsSince(start);
        benchmark::DoNotOptimize(best);

        start = Clock::now();
        PositioningResult found;
        if (correct) {
            const cv::Mat corrected = ours.correctMotion(frame);
            benchmark::DoNotOptimize(corrected.data);
            found = ours.lastResult();
        } else {
            found = ours.search(frame);
        }
        const double elapsed = secondsSince(start);

        state.SetIterationTime(elapsed);
        oursSeconds += elapsed;
        referenceSeconds += reference;
        const cv::Point referenceShift = target.tl() - (area.tl() + best);
        shiftError = std::max(shiftError, cv::norm(found.shift - referenceShift));
    }
    state.counters["ratio"] = oursSeconds / referenceSeconds;
    state.counters["shift_error"] = shiftError;
    state.counters["angle"] = ours.search(frame).angle;
    state.counters["reference_ms"] = 1000.0 * referenceSeconds / double(state.iterations());
}

void BM_SearchTranslation(benchmark::State &state)
{
    positioning(state, 0, false);
}

void BM_SearchRotation10(benchmark::State &state)
{
    positioning(state, 10, false);
}

void BM_CorrectMotionTranslation(benchmark::State &state)
{
    positioning(state, 0, true);
}

void BM_CorrectMotionRotation10(benchmark::State &state)
{
    positioning(state, 10, true);
}

// Times align(frame) against a bare SIFT extraction of the same frame, scaled as the feature
// registration scales it, inside the same mask; reports ratio and reference_ms.
template<typename Align>
void againstSiftExtraction(benchmark::State &state, const FeatureRegistration &features,
                           const cv::Mat &frame, Align align)
{
    cv::Mat scaled;
    const double scale = features.featureScale();
    cv::resize(frame, scaled, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);
    const cv::Ptr<cv::SIFT> sift = cv::SIFT::create(0, 3, 0.04, 10, 1.6);

    double oursSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        sift->detectAndCompute(scaled, features.scaledMask(), keypoints, descriptors);
        const double reference = secondsSince(start);
        benchmark::DoNotOptimize(descriptors.data);

        start = Clock::now();
        const cv::Mat aligned = align(frame);
        const double elapsed = secondsSince(start);
        benchmark::DoNotOptimize(aligned.data);

        state.SetIterationTime(elapsed);
        oursSeconds += elapsed;
        referenceSeconds += reference;
    }
    state.counters["ratio"] = oursSeconds / referenceSeconds;
    state.counters["reference_ms"] = 1000.0 * referenceSeconds / double(state.iterations());
}

// 2448 x 2048 frame turned by 2 degrees and moved, aligned by its SIFT features.
void BM_AlignFrame2448(benchmark::State &state)
{
    const cv::Mat templateImage = TestScenes::scene(cv::Size(2448, 2048), kSceneSeed);
    FeatureRegistration ours;
    ours.prepareRegistration(templateImage, {});
    // Turned anticlockwise on screen.
    const cv::Mat frame =
            TestScenes::turned(templateImage, cv::Point2f(1224, 1024), -2.0, {25, -15}, kGround);
    againstSiftExtraction(state, ours, frame,
                          [&ours](const cv::Mat &image) { return ours.alignFrame(image); });
    state.counters["matches"] = ours.lastResult().matches;
}

// The same frame size moved and turned by 1 degree (what a shaking press does): the fast
// registration's estimate alone, and the frame aligned (estimate and full-size warp).
template<typename Step>
void fastRegistration(benchmark::State &state, Step step)
{
    const cv::Mat templateImage = TestScenes::scene(cv::Size(2448, 2048), kSceneSeed);
    FastRegistration ours;
    ours.prepare(templateImage);
    FeatureRegistration features;
    features.prepareRegistration(templateImage, {});
    const cv::Mat frame =
            TestScenes::turned(templateImage, cv::Point2f(1224, 1024), -1.0, {6, -4}, kGround);
    againstSiftExtraction(state, features, frame,
                          [&ours, step](const cv::Mat &image) { return step(ours, image); });
    state.counters["aligned"] = ours.lastResult().aligned;
    state.counters["angle"] = ours.lastResult().angle;
}

void BM_FastRegistration2448(benchmark::State &state)
{
    fastRegistration(state, [](FastRegistration &ours, const cv::Mat &image) {
        ours.estimate(image);
        return cv::Mat();
    });
}

void BM_FastAlignFrame2448(benchmark::State &state)
{
    fastRegistration(state, [](FastRegistration &ours, const cv::Mat &image) {
        return ours.alignFrame(image);
    });
}

} // namespace

BENCHMARK(BM_SearchTranslation)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRotation10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectMotionTranslation)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectMotionRotation10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignFrame2448)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FastRegistration2448)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FastAlignFrame2448)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
