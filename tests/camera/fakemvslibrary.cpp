#include "fakemvslibrary.h"

#include <vector>

// Handles are 1 + the device's place in the list.
const FakeMvsLibrary::FakeDevice *FakeMvsLibrary::deviceOf(Handle handle) const
{
    // Handle 0 and anything past the list give nullptr; handle 2 is devices[1].
    return handle >= 1 && handle <= Handle(devices.size()) ? &devices[int(handle) - 1] : nullptr;
}

QList<MvsLibrary::Device> FakeMvsLibrary::enumDevices(quint32 transportMask)
{
    log(QStringLiteral("enumDevices %1").arg(transportMask));
    QList<Device> found;
    for (const FakeDevice &fake : qAsConst(devices)) {
        // The transport mask is only logged, and every present device is listed with no cap.
        if (fake.present)
            found << fake.device;
    }
    return found;
}

int FakeMvsLibrary::createHandle(const Device &device, Handle *handle)
{
    log(QStringLiteral("createHandle %1").arg(device.serial));
    for (int i = 0; i < devices.size(); ++i) {
        if (devices[i].device.serial == device.serial && devices[i].present) {
            *handle = Handle(i + 1);
            return 0;
        }
    }
    // A serial with no present device answers this fixed code instead of 0 and leaves the handle
    // unset.
    return int(0x80000006);
}

int FakeMvsLibrary::openDevice(Handle handle, int accessMode, int switchoverKey)
{
    log(QStringLiteral("openDevice %1 %2").arg(accessMode).arg(switchoverKey));
    const FakeDevice *device = deviceOf(handle);
    // Fails with the same code for an unknown handle as for a device scripted with opens = false.
    return device && device->opens ? 0 : int(0x80000203);
}

void FakeMvsLibrary::closeDevice(Handle)
{
    stopFrames();
    log(QStringLiteral("closeDevice"));
}

void FakeMvsLibrary::destroyHandle(Handle)
{
    log(QStringLiteral("destroyHandle"));
}

void FakeMvsLibrary::registerImageCallback(Handle, FrameCallback callback)
{
    m_frameCallback = std::move(callback);
}

void FakeMvsLibrary::registerExceptionCallback(Handle, ExceptionCallback callback)
{
    m_exceptionCallback = std::move(callback);
}

QString FakeMvsLibrary::stringValue(Handle handle, const char *key)
{
    const FakeDevice *device = deviceOf(handle);
    // Only DeviceModelName answers, with the scripted model. Other keys and unknown handles give
    // an empty string.
    return device && QByteArray(key) == "DeviceModelName" ? device->model : QString();
}

qint64 FakeMvsLibrary::intValue(Handle handle, const char *key)
{
    const FakeDevice *device = deviceOf(handle);
    if (!device)
        return 0;
    // Any key but Width answers the height, so 48 for the default device.
    return QByteArray(key) == "Width" ? device->width : device->height;
}

MvsLibrary::FloatValue FakeMvsLibrary::floatValue(Handle, const char *key)
{
    // A key missing from ranges answers a default-constructed FloatValue.
    return ranges.value(QString::fromLatin1(key));
}

int FakeMvsLibrary::setEnumValue(Handle, const char *key, quint32 value)
{
    log(QStringLiteral("setEnumValue %1 %2").arg(key).arg(value));
    return 0;
}

int FakeMvsLibrary::setCommandValue(Handle, const char *key)
{
    log(QStringLiteral("setCommandValue %1").arg(key));
    return 0;
}

int FakeMvsLibrary::setBoolValue(Handle, const char *key, bool value)
{
    log(QStringLiteral("setBoolValue %1 %2").arg(key).arg(value));
    return 0;
}

int FakeMvsLibrary::setIntValue(Handle, const char *key, qint64 value)
{
    log(QStringLiteral("setIntValue %1 %2").arg(key).arg(value));
    return 0;
}

int FakeMvsLibrary::setFloatValue(Handle, const char *key, double value)
{
    log(QStringLiteral("setFloatValue %1 %2").arg(key).arg(value));
    return 0;
}

int FakeMvsLibrary::startGrabbing(Handle handle)
{
    log(QStringLiteral("startGrabbing"));
    const FakeDevice *device = deviceOf(handle);
    if (!device)
        return -1;
    // The device is copied, so edits to devices while grabbing do not reach the running frames.
    const FakeDevice shown = *device;
    // The buffer gets 16 spare bytes, and a negative frameLength counts as 0 for its size. The
    // callback is still told the scripted length and size unchanged.
    startFrames(
            [this, shown, frame = std::vector<uchar>(size_t(std::max(shown.frameLength, 0)) + 16)](
                    quint32 n) mutable {
                std::fill(frame.begin(), frame.end(), uchar(n % 256));
                m_frameCallback(frame.data(), shown.frameLength, shown.frameWidth,
                                shown.frameHeight, kBayerRG8);
                return true;
            });
    return 0;
}

int FakeMvsLibrary::stopGrabbing(Handle)
{
    log(QStringLiteral("stopGrabbing"));
    stopFrames();
    return 0;
}

void FakeMvsLibrary::disconnect()
{
    stopFrames();
    // Frames stop first, and the join makes disconnect return only after the adapter has handled
    // kDeviceDisconnected.
    std::thread([this] { m_exceptionCallback(kDeviceDisconnected); }).join();
}

int FakeMvsLibrary::convertToRgb8(Handle, const uchar *data, int length, int width, int height,
                                  quint32, uchar *destination, int capacity)
{
    const int pixels = width * height;
    // The pixel type is ignored. A 64x48 frame needs length 3072 and capacity 9216, or the call
    // answers -1.
    if (length < pixels || capacity < pixels * 3)
        return -1;
    for (int i = 0; i < pixels; ++i) {
        destination[3 * i] = data[i];
        destination[3 * i + 1] = uchar(data[i] + 1);
        destination[3 * i + 2] = uchar(data[i] + 2);
    }
    return 0;
}
