#pragma once

#include "base/operatorquestion.h"
#include "camera/camerainterface.h"
#include "camera/camerakinds.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>

// A device of a fake camera kind as a test sets it up.
struct FakeDevice
{
    QString serial;
    bool opens = true;
};

// A camera kind whose devices, connection and frames the test scripts. Every operation that
// reaches a camera is logged in calls() ("setExposure 30", "startGrab", ...). The test thread
// scripts it while a channel calls it on the camera's thread. holdAt() makes operations hang
// until release(), as a library call to a camera that vanished from the network does.
class FakeCamera : public CameraInterface
{
    Q_OBJECT

public:
    // The devices each fake kind enumerates, by kind identifier.
    static QHash<QString, QList<FakeDevice>> &devices();
    // Kind identifiers whose prototype enumerated, in order.
    static QStringList &enumerated();
    // A kind entry for the registry.
    static CameraKind kind(const QString &kindId, int maskBit, bool configured = false);

    explicit FakeCamera(const CameraDescriptor &descriptor);

    bool open() override;
    void close() override { log(QStringLiteral("close")); }
    bool startGrab() override;
    void stopGrab() override { log(QStringLiteral("stopGrab")); }
    void shutdown() override;
    bool reconnect() override;
    QJsonObject autoAdjust(bool) override { return {}; }
    void setExposure(int value) override { log(QStringLiteral("setExposure %1").arg(value)); }
    void setGain(int value) override { log(QStringLiteral("setGain %1").arg(value)); }
    void setSharpness(int value) override { log(QStringLiteral("setSharpness %1").arg(value)); }
    void setContrast(int value) override { log(QStringLiteral("setContrast %1").arg(value)); }
    void setGamma(int value) override { log(QStringLiteral("setGamma %1").arg(value)); }
    void setWideDynamicRange(bool on) override
    {
        log(QStringLiteral("setWideDynamicRange %1").arg(on));
    }
    void whiteBalanceOnce() override { log(QStringLiteral("whiteBalanceOnce")); }
    void setAutoExposure(bool on) override { log(QStringLiteral("setAutoExposure %1").arg(on)); }
    void setColorMode(bool on) override { m_colorMode = on; }
    void setViewWidget(QObject *) override { }
    void setMirror(bool horizontal, bool vertical) override
    {
        log(QStringLiteral("setMirror %1 %2").arg(horizontal).arg(vertical));
    }
    void setFrameRate(int index) override { log(QStringLiteral("setFrameRate %1").arg(index)); }
    void configureTemperatureRegions(const QVariant &, int) override { }
    void queryTemperature(const QVariant &, QVariant &, int) override { }
    bool takeFrameCount(int &frames) override;
    void setTriggerMode(bool on) override { log(QStringLiteral("setTriggerMode %1").arg(on)); }
    void softTrigger() override { log(QStringLiteral("softTrigger")); }
    bool colorMode() const override { return m_colorMode; }
    QSize imageSize() const override { return {8, 4}; }
    QString kindId() const override { return m_descriptor.kindId; }
    QString serialNumber() const override { return m_descriptor.serial; }
    bool grabFrame(cv::Mat &destination) override;
    void loadDefaults(SystemParameters &, int) override { }
    QList<CameraDescriptor> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) override;
    int cameraType() const override { return 1; }
    bool isConnected() const override { return connected; }

    QStringList calls() const;
    void clearCalls();
    // The operations named (the first word of their log line) stop until release().
    void holdAt(const QStringList &operations);
    void release();
    // An operation is stopped at the hold right now.
    bool isHeld() const { return m_held; }

    // Scripted behaviour.
    // Frames each takeFrameCount() reports.
    std::atomic<int> framesPerPoll {0};
    std::atomic<bool> connected {true};
    std::atomic<bool> reconnects {false};
    // grabFrame() answers true while this is set, filling the frame with frameValue.
    std::atomic<bool> newFrame {false};
    std::atomic<int> frameValue {0};

private:
    void log(const QString &call);

    bool m_colorMode = false;
    mutable QMutex m_mutex;
    QWaitCondition m_released;
    QStringList m_calls;
    QStringList m_holdAt;
    std::atomic<bool> m_held {false};
};

// Answers the operator's questions from a script and keeps what was asked.
class ScriptedQuestion : public OperatorQuestion
{
public:
    explicit ScriptedQuestion(QList<bool> answers = {}) : m_answers(std::move(answers)) { }

    bool confirm(const QString &text) override
    {
        asked << text;
        return m_answers.isEmpty() ? false : m_answers.takeFirst();
    }

    QStringList asked;

private:
    QList<bool> m_answers;
};
