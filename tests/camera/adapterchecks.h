#pragma once

#include <functional>
#include <memory>
#include <opencv2/core/mat.hpp>

class CameraInterface;

// Checks every camera adapter has to pass, whatever library it drives.
namespace AdapterChecks {

// Takes frames until count were taken or one is torn (the fakes fill each frame with one
// value); true when count whole frames came within timeoutMs.
bool framesStayWhole(CameraInterface &camera, int count, int timeoutMs);

// A colour frame widened from the fakes' 24-bit colour (red n, green n + 1, blue n + 2): blue,
// green, red, 0 in every pixel looked at.
bool isWidenedColour(const cv::Mat &frame);

// The camera (open) behind a channel that grabs and supervises it: lose() makes the library
// report it lost, restore() brings it back. The channel must report the loss, reconnect, and
// receive frames again. Fails the running test otherwise.
void checkLossAndReconnection(std::unique_ptr<CameraInterface> camera,
                              const std::function<void()> &lose,
                              const std::function<void()> &restore, int timeoutMs);

} // namespace AdapterChecks
