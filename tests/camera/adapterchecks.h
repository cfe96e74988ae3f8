#pragma once

#include <functional>
#include <memory>

class CameraInterface;

// Checks every camera adapter has to pass, whatever library it drives.
namespace AdapterChecks {

// The camera (open) grabs count frames within timeoutMs and none is torn (the fakes fill each
// frame with one value), then shuts down. Fails the running test otherwise.
void checkFramesStayWhole(CameraInterface &camera, int count, int timeoutMs);

// The camera (open, colour) grabs a frame within timeoutMs, widened from the fakes' 24-bit
// colour (red n, green n + 1, blue n + 2) to blue, green, red, 0 in every pixel looked at, then
// shuts down. Fails the running test otherwise.
void checkWidenedColour(CameraInterface &camera, int timeoutMs);

// Runs change on the thread the camera lives on: once a channel has taken the camera, its
// camera's thread, where the adapter calls the library, so that a test scripting a fake library
// does not race those calls. Returns when change has run.
void onCameraThread(CameraInterface *camera, const std::function<void()> &change);

// The camera (open) behind a channel that grabs and supervises it: lose() makes the library
// report it lost, restore() brings it back. The channel must report the loss, reconnect, and
// receive frames again. Fails the running test otherwise.
void checkLossAndReconnection(std::unique_ptr<CameraInterface> camera,
                              const std::function<void()> &lose,
                              const std::function<void()> &restore, int timeoutMs);

} // namespace AdapterChecks
