/*
 * Ties each position of the integer rows of table sysparam to a field of a SystemParameters
 * record, so that loading and saving go through the same table. rows() drives a RowBuilder over
 * the record, appending one Row per key and one int pointer per position, with reserved positions
 * drawn from record.reserved in sequence. parse() writes stored numbers through those pointers and
 * format() reads them back as text, so the record must outlive the rows it was built from. The key
 * lists and the inserted values give the order of rows and the defaults for rows a fresh database
 * may lack.
 */
#include "params/parameterrows.h"

#include "base/globals.h"

namespace ParameterRows {

namespace {

// The one text row; it appears in both key orders but never in rows(), which builds integer rows
// only.
const QString kPassword = QStringLiteral("password");

// Collects the positions of one row. Reserved positions take the record's reserved slots in
// the order rows are built, which is why rows() must list them in load order.
class RowBuilder
{
public:
    // Keeps references to the record and the result vector, so neither may go before the builder
    // does.
    RowBuilder(SystemParameters &record, QVector<Row> &rows) : m_record(record), m_rows(rows) { }

    // Each later field() appends to this last row, so a row() call must come before the first
    // field().
    RowBuilder &row(const QString &key)
    {
        m_rows.append({key, {}});
        return *this;
    }
    // Stores the address, not the value: parse() later writes through it and format() reads
    // through it.
    RowBuilder &field(int &value)
    {
        m_rows.last().positions.append(&value);
        return *this;
    }
    // Appends values[first] to values[first + count - 1]; fields(r.exposeTime, 4, 2) adds
    // exposeTime[4] and exposeTime[5]. first + count must not exceed N.
    template<std::size_t N>
    RowBuilder &fields(std::array<int, N> &values, int first, int count)
    {
        for (int i = first; i < first + count; ++i)
            field(values[i]);
        return *this;
    }
    // Each call continues from where the previous one stopped, so how many reserved positions come
    // earlier fixes which slots a row gets.
    RowBuilder &reserved(int count)
    {
        for (int i = 0; i < count; ++i)
            field(m_record.reserved.at(m_nextReserved++));
        return *this;
    }
    int reservedUsed() const { return m_nextReserved; }

private:
    SystemParameters &m_record;
    QVector<Row> &m_rows;
    int m_nextReserved = 0;
};

// "v v v ... v", count times.
QString repeated(QChar value, int count)
{
    return (QString(value) + QLatin1Char(' ')).repeated(count).trimmed();
}

} // namespace

// use only picks the field behind position 1 of "numFailDetect": a load reads it into
// detectionMode, a save writes it from detectionModeSetting, so a changed setting is stored
// without changing the mode a running record holds.
QVector<Row> rows(SystemParameters &r, Use use)
{
    QVector<Row> result;
    RowBuilder b(r, result);
    b.row(QStringLiteral("trigInDelay")).fields(r.trigInDelay, 0, 8);
    // The eight-value arrays are split over several rows: here positions 0 to 3, with 4 and 5 in
    // "system5" and 6 and 7 in "system6". The same holds for adjustPlus, sharp and contrast.
    b.row(QStringLiteral("exposeTime")).fields(r.exposeTime, 0, 4);
    b.row(QStringLiteral("adjustPlus")).fields(r.adjustPlus, 0, 4);
    b.row(QStringLiteral("numFailDetect"))
            .field(use == Use::Load ? r.detectionMode : r.detectionModeSetting)
            .field(r.detectionSubMode)
            .field(r.autoExposure)
            .field(r.autoShading)
            .reserved(1)
            .field(r.blackAreaEnabled)
            .field(r.whiteAreaEnabled)
            .field(r.similarityEnabled);
    b.row(QStringLiteral("numAllDetect")).fields(r.gamma, 0, 8);
    b.row(QStringLiteral("isPswUsed")).field(r.isPswUsed);
    b.row(QStringLiteral("system1"))
            .field(r.semiAuto)
            .field(r.productDetectionEnabled)
            .field(r.syncMouldWithProduct)
            .field(r.motionCorrection)
            .field(r.stopClampWhenStopped)
            .field(r.preCutClamp)
            .field(r.mouldRecheckCount)
            .field(r.okImageRecords)
            .field(r.secondDetectionEnabled);
    // Position 13 points at languageIndex, which is not part of the record, so parsing this row
    // into any record changes that process-wide value, and saving any record writes the current
    // one.
    b.row(QStringLiteral("system2"))
            .field(r.cutEjectorWhenClamping)
            .field(r.maxTemplates)
            .field(r.minSpot)
            .field(r.ngImageRecords)
            .field(r.ejectorPulse)
            .field(r.clampPulse)
            .field(r.ejectorPulseOnProductNg)
            .field(r.cutClampAfterMouldOk)
            .field(r.noEjectorControlInProduct)
            .field(r.noDetectPassword)
            .field(r.addTemplatePassword)
            .reserved(1)
            .field(languageIndex)
            .field(r.output4UsedAs)
            .field(r.maxOffset)
            .field(r.screenOffSeconds)
            .field(r.grabSpeed)
            .field(r.inputTimeout);
    b.row(QStringLiteral("system3"))
            .field(r.input4UsedAs)
            .field(r.safetyDoorClearsAlarm)
            .field(r.amplify)
            .field(r.defectAlgorithmEnabled)
            .field(r.spotAlgorithmEnabled)
            .field(r.ignoreAreaEnabled)
            .field(r.positionAreaEnabled)
            .field(r.showAllAlgorithmParameters)
            .field(r.autoLogoutSeconds)
            .reserved(1)
            .field(r.safetyDoorTriggersDetection);
    b.row(QStringLiteral("system4"))
            .field(r.templateAutoUpdate)
            .field(r.filterSize)
            .field(r.alarmArea);
    b.row(QStringLiteral("system5"))
            .fields(r.exposeTime, 4, 2)
            .fields(r.adjustPlus, 4, 2)
            .fields(r.sharp, 4, 2)
            .fields(r.contrast, 4, 2)
            .field(r.okNgOutputPulses)
            .field(r.rotationAngle)
            .field(r.cutEjectorOnProductAlarm)
            .field(r.externalTrigger)
            .field(r.cutClampOnMouldAlarm);
    b.row(QStringLiteral("system6"))
            .fields(r.exposeTime, 6, 2)
            .fields(r.adjustPlus, 6, 2)
            .fields(r.sharp, 6, 2)
            .fields(r.contrast, 6, 2)
            .field(r.debounceTime)
            .field(r.statisticsEnabled)
            .reserved(1)
            .field(r.stopDetectPassword);
    b.row(QStringLiteral("sharp")).fields(r.sharp, 0, 4);
    b.row(QStringLiteral("contrast")).fields(r.contrast, 0, 4);
    // outputInitialState is spread over positions 5 to 7 (indices 0 to 2), 9 (index 3) and 15
    // (index 4), for 20 positions in all; the inserted "system7" value sets position 7, so a fresh
    // row starts outputInitialState[2] at 1.
    b.row(QStringLiteral("system7"))
            .field(r.ioPort)
            .reserved(1)
            .field(r.grayChannel)
            .field(r.showManualSnapshot)
            .fields(r.outputInitialState, 0, 3)
            .field(r.noLensOptimization)
            .field(r.outputInitialState[3])
            .field(r.showFactoryParameters)
            .field(r.templateIsNgImage)
            .reserved(1)
            .field(r.realtimeRoiDisplay)
            .reserved(1)
            .field(r.outputInitialState[4])
            .field(r.alarmDuration)
            .field(r.imageZoom)
            .reserved(1)
            .field(r.showAlgorithmHelp)
            .field(r.whiteNumberEnabled);
    // Eight reserved positions come before "system8": one each in "numFailDetect", "system2",
    // "system3", "system6" and four in "system7". The assert ties that count to System8Position1,
    // so adding or removing a reserved position above shifts every later slot and trips it in
    // debug builds.
    Q_ASSERT(b.reservedUsed() == ReservedSlot::System8Position1);
    b.row(QStringLiteral("system8"))
            .reserved(17)
            .field(r.cutEjectorAfterProductOk)
            .field(r.logEnabled)
            .field(r.matchTemplateBrightness);
    b.row(QStringLiteral("system9"))
            .reserved(8)
            .field(r.registrationMethod)
            .field(r.temperatureAlarmEnabled)
            .fields(r.distance, 0, 8)
            .field(r.continuousTimedDetection)
            .field(r.temperatureWaveform);
    // Positions 17 to 20 hold temperatureRange[0..3]; the next row carries indices 4 to 7 after
    // its own 16 reserved positions.
    b.row(QStringLiteral("system10")).reserved(16).fields(r.temperatureRange, 0, 4);
    b.row(QStringLiteral("system11")).reserved(16).fields(r.temperatureRange, 4, 4);
    b.row(QStringLiteral("system12"))
            .field(r.angleCorrectionEnabled)
            .fields(r.coverDelay, 0, 8)
            .field(r.separateDetectionSignals)
            .field(r.temperatureAlarmNoStop)
            .field(r.recordIntervalMinutes)
            .fields(r.colorCamera, 0, 8);
    b.row(QStringLiteral("mirror")).fields(r.mirrorHorizontal, 0, 8).fields(r.mirrorVertical, 0, 8);
    b.row(QStringLiteral("enable")).fields(r.cameraEnabled, 0, 8);
    // In all 65 reserved positions are used: 8 above, then 17, 8, 16 and 16 in "system8" to
    // "system11".
    Q_ASSERT(b.reservedUsed() == ReservedSlot::Count);
    return result;
}

// Differs from saveOrder() only in where "sharp" and "contrast" come: after "system6" here, right
// after "exposeTime" there.
const QStringList &loadOrder()
{
    static const QStringList keys = {
            QStringLiteral("trigInDelay"),
            QStringLiteral("exposeTime"),
            QStringLiteral("adjustPlus"),
            QStringLiteral("numFailDetect"),
            QStringLiteral("numAllDetect"),
            QStringLiteral("isPswUsed"),
            kPassword,
            QStringLiteral("system1"),
            QStringLiteral("system2"),
            QStringLiteral("system3"),
            QStringLiteral("system4"),
            QStringLiteral("system5"),
            QStringLiteral("system6"),
            QStringLiteral("sharp"),
            QStringLiteral("contrast"),
            QStringLiteral("system7"),
            QStringLiteral("system8"),
            QStringLiteral("system9"),
            QStringLiteral("system10"),
            QStringLiteral("system11"),
            QStringLiteral("system12"),
            QStringLiteral("mirror"),
            QStringLiteral("enable"),
    };
    return keys;
}

const QStringList &saveOrder()
{
    static const QStringList keys = {
            QStringLiteral("trigInDelay"),
            QStringLiteral("exposeTime"),
            QStringLiteral("sharp"),
            QStringLiteral("contrast"),
            QStringLiteral("adjustPlus"),
            QStringLiteral("numFailDetect"),
            QStringLiteral("numAllDetect"),
            QStringLiteral("isPswUsed"),
            kPassword,
            QStringLiteral("system1"),
            QStringLiteral("system2"),
            QStringLiteral("system3"),
            QStringLiteral("system4"),
            QStringLiteral("system5"),
            QStringLiteral("system6"),
            QStringLiteral("system7"),
            QStringLiteral("system8"),
            QStringLiteral("system9"),
            QStringLiteral("system10"),
            QStringLiteral("system11"),
            QStringLiteral("system12"),
            QStringLiteral("mirror"),
            QStringLiteral("enable"),
    };
    return keys;
}

// Only as many positions as given are touched; stored fields past them are ignored. A readable
// field sets its position, an absent one (the row is shorter) gives 0 through value_or, an
// unreadable one keeps the old value: "5 x" into two positions sets the first to 5 and leaves the
// second alone.
void parse(const StoredNumbers &stored, const QVector<int *> &positions)
{
    for (int i = 0; i < positions.size(); ++i) {
        if (!stored.isUnreadable(i))
            *positions.at(i) = stored.number(i).value_or(0);
    }
}

// Always one number per position, joined by single spaces, so a save writes the full count;
// positions holding 3, 0 and 12 give "3 0 12".
QString format(const QVector<int *> &positions)
{
    QStringList numbers;
    numbers.reserve(positions.size());
    for (const int *value : positions)
        numbers.append(QString::number(*value));
    return numbers.join(QLatin1Char(' '));
}

const QStringList &insertedWhenMissing()
{
    static const QStringList keys = {
            QStringLiteral("system7"),  QStringLiteral("system8"),  QStringLiteral("system9"),
            QStringLiteral("system10"), QStringLiteral("system11"), QStringLiteral("system12"),
            QStringLiteral("mirror"),   QStringLiteral("enable"),
    };
    return keys;
}

// Each value has as many numbers as its row has positions: "system7" 20, "mirror" 16 (eight
// horizontal then eight vertical), "enable" 8 with every camera enabled, and the 20 zeros of
// "system8" to "system12" match their 20 positions each.
QString insertedValue(const QString &key)
{
    if (key == QLatin1String("system7"))
        return QStringLiteral("0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0");
    if (key == QLatin1String("mirror"))
        return repeated(QLatin1Char('0'), 16);
    if (key == QLatin1String("enable"))
        return repeated(QLatin1Char('1'), 8);
    // Reached for "system8" to "system12" and for any key not named above.
    return repeated(QLatin1Char('0'), 20);
}

} // namespace ParameterRows
