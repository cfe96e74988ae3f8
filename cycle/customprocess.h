#pragma once

#include "params/systemparameters.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct IoNames;

// How a step drives its outputs. The values are stored, and the step dialog lists the kinds in
// this order.
enum class OutputType {
    // Drives nothing.
    NoCut = 0,
    // Withholds its own outputs and those of every later pending step at its start; OK releases
    // its own.
    CutAll = 1,
    // Withholds its own outputs at its start (and before a direct trigger); OK releases them.
    CutSelf = 2,
    // Withholds its own outputs only when NG; OK releases them.
    CutOnNg = 3,
};
Q_DECLARE_METATYPE(OutputType)

// One detection step of the custom process.
struct DetectInfo
{
    // The detection the step runs, 0..7.
    int detectIndex = 0;
    // The input whose accepted edge arms the step, 0..9.
    int trigSignal = 0;
    // In-order steps are armed one after another; the others whenever their input fires while
    // nothing is armed.
    bool isInOrder = false;
    // The outputs the step drives, 0..9.
    QList<int> outputs;
    OutputType outputType = OutputType::CutAll;

    bool operator==(const DetectInfo &other) const;
    bool operator!=(const DetectInfo &other) const { return !(*this == other); }
};

// An output to set, and its logical level: true withholds the permit, false releases it. The
// caller sets each and then commits the output word once.
struct OutputAction
{
    int output = 0;
    bool withheld = false;

    bool operator==(const OutputAction &other) const
    {
        return output == other.output && withheld == other.withheld;
    }
};

