/*
 * Holds the single operator-defined IO process: a detection count, a list of steps, input and
 * output name choices and the detections switched off. The process is read from a JSON database
 * row by parse(), checked by stepFault() and kept with a refusal text whose changes are signalled.
 * At run time, reset() queues the in-order steps in use, trigger() arms steps for an input and
 * advance() moves past them. The *Outputs methods turn the first armed step into OutputAction
 * lists, with a flag saying whether each listed output is withheld or released.
 */
#include "cycle/customprocess.h"

#include "base/globals.h"
#include "cycle/ionames.h"
#include "params/parametermanager.h"
#include "params/systemparameters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kMaxDetections = CustomProcess::kSteps;

// The names an installation may give its inputs and outputs in this mode, Chinese in every
// language: they name the machine's own signals as its plates and documents do. Index 1 of the
// inputs is the safety door and index 2 of the outputs the alarm: the cycle gives those two
// signals their fixed roles whatever the process calls them.
const char *const kInputVocabulary[] = {"开模到位", "安全门",  "安全门关", "安全门开", "顶针退",
                                        "顶针进",   "开模阀",  "机械手",   "复位键",   "滑块退",
                                        "机手上行", "中子A进", "中子A退",  "中子B进",  "中子B退",
                                        "中子C进",  "中子C退"};
const char *const kOutputVocabulary[] = {"允许合模", "允许顶针", "警报",     "中子A进",
                                         "中子A退",  "中子B进",  "中子B退",  "中子C进",
                                         "中子C退",  "允许绞牙", "允许旋转", "允许左移",
                                         "允许右移", "允许移模", "机手动作"};
constexpr int kSafetyDoorInput = 1;
constexpr int kAlarmOutput = 2;

// Turns the UTF-8 literals into a QStringList with the same indices.
QStringList vocabulary(const char *const *texts, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromUtf8(texts[i]);
    return list;
}

// A JSON number that is a whole number of a sensible size.
bool wholeNumber(const QJsonValue &stored, int *value)
{
    // Anything other than a JSON number fails the isDouble() test. The range limit keeps the int
    // conversion in range; for example, 3.0 is accepted, while 2.5 and 2e6 are refused.
    const double number = stored.toDouble(0.5);
    if (!stored.isDouble() || number != std::floor(number) || std::abs(number) > 1e6)
        return false;
    *value = int(number);
    return true;
}

// A stored whole number; a missing key keeps value. False when the key holds anything else.
bool readInt(const QJsonObject &object, const QString &key, int *value)
{
    const QJsonValue stored = object.value(key);
    return stored.isUndefined() || wholeNumber(stored, value);
}

bool readIntList(const QJsonObject &object, const QString &key, QList<int> *values)
{
    // A missing key leaves the list untouched and counts as success; values are appended, so
    // callers clear the list first.
    const QJsonValue stored = object.value(key);
    if (stored.isUndefined())
        return true;
    if (!stored.isArray())
        return false;
    for (const QJsonValue &element : stored.toArray()) {
        int value = 0;
        if (!wholeNumber(element, &value))
            return false;
        values->append(value);
    }
    return true;
}

QString badKey(int step, const QString &key)
{
    // A step of -1 names a top-level key; any other step is shown counted from 1.
    return step < 0 ? QObject::tr("“%1”的值无效").arg(key)
                    : QObject::tr("第%1步的“%2”无效").arg(step + 1).arg(key);
}

