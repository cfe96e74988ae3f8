// Frame intake of the GenICam adapter at 2448 x 2048: one frame as the stream hands it over,
// through the adapter's conversion into its frame buffer, against one memcpy of the stream's
// bytes in the same run. Goals: ratio at most 1.5 for 8-bit grey, at most 3 for 24-bit RGB
// widened to 32 bits. Bayer frames are demosaiced as well, which no goal covers. The GUI
// thread's copy out of the frame buffer, the same for every kind, is not counted.

#include "camera/genicam/aravisapi.h"
#include "camera/genicam/genicamframeintake.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 2448;
constexpr int kHeight = 2048;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void intakeAgainstMemcpy(benchmark::State &state, quint32 format, int bytesPerPixel, bool colour)
{
    FrameBuffer frames;
    GenICamFrameIntake camera(frames);
    camera.reset(QSize(kWidth, kHeight), colour, QStringLiteral("bench"));
    std::vector<uchar> stream(size_t(kWidth) * kHeight * size_t(bytesPerPixel));
    cv::Mat noise(1, int(stream.size()), CV_8UC1, stream.data());
    cv::randu(noise, 0, 256);
    std::vector<uchar> copy(stream.size());
    cv::Mat frame;

    double oursSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        const double reference = secondsSince(start);

        start = Clock::now();
        camera.intake(stream.data(), stream.size(), kWidth, kHeight, format);
        const double elapsed = secondsSince(start);
        const bool taken = frames.take(frame);
        if (!taken) {
            state.SkipWithError("the frame was not taken");
            return;
        }
        state.SetIterationTime(elapsed);
        oursSeconds += elapsed;
        referenceSeconds += reference;
    }
    state.counters["ratio"] = oursSeconds / referenceSeconds;
    state.counters["reference_ms"] = 1000 * referenceSeconds / double(state.iterations());
}

void BM_GenICamIntakeMono8(benchmark::State &state)
{
    intakeAgainstMemcpy(state, ARV_PIXEL_FORMAT_MONO_8, 1, false);
}

void BM_GenICamIntakeRgb8ToColour(benchmark::State &state)
{
    intakeAgainstMemcpy(state, ARV_PIXEL_FORMAT_RGB_8_PACKED, 3, true);
}

void BM_GenICamIntakeBayerToColour(benchmark::State &state)
{
    intakeAgainstMemcpy(state, ARV_PIXEL_FORMAT_BAYER_RG_8, 1, true);
}

} // namespace

BENCHMARK(BM_GenICamIntakeMono8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenICamIntakeRgb8ToColour)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenICamIntakeBayerToColour)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
