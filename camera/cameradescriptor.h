#pragma once

#include <QList>
#include <QString>

// The identity of one found camera, copied by value between the registry, the adapters and the
// views. Serial and address keep the room of the fixed fields the devices report them in.
struct CameraDescriptor
{
    // Characters each field holds at most (the devices' fields end with a NUL after these).
    static constexpr int kSerialCapacity = 63;
    static constexpr int kAddressCapacity = 128;

    // Position of the device in its kind's enumeration; -1 for kinds that do not number them.
    int index = -1;
    // Running number of the descriptors of a kind that reports several channels per device.
    int subIndex = -1;
    QString kindId;
    // For network cameras without a serial of their own this is the device's address.
    QString serial;
    // Network address; empty for local cameras.
    QString address;
    // "IRCamera" or "RGBCamera" for the two channels of a dual-channel device; else empty.
    QString channel;

    // A descriptor of a local device; a longer serial is cut to the field's room.
    static CameraDescriptor local(const QString &kindId, int index, const QString &serial)
    {
        CameraDescriptor descriptor;
        descriptor.kindId = kindId;
        descriptor.index = index;
        descriptor.serial = serial.left(kSerialCapacity);
        return descriptor;
    }
};

// How many devices one kind found at start-up.
struct CameraKindCount
{
    QString kindId;
    int count = 0;

    bool operator==(const CameraKindCount &other) const
    {
        return kindId == other.kindId && count == other.count;
    }
};