// The operator-defined IO process of detection mode 3: how many detections a cycle has, which
// input arms each, whether they follow one another, and which outputs each withholds and
// releases. Stored as one JSON text in the "CustomProcess" row of the parameter database.
//
// A stored process that cannot be run safely (text that is not a JSON object, a count outside
// 2..8, an input or output outside 0..9, a detection outside 0..7 or used twice, no step that
// drives the clamp permit) is refused: the process then arms nothing, so no cycle starts and the
// clamp permit stays withheld, refusal() says why, and the stored text stays as it was until the
// engineer sets a new process in the dialog.
//
// GUI thread only.
class CustomProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSteps = 8;
    static constexpr int kSignals = 10;
    static constexpr int kMinDetections = 2;
    static constexpr int kClampOutput = 0;
    static QString rowName() { return QStringLiteral("CustomProcess"); }

    // The one process of the program, created on first use.
    static CustomProcess &instance();

    // The configuration as stored, and the checks a process must pass to run.
    struct Config
    {
        int detectCount = kMinDetections;
        QList<DetectInfo> detectInfos;
        QList<int> inputNameIndexs;
        QList<int> outputNameIndexs;
        QList<int> nouseProcessIndex;
    };
    // The eight entries a new process starts with, detection 0..7.
    static QList<DetectInfo> defaultInfos();
    // Reads a stored text; false with the reason in error when it is not a process that may
    // run. Lists too short are filled as on loading.
    static bool parse(const QByteArray &text, Config *config, QString *error);
    // Why the steps cannot run (the first fault found), or an empty text.
    static QString stepFault(int detectCount, const QList<DetectInfo> &infos);

    // Reads the stored process; a missing row is inserted with the defaults. Returns whether
    // the process may run (see refusal()). Database errors leave the defaults.
    bool load(QSqlDatabase database);
    // Writes the process into its row. Refused (false) while the loaded process is refused, so
    // that the stored text stays for repair, and on a database error.
    bool save(QSqlDatabase database, QString *error = nullptr);
    QByteArray toJson() const;

    // Empty while the process may run; otherwise why the stored process was refused.
    QString refusal() const { return m_refusal; }
    bool usable() const { return m_refusal.isEmpty(); }

    // Sequencing, as the cycle uses it.
    void reset();
    // Arms the steps input n starts; true when a step is armed now.
    bool trigger(int input);
    // Moves past the first armed step; when nothing is left the sequence starts again.
    void advance();
    bool hasArmedStep() const { return !m_activeDetections.isEmpty(); }
    // The armed steps; the first is the one being run.
    const QList<DetectInfo> &activeDetections() const { return m_activeDetections; }
    // The first armed step, or a default entry when none is armed.
    DetectInfo firstArmed() const;
    // The configured step at index, or a default entry outside the list.
    DetectInfo infoAt(int index) const;
    int requestedTrigger() const { return m_requestedTrigger; }
    void setRequestedTrigger(int input) { m_requestedTrigger = input; }

    // After a restart that brought back an alarm of detection detectIndex: that step is armed
    // again, with the in-order steps after it queued, so that its re-check carries the
    // sequence on to the clamp instead of waiting for a first step the machine has passed.
    void resumeAt(int detectIndex);

    // Outputs 0..9 (bit o) that some step in use withholds or releases: the permits the
    // process guards. A start withholds them until a verdict of this run releases them.
    quint16 permitOutputs() const;
    // Whether the start of what input would arm now withholds the clamp permit.
    bool startWithholdsClamp(int input) const;
    // The detection of the last step in use that releases the clamp permit on OK, or -1.
    int clampDetection() const;

    QList<OutputAction> startOutputs() const;
    QList<OutputAction> directOutputs(const DetectInfo &step) const;
    QList<OutputAction> okOutputs(const DetectInfo &step) const;
    QList<OutputAction> ngOutputs(const DetectInfo &step) const;

    // The configuration, as the dialogs edit it.
    int detectCount() const { return m_detectCount; }
    const QList<DetectInfo> &detectInfos() const { return m_detectInfos; }
    // Takes new steps (which must pass stepFault()) and resets the queue; armed steps stay.
    // A refused process becomes usable with them.
    void setSteps(int detectCount, const QList<DetectInfo> &infos);
    const QList<int> &inputNameIndexs() const { return m_inputNameIndexs; }
    const QList<int> &outputNameIndexs() const { return m_outputNameIndexs; }
    // Takes new name indexes; the safety door and the alarm keep their names.
    void setNameIndexs(const QList<int> &inputs, const QList<int> &outputs);
    const QList<int> &nouseProcessIndex() const { return m_nouseProcessIndex; }

    const QStringList &inputVocabulary() const { return m_inputVocabulary; }
    const QStringList &outputVocabulary() const { return m_outputVocabulary; }
    QString safetyDoorName() const { return m_safetyDoorName; }
    QString alarmName() const { return m_alarmName; }
    // The name of physical input or output i; empty for an index outside the vocabulary.
    QString inputNameOf(int i) const;
    QString outputNameOf(int i) const;
    IoNames ioNames() const;

    // Mode 3: the detection count and enables the process gives the record (and the global
    // detection count).
    void applyDetectionSettings(SystemParameters &record) const;
    // The enables a process of detectCount steps gives a record with these switches.
    static SystemParameters::DetectionArray detectionEnables(int detectCount,
                                                             const SystemParameters &record);
    // After a settings save: the detections switched off by the record. True when the enables
    // of detections 0 and 1 differ from before, so the process is to be stored with them.
    bool followSwitchedOff(const SystemParameters &record, const SystemParameters &before);

signals:
    // refusal() changed.
    void sigRefusalChanged();

private:
    CustomProcess();
    void take(const Config &config);
    void setRefusal(const QString &refusal);
    QList<OutputAction> actions(const DetectInfo &step, bool withheld) const;
    // What a start withholds with these steps armed and queued.
    QList<OutputAction> startActions(const QList<DetectInfo> &active,
                                     const QList<DetectInfo> &queue) const;
    // The configured steps the process runs, in their order.
    QList<DetectInfo> stepsInUse() const;

    int m_detectCount = kMinDetections;
    QList<DetectInfo> m_detectInfos;
    QList<DetectInfo> m_orderQueue;
    QList<DetectInfo> m_activeDetections;
    int m_requestedTrigger = -1;
    QList<int> m_nouseProcessIndex;
    QList<int> m_inputNameIndexs;
    QList<int> m_outputNameIndexs;
    QStringList m_inputVocabulary;
    QStringList m_outputVocabulary;
    QString m_safetyDoorName;
    QString m_alarmName;
    QString m_refusal;
};
