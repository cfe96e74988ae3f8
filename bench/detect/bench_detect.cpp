// Judging cost of a full camera frame: 2448 x 2048 grey, 20 defect regions over about 40 % of
// it, 3 templates. The floor is one cv::inRange pass of the same crops against the prepared
// envelopes, timed back to back right before and right after each benchmark, so that a busy
// machine weighs on both alike. The counter "ratio" is the median time per call divided by the
// floor's median (the mean of the two measurements).

#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "detect/clustomrect.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kWidth = 2448;
constexpr int kHeight = 2048;
constexpr int kColumns = 5;
constexpr int kRows = 4;

using Clock = std::chrono::steady_clock;

cv::Mat noisy(const cv::Mat &base, double sigma, cv::RNG &rng)
{
    cv::Mat noise(base.size(), CV_16SC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat result;
    cv::add(base, noise, result, cv::noArray(), CV_8U);
    return result;
}

// A mould-like scene: smooth shading with blurred texture and some hard-edged features.
cv::Mat scene(cv::RNG &rng)
{
    cv::Mat texture(kHeight, kWidth, CV_8UC1);
    rng.fill(texture, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(texture, texture, {0, 0}, 6);
    cv::Mat base;
    cv::normalize(texture, base, 60, 190, cv::NORM_MINMAX);
    for (int i = 0; i < 40; ++i) {
        const cv::Point centre(rng.uniform(0, kWidth), rng.uniform(0, kHeight));
        cv::circle(base, centre, rng.uniform(20, 120), cv::Scalar(rng.uniform(40, 220)), 6);
    }
    return base;
}

struct Scene
{
    QTemporaryDir folder;
    SystemParameters parameters;
    CameraRegionSet regions {0, VisibleCamera, &parameters};
    CameraDetector::TemplateSets templates;
    std::unique_ptr<CameraDetector> detector;
    std::vector<cv::Rect> crops;
    cv::Mat good;
    cv::Mat stuck;

    Scene()
    {
        QDir::setCurrent(folder.path());
        parameters.defectAlgorithmEnabled = 1;
        parameters.filterSize = 3;
        parameters.alarmArea = 100;
        parameters.amplify = 0;
        parameters.maxTemplates = 3;
        regions.setImageSize(kWidth, kHeight);
        regions.loadIgnoreMasks(2);

        // 20 regions of 374 x 436 pixels in a 5 x 4 grid: 40 % of the frame.
        const int width = 374, height = 436;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const QRect rect(40 + column * (kWidth - 80) / kColumns,
                                 40 + row * (kHeight - 80) / kRows, width, height);
                regions.addRegion(1, std::make_unique<ClustomRect>(rect));
                crops.emplace_back(rect.x(), rect.y(), rect.width(), rect.height());
            }
        }

        cv::RNG rng(7);
        const cv::Mat base = scene(rng);
        templates[1].load(0, 1, kWidth, kHeight, false, 3);
        for (int slot = 0; slot < 3; ++slot)
            templates[1].store(slot, noisy(base, 3, rng));
        good = noisy(base, 3, rng);
        // A part left in the cavity: a bright moulding lying across one region.
        stuck = good.clone();
        cv::ellipse(stuck, {900, 700}, {140, 60}, 30, 0, 360, cv::Scalar(245), cv::FILLED);

        detector = std::make_unique<CameraDetector>(regions, templates, VisibleCamera, &parameters);
        detector->prepareDetection(1);
    }

    // The floor: one range test per pixel of every crop against the prepared envelopes.
    void floor(const cv::Mat &frame)
    {
        static cv::Mat out;
        for (size_t k = 0; k < crops.size(); ++k) {
            const DefectModel &model = detector->defectModel(1, int(k));
            cv::inRange(frame(crops[k]), model.low(), model.high(), out);
        }
        benchmark::DoNotOptimize(out.data);
    }
};

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

Scene &theScene()
{
    static Scene scene;
    return scene;
}

// Runs work under the benchmark loop and reports its median against the floor.
template<typename Work>
void measure(benchmark::State &state, Work work)
{
    Scene &s = theScene();
    auto timeFloor = [&s] {
        std::vector<double> floorSeconds;
        for (int i = 0; i < 31; ++i) {
            const Clock::time_point start = Clock::now();
            s.floor(s.good);
            floorSeconds.push_back(seconds(start));
        }
        return median(floorSeconds);
    };
    const double floorBefore = timeFloor();
    std::vector<double> workSeconds;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        work(s);
        workSeconds.push_back(seconds(start));
    }
    const double floorMedian = (floorBefore + timeFloor()) / 2;
    const double workMedian = median(workSeconds);
    state.counters["ratio"] = workMedian / floorMedian;
    state.counters["median_ms"] = workMedian * 1e3;
    state.counters["floor_ms"] = floorMedian * 1e3;
}

void judge(benchmark::State &state, const cv::Mat Scene::*frame, bool expectOk)
{
    Scene &s = theScene();
    s.detector->setFrame(1, s.*frame);
    if (s.detector->judgeDetection(1) != expectOk) {
        state.SkipWithError("unexpected verdict");
        return;
    }
    measure(state, [](Scene &scene) { scene.detector->judgeDetection(1); });
}

void BM_Floor(benchmark::State &state)
{
    measure(state, [](Scene &s) { s.floor(s.good); });
}

void BM_JudgeGoodFrame(benchmark::State &state)
{
    judge(state, &Scene::good, true);
}

void BM_JudgeStuckPart(benchmark::State &state)
{
    judge(state, &Scene::stuck, false);
}

void BM_PrepareDetection(benchmark::State &state)
{
    measure(state, [](Scene &s) { s.detector->prepareDetection(1); });
}

} // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JudgeGoodFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JudgeStuckPart)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PrepareDetection)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