bool readInfo(const QJsonValue &element, int step, DetectInfo *info, QString *error)
{
    if (!element.isObject()) {
        *error = QObject::tr("第%1步不是一个对象").arg(step + 1);
        return false;
    }
    const QJsonObject object = element.toObject();
    // A step without an outputType gets NoCut; the other fields keep the values the caller put in
    // info.
    int outputType = int(OutputType::NoCut);
    for (const auto &[key, value] : {std::pair {QStringLiteral("detectIndex"), &info->detectIndex},
                                     std::pair {QStringLiteral("trigSignal"), &info->trigSignal},
                                     std::pair {QStringLiteral("outputType"), &outputType}}) {
        if (!readInt(object, key, value)) {
            *error = badKey(step, key);
            return false;
        }
    }
    // Only values from NoCut up to CutOnNg are accepted, before the int is cast to the enum.
    if (outputType < int(OutputType::NoCut) || outputType > int(OutputType::CutOnNg)) {
        *error = QObject::tr("第%1步的输出方式%2不存在").arg(step + 1).arg(outputType);
        return false;
    }
    info->outputType = OutputType(outputType);
    const QJsonValue inOrder = object.value(QStringLiteral("isInOrder"));
    if (!inOrder.isUndefined() && !inOrder.isBool()) {
        *error = badKey(step, QStringLiteral("isInOrder"));
        return false;
    }
    // A missing isInOrder keeps the caller's value.
    info->isInOrder = inOrder.toBool(info->isInOrder);
    // Cleared because readIntList() appends.
    info->outputs.clear();
    if (!readIntList(object, QStringLiteral("outputs"), &info->outputs)) {
        *error = badKey(step, QStringLiteral("outputs"));
        return false;
    }
    return true;
}

QJsonArray toArray(const QList<int> &values)
{
    QJsonArray array;
    for (int value : values)
        array.append(value);
    return array;
}

} // namespace

bool DetectInfo::operator==(const DetectInfo &other) const
{
    return detectIndex == other.detectIndex && trigSignal == other.trigSignal
            && isInOrder == other.isInOrder && outputs == other.outputs
            && outputType == other.outputType;
}

CustomProcess &CustomProcess::instance()
{
    // Created on the first call and shared by every later caller.
    static CustomProcess *process = new CustomProcess;
    return *process;
}

CustomProcess::CustomProcess()
    : m_detectInfos(defaultInfos()),
      m_inputVocabulary(vocabulary(kInputVocabulary, std::size(kInputVocabulary))),
      m_outputVocabulary(vocabulary(kOutputVocabulary, std::size(kOutputVocabulary))),
      m_safetyDoorName(m_inputVocabulary.at(kSafetyDoorInput)),
      m_alarmName(m_outputVocabulary.at(kAlarmOutput))
{ }

// One step per slot, each running the detection of its own index, with every other field at its
// default.
QList<DetectInfo> CustomProcess::defaultInfos()
{
    QList<DetectInfo> infos;
    for (int i = 0; i < kSteps; ++i) {
        DetectInfo info;
        info.detectIndex = i;
        infos << info;
    }
    return infos;
}

bool CustomProcess::parse(const QByteArray &text, Config *config, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // A syntax error reports the character offset, and a valid document that is not an object gets
    // its own message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError
                ? QObject::tr("JSON格式错误（第%1个字符）：%2")
                          .arg(parseError.offset)
                          .arg(parseError.errorString())
                : QObject::tr("JSON文本不是一个对象");
        return false;
    }
    const QJsonObject object = document.object();
    // A missing detectCount keeps the value already in config.
    if (!readInt(object, QStringLiteral("detectCount"), &config->detectCount)) {
        *error = badKey(-1, QStringLiteral("detectCount"));
        return false;
    }
    const QJsonValue infos = object.value(QStringLiteral("detectInfos"));
    if (!infos.isUndefined() && !infos.isArray()) {
        *error = badKey(-1, QStringLiteral("detectInfos"));
        return false;
    }
    config->detectInfos.clear();
    const QJsonArray elements = infos.toArray();
    for (int step = 0; step < elements.size(); ++step) {
        DetectInfo info;
        // A step that gives no detectIndex runs the detection of its own position, or detection 0
        // past kSteps.
        info.detectIndex = step < kSteps ? step : 0;
        if (!readInfo(elements.at(step), step, &info, error))
            return false;
        config->detectInfos << info;
    }
    // Entries a short list lacks run detection 0, like the entries of an empty process; they
    // count only when the count reaches them, and then as a second use of detection 0.
    while (config->detectInfos.size() < kSteps)
        config->detectInfos << DetectInfo {};
    // Each list is cleared before reading, so a missing key leaves it empty.
    for (const auto &[key, list] :
         {std::pair {QStringLiteral("inputNameIndexs"), &config->inputNameIndexs},
          std::pair {QStringLiteral("outputNameIndexs"), &config->outputNameIndexs},
          std::pair {QStringLiteral("nouseProcessIndex"), &config->nouseProcessIndex}}) {
        list->clear();
        if (!readIntList(object, key, list)) {
            *error = badKey(-1, key);
            return false;
        }
    }
    *error = stepFault(config->detectCount, config->detectInfos);
    return error->isEmpty();
}

