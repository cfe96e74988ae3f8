// Frame intake of the camera adapters at 2448 x 2048: one frame as the library hands it over,
// through the adapter into its frame buffer, against one memcpy of the library's bytes in the
// same run. Goals: ratio at most 1.5 for 8-bit grey, at most 3 for 24-bit colour widened to 32
// bits. GenICam Bayer frames are demosaiced as well, which no goal covers. The vendor adapters
// run over the tests' fake libraries, which hand the frames over on the calling thread;
// MindVision frames pass the library's own image processing first, which a fake cannot stand
// for, so it is not measured. The GUI thread's copy out of the frame buffer, the same for every
// kind, is not counted.

#include "camera/vendor/do3thinkcamera.h"
#include "camera/vendor/hikcamera.h"
#include "fakedvplibrary.h"
#include "fakemvslibrary.h"

#ifdef MM_WITH_GENICAM
#include "camera/genicam/aravisapi.h"
#include "camera/genicam/genicamframeintake.h"
#endif

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <functional>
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

// Times intake(stream) against a memcpy of stream; take() empties the frame buffer between the
// frames and answers whether the frame arrived.
void againstMemcpy(benchmark::State &state, int bytesPerPixel,
                   const std::function<void(const std::vector<uchar> &)> &intake,
                   const std::function<bool()> &take)
{
    std::vector<uchar> stream(size_t(kWidth) * kHeight * size_t(bytesPerPixel));
    cv::Mat noise(1, int(stream.size()), CV_8UC1, stream.data());
    cv::randu(noise, 0, 256);
    std::vector<uchar> copy(stream.size());

    double oursSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        const double reference = secondsSince(start);

        start = Clock::now();
        intake(stream);
        const double elapsed = secondsSince(start);
        if (!take()) {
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

void BM_MvsIntakeMono8(benchmark::State &state)
{
    auto library = std::make_shared<FakeMvsLibrary>();
    FakeMvsLibrary::FakeDevice device;
    device.device = {QStringLiteral("Hikrobot"), QStringLiteral("HIKSERIAL000001")};
    device.width = kWidth;
    device.height = kHeight;
    library->devices = {device};
    auto shared = std::make_shared<HikCamera::Shared>();
    shared->library = library;
    HikCamera prototype(shared);
    std::unique_ptr<CameraInterface> camera = prototype.create(prototype.enumerate().first());
    if (!camera->open()) {
        state.SkipWithError("the camera does not open");
        return;
    }
    cv::Mat frame;
    againstMemcpy(
            state, 1,
            [&](const std::vector<uchar> &stream) {
                library->deliverFrame(stream.data(), int(stream.size()), kWidth, kHeight,
                                      MvsLibrary::kMono8);
            },
            [&] { return camera->grabFrame(frame); });
}

// The DVP library's 8-bit grey (format 30) and 24-bit colour (format 10), which the adapter
// widens itself.
void BM_DvpIntake(benchmark::State &state)
{
    const bool colour = state.range(0) != 0;
    auto library = std::make_shared<FakeDvpLibrary>();
    library->devices = {{{QStringLiteral("cam"), QString(64, 'D')}}};
    library->region = {0, 0, kWidth, kHeight};
    library->colourSensor = colour;
    auto shared = std::make_shared<Do3thinkCamera::Shared>();
    shared->library = library;
    Do3thinkCamera prototype(shared);
    std::unique_ptr<CameraInterface> camera = prototype.create(prototype.enumerate().first());
    camera->setColorMode(colour);
    if (!camera->open()) {
        state.SkipWithError("the camera does not open");
        return;
    }
    const int format = colour ? DvpLibrary::kColourFormat : DvpLibrary::kGreyFormat;
    cv::Mat frame;
    againstMemcpy(
            state, colour ? 3 : 1,
            [&](const std::vector<uchar> &stream) {
                library->deliverFrame(stream.data(), int(stream.size()), kWidth, kHeight, format);
            },
            [&] { return camera->grabFrame(frame); });
}

#ifdef MM_WITH_GENICAM
void genicamIntake(benchmark::State &state, quint32 format, int bytesPerPixel, bool colour)
{
    FrameBuffer frames;
    GenICamFrameIntake intake(frames);
    intake.reset(QSize(kWidth, kHeight), colour, QStringLiteral("bench"));
    cv::Mat frame;
    againstMemcpy(
            state, bytesPerPixel,
            [&](const std::vector<uchar> &stream) {
                intake.intake(stream.data(), stream.size(), kWidth, kHeight, format);
            },
            [&] { return frames.take(frame); });
}

void BM_GenICamIntakeMono8(benchmark::State &state)
{
    genicamIntake(state, ARV_PIXEL_FORMAT_MONO_8, 1, false);
}

void BM_GenICamIntakeRgb8ToColour(benchmark::State &state)
{
    genicamIntake(state, ARV_PIXEL_FORMAT_RGB_8_PACKED, 3, true);
}

void BM_GenICamIntakeBayerToColour(benchmark::State &state)
{
    genicamIntake(state, ARV_PIXEL_FORMAT_BAYER_RG_8, 1, true);
}

BENCHMARK(BM_GenICamIntakeMono8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenICamIntakeRgb8ToColour)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenICamIntakeBayerToColour)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_MvsIntakeMono8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DvpIntake)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