QString CustomProcess::stepFault(int detectCount, const QList<DetectInfo> &infos)
{
    // The range checks cover every step, but duplicates and the clamp rule only cover the first
    // detectCount steps. Example: with a count of 2 and steps running detections 0, 0 and 5, the
    // result is "detection 0 used twice", while a step past the count with an out-of-range trigger
    // input is refused.
    if (detectCount < kMinDetections || detectCount > kMaxDetections)
        return QObject::tr("检测次数%1不在%2~%3之间")
                .arg(detectCount)
                .arg(kMinDetections)
                .arg(kMaxDetections);
    if (infos.size() < detectCount)
        return QObject::tr("只设定了%1步，少于检测次数%2").arg(infos.size()).arg(detectCount);
    QList<int> detections;
    bool drivesClamp = false;
    for (int step = 0; step < infos.size(); ++step) {
        const DetectInfo &info = infos.at(step);
        if (info.detectIndex < 0 || info.detectIndex >= kMaxDetections)
            return QObject::tr("第%1步的检测序号%2不在0~%3之间")
                    .arg(step + 1)
                    .arg(info.detectIndex)
                    .arg(kMaxDetections - 1);
        if (info.trigSignal < 0 || info.trigSignal >= kSignals)
            return QObject::tr("第%1步的触发输入%2不在0~%3之间")
                    .arg(step + 1)
                    .arg(info.trigSignal)
                    .arg(kSignals - 1);
        for (int output : info.outputs) {
            if (output < 0 || output >= kSignals)
                return QObject::tr("第%1步的输出%2不在0~%3之间")
                        .arg(step + 1)
                        .arg(output)
                        .arg(kSignals - 1);
        }
        if (step >= detectCount)
            continue;
        if (detections.contains(info.detectIndex))
            return QObject::tr("检测序号%1被用了两次").arg(info.detectIndex);
        detections << info.detectIndex;
        // A step counts only when it cuts in some way and lists the clamp output among its
        // outputs.
        drivesClamp = drivesClamp
                || (info.outputType != OutputType::NoCut && info.outputs.contains(kClampOutput));
    }
    // Without a step that withholds the clamp permit the mould would close on whatever the
    // cameras found.
    if (!drivesClamp)
        return QObject::tr("没有一步控制允许合模");
    return QString();
}

bool CustomProcess::load(QSqlDatabase database)
{
    // The old refusal is kept only to decide whether to signal a change.
    const QString before = std::exchange(m_refusal, QString());
    // The defaults are installed first, so a refused or empty row leaves the default steps in
    // place.
    take(Config {kMinDetections, defaultInfos(), {}, {}, {}});
    QString refusal;
    const QByteArray text =
            ParameterManager::readRow(database, rowName()).value_or(QString()).toUtf8();
    Config config;
    if (text.trimmed().isEmpty()) {
        // A new row, or one made and never written: it gets the defaults.
        save(database);
    } else if (parse(text, &config, &refusal)) {
        take(config);
    } else {
        qCritical("The stored custom IO process is refused: %s", qUtf8Printable(refusal));
    }
    // Without a parse error, whichever steps are now installed are checked, so the refusal always
    // describes them.
    if (refusal.isEmpty())
        refusal = stepFault(m_detectCount, m_detectInfos);
    m_refusal = refusal;
    if (m_refusal != before)
        emit sigRefusalChanged();
    // The run state is rebuilt: the queue from the new steps, with nothing armed and no requested
    // trigger.
    reset();
    m_activeDetections.clear();
    m_requestedTrigger = -1;
    return usable();
}

// The name lists are padded and the fixed door and alarm names are set by setNameIndexs().
void CustomProcess::take(const Config &config)
{
    m_detectCount = config.detectCount;
    m_detectInfos = config.detectInfos;
    m_nouseProcessIndex = config.nouseProcessIndex;
    setNameIndexs(config.inputNameIndexs, config.outputNameIndexs);
}

QByteArray CustomProcess::toJson() const
{
    QJsonArray infos;
    for (const DetectInfo &info : m_detectInfos) {
        // The keys and types match what parse() reads, so a saved process loads back the same way.
        infos.append(QJsonObject {{QStringLiteral("detectIndex"), info.detectIndex},
                                  {QStringLiteral("trigSignal"), info.trigSignal},
                                  {QStringLiteral("isInOrder"), info.isInOrder},
                                  {QStringLiteral("outputs"), toArray(info.outputs)},
                                  {QStringLiteral("outputType"), int(info.outputType)}});
    }
    const QJsonObject object {{QStringLiteral("detectCount"), m_detectCount},
                              {QStringLiteral("detectInfos"), infos},
                              {QStringLiteral("inputNameIndexs"), toArray(m_inputNameIndexs)},
                              {QStringLiteral("outputNameIndexs"), toArray(m_outputNameIndexs)},
                              {QStringLiteral("nouseProcessIndex"), toArray(m_nouseProcessIndex)}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool CustomProcess::save(QSqlDatabase database, QString *error)
{
    // The error pointer may be null.
    if (!usable()) {
        if (error)
            *error = QObject::tr("存储的自定义IO流程无效，请先重新设定检测步骤");
        return false;
    }
    return ParameterManager::storeRow(database, rowName(), QString::fromUtf8(toJson()), error);
}

void CustomProcess::setRefusal(const QString &refusal)
{
    // The signal fires only on a real change.
    if (refusal == m_refusal)
        return;
    m_refusal = refusal;
    emit sigRefusalChanged();
}

void CustomProcess::reset()
{
    // Only the first detectCount steps that are in order and not switched off are queued, in their
    // list order.
    m_orderQueue = m_detectInfos.mid(0, m_detectCount);
    m_orderQueue.erase(std::remove_if(m_orderQueue.begin(), m_orderQueue.end(),
                                      [this](const DetectInfo &info) {
                                          return !info.isInOrder
                                                  || m_nouseProcessIndex.contains(info.detectIndex);
                                      }),
                       m_orderQueue.end());
}

bool CustomProcess::trigger(int input)
{
    // A refused process arms nothing: no cycle starts and the clamp permit stays withheld.
    if (!usable())
        return false;
    // While steps are armed, only the first armed step's input starts anything, and nothing new is
    // armed.
    if (!m_activeDetections.isEmpty())
        return input == m_activeDetections.first().trigSignal;
    // In-order steps with the same input are armed together.
    while (!m_orderQueue.isEmpty() && m_orderQueue.first().trigSignal == input)
        m_activeDetections << m_orderQueue.takeFirst();
    // When no queued step matches, every out-of-order step within the count that uses this input
    // is armed; these steps never leave m_detectInfos, so they can be armed again on later
    // triggers.
    if (m_activeDetections.isEmpty()) {
        for (const DetectInfo &info : m_detectInfos.mid(0, m_detectCount)) {
            if (info.trigSignal == input && !info.isInOrder)
                m_activeDetections << info;
        }
    }
    return !m_activeDetections.isEmpty();
}

void CustomProcess::advance()
{
    // When nothing is armed and nothing is queued, the round starts over from a fresh queue.
    if (!m_activeDetections.isEmpty())
        m_activeDetections.removeFirst();
    if (m_activeDetections.isEmpty() && m_orderQueue.isEmpty())
        reset();
}

DetectInfo CustomProcess::firstArmed() const
{
    // A default step is returned when nothing is armed.
    return m_activeDetections.isEmpty() ? DetectInfo {} : m_activeDetections.first();
}

DetectInfo CustomProcess::infoAt(int index) const
{
    // An index outside the list gives a default step.
    return index >= 0 && index < m_detectInfos.size() ? m_detectInfos.at(index) : DetectInfo {};
}

QList<OutputAction> CustomProcess::actions(const DetectInfo &step, bool withheld) const
{
    // One action per listed output, each with the same withheld flag.
    QList<OutputAction> list;
    for (int output : step.outputs)
        list << OutputAction {output, withheld};
    return list;
}

QList<DetectInfo> CustomProcess::stepsInUse() const
{
    QList<DetectInfo> steps;
    for (const DetectInfo &info : m_detectInfos.mid(0, m_detectCount)) {
        if (!m_nouseProcessIndex.contains(info.detectIndex))
            steps << info;
    }
    return steps;
}

// The armed steps are cleared first; if no step in use has this detection, nothing is armed and
// the queue is left as it was.
void CustomProcess::resumeAt(int detectIndex)
{
    if (!usable())
        return;
    m_activeDetections.clear();
    const QList<DetectInfo> steps = stepsInUse();
    for (int i = 0; i < steps.size(); ++i) {
        if (steps.at(i).detectIndex != detectIndex)
            continue;
        m_activeDetections << steps.at(i);
        // The queue becomes the later in-order steps that follow the resumed one.
        m_orderQueue.clear();
        for (const DetectInfo &later : steps.mid(i + 1)) {
            if (later.isInOrder)
                m_orderQueue << later;
        }
        return;
    }
}

quint16 CustomProcess::permitOutputs() const
{
    // Each output that a cutting step in use drives sets its bit, except the alarm. Example:
    // outputs 0 and 1 give 0b11.
    quint16 outputs = 0;
    for (const DetectInfo &info : stepsInUse()) {
        if (info.outputType == OutputType::NoCut)
            continue;
        for (int output : info.outputs) {
            if (output >= 0 && output < kSignals && output != kAlarmOutput)
                outputs |= quint16(1u << output);
        }
    }
    return outputs;
}

bool CustomProcess::startWithholdsClamp(int input) const
{
    if (!usable())
        return false;
    // What trigger(input) would arm now, on copies of the queues.
    QList<DetectInfo> active = m_activeDetections;
    QList<DetectInfo> queue = m_orderQueue;
    if (!active.isEmpty()) {
        if (input != active.first().trigSignal)
            return false;
    } else {
        while (!queue.isEmpty() && queue.first().trigSignal == input)
            active << queue.takeFirst();
        if (active.isEmpty()) {
            for (const DetectInfo &info : m_detectInfos.mid(0, m_detectCount)) {
                if (info.trigSignal == input && !info.isInOrder)
                    active << info;
            }
        }
    }
    // The check is true only when the start withholds the clamp output.
    return startActions(active, queue).contains(OutputAction {kClampOutput, true});
}

int CustomProcess::clampDetection() const
{
    // When several steps qualify, the last one in use wins; -1 means none does.
    int detection = -1;
    for (const DetectInfo &info : stepsInUse()) {
        if (info.outputType != OutputType::NoCut && info.outputs.contains(kClampOutput))
            detection = info.detectIndex;
    }
    return detection;
}

QList<OutputAction> CustomProcess::startOutputs() const
{
    return startActions(m_activeDetections, m_orderQueue);
}

QList<OutputAction> CustomProcess::startActions(const QList<DetectInfo> &active,
                                                const QList<DetectInfo> &queue) const
{
    // Only CutSelf and CutAll act at the start, and every other type gives no action.
    if (active.isEmpty())
        return {};
    const DetectInfo &step = active.first();
    if (step.outputType == OutputType::CutSelf)
        return actions(step, true);
    if (step.outputType != OutputType::CutAll)
        return {};
    // The permits of every step still to come are withheld too: a later step must not find its
    // permit given before it has judged.
    QList<OutputAction> list;
    for (const QList<DetectInfo> *pending : {&active, &queue}) {
        for (const DetectInfo &info : *pending) {
            // Example: a CutAll step running detection 1, with detections 0 and 2 still pending,
            // withholds the outputs of detections 1 and 2 but not 0.
            if (info.detectIndex >= step.detectIndex)
                list << actions(info, true);
        }
    }
    return list;
}

QList<OutputAction> CustomProcess::directOutputs(const DetectInfo &step) const
{
    // Only a CutSelf step withholds its outputs when it is reached directly.
    return step.outputType == OutputType::CutSelf ? actions(step, true) : QList<OutputAction> {};
}

QList<OutputAction> CustomProcess::okOutputs(const DetectInfo &step) const
{
    // On a good verdict, any step that cuts releases its outputs.
    return step.outputType == OutputType::NoCut ? QList<OutputAction> {} : actions(step, false);
}

QList<OutputAction> CustomProcess::ngOutputs(const DetectInfo &step) const
{
    // Only a CutOnNg step withholds on a bad verdict.
    return step.outputType == OutputType::CutOnNg ? actions(step, true) : QList<OutputAction> {};
}

void CustomProcess::setSteps(int detectCount, const QList<DetectInfo> &infos)
{
    // Callers must pass a process that stepFault() accepts; the armed steps are kept, and only the
    // queue is rebuilt.
    Q_ASSERT(stepFault(detectCount, infos).isEmpty());
    m_detectCount = detectCount;
    m_detectInfos = infos;
    reset();
    setRefusal(QString());
}

void CustomProcess::setNameIndexs(const QList<int> &inputs, const QList<int> &outputs)
{
    m_inputNameIndexs = inputs;
    m_outputNameIndexs = outputs;
    // Short lists are padded with name 0 up to kSignals entries.
    while (m_inputNameIndexs.size() < kSignals)
        m_inputNameIndexs << 0;
    while (m_outputNameIndexs.size() < kSignals)
        m_outputNameIndexs << 0;
    // The safety door input and alarm output always get their fixed names, whatever the caller
    // gave.
    m_inputNameIndexs[kSafetyDoorInput] = int(m_inputVocabulary.indexOf(m_safetyDoorName));
    m_outputNameIndexs[kAlarmOutput] = int(m_outputVocabulary.indexOf(m_alarmName));
}

QString CustomProcess::inputNameOf(int i) const
{
    // A missing position or an index outside the vocabulary gives an empty name.
    return m_inputVocabulary.value(m_inputNameIndexs.value(i, -1));
}

QString CustomProcess::outputNameOf(int i) const
{
    return m_outputVocabulary.value(m_outputNameIndexs.value(i, -1));
}

IoNames CustomProcess::ioNames() const
{
    IoNames names;
    for (int i = 0; i < IoNames::kCount; ++i) {
        names.inputs[size_t(i)] = inputNameOf(i);
        names.outputs[size_t(i)] = outputNameOf(i);
    }
    return names;
}

SystemParameters::DetectionArray CustomProcess::detectionEnables(int detectCount,
                                                                 const SystemParameters &record)
{
    SystemParameters::DetectionArray enables {};
    // The first detectCount detections are enabled, and then detections 0 and 1 follow the
    // record's switches. Example: a count of 3 gives the record's two switches, then 1, then 0 for
    // the rest.
    for (int i = 0; i < kSteps; ++i)
        enables[size_t(i)] = detectCount > i ? 1 : 0;
    enables[0] = record.productDetectionEnabled ? 1 : 0;
    enables[1] = record.secondDetectionEnabled ? 1 : 0;
    return enables;
}

void CustomProcess::applyDetectionSettings(SystemParameters &record) const
{
    // Sets detectionCount to the process's count and the record's enables to match it.
    detectionCount = m_detectCount;
    record.detectionEnabled = detectionEnables(m_detectCount, record);
}

bool CustomProcess::followSwitchedOff(const SystemParameters &record,
                                      const SystemParameters &before)
{
    // The switched-off list is rebuilt from the two switches alone; the result reports whether
    // either switch differs from before.
    m_nouseProcessIndex.clear();
    if (!record.productDetectionEnabled)
        m_nouseProcessIndex << 0;
    if (!record.secondDetectionEnabled)
        m_nouseProcessIndex << 1;
    return bool(record.productDetectionEnabled) != bool(before.productDetectionEnabled)
            || bool(record.secondDetectionEnabled) != bool(before.secondDetectionEnabled);
}
