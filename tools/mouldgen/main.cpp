// mouldgen: writes a deterministic set of mould images for the replay cameras and the
// templates of a demo data folder.

#include "demoregions.h"
#include "demoset.h"
#include "params/systemparameters.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

namespace {

// Accepts only whole numbers within low..high, both ends included; empty or non-numeric text gives
// nullopt.
std::optional<int> count(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

std::optional<QList<QSize>> sizes(const QString &text)
{
    // Digits only, with a lower-case x and nothing else after trimming: "1280x1024" matches,
    // "1280X1024" and "1280 x 1024" do not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    QList<QSize> result;
    // Each comma-separated item must parse: "1280x1024, 640x480" gives two sizes, while a trailing
    // comma leaves an empty item that fails the whole list.
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = pattern.match(item.trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        // Each side is checked against 64..8192, so "32x32" is refused even though it matches the
        // pattern.
        const std::optional<int> width = count(match.captured(1), 64, 8192);
        const std::optional<int> height = count(match.captured(2), 64, 8192);
        if (!width || !height)
            return std::nullopt;
        result << QSize(*width, *height);
    }
    return result;
}

// A comma-separated list of distinct numbers, each low..high.
std::optional<QList<int>> numbers(const QString &text, int low, int high)
{
    QList<int> result;
    for (const QString &item : text.split(QLatin1Char(','))) {
        const std::optional<int> value = count(item.trimmed(), low, high);
        // A repeated value fails the whole list, so "2,3,2" is rejected at its third item; empty
        // text leaves one empty item, which count rejects.
        if (!value || result.contains(*value))
            return std::nullopt;
        result << *value;
    }
    return result;
}

// Writes the message with the tool's prefix and gives 2, the status of every failure in main.
int fail(const QString &message)
{
    std::fprintf(stderr, "mouldgen: %s\n", qUtf8Printable(message));
    return 2;
}

// "SHIFT,ANGLE,LIGHT,BLUR", each a number within its range.
std::optional<MouldImageGenerator::Jitter> jitterRanges(const QString &text)
{
    // Needs exactly four parts, each a number from 0 up to the limit at its position: shift 200,
    // angle 45, light 0.9, blur 20.
    const QStringList parts = text.split(QLatin1Char(','));
    const double limits[] = {200, 45, 0.9, 20};
    if (parts.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        // Example: "5,2,0.1,1" passes; "5,2,0.1" has three parts and "5,-2,0.1,1" a negative
        // angle, so both give nullopt.
        if (!ok || values[i] < 0 || values[i] > limits[i])
            return std::nullopt;
    }
    MouldImageGenerator::Jitter jitter;
    jitter.shift = values[0];
    jitter.angle = values[1];
    jitter.light = values[2];
    jitter.blur = values[3];
    return jitter;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mouldgen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Writes mould images for the replay cameras (FOLDER/replay/<serial>/<scene>/"
            "<variant>/frameNNN.png) and the templates of the data folder "
            "(FOLDER/cammer<camera><detection>/template<slot>.bmp). The same options always "
            "give the same images."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The data folder."));
    const QCommandLineOption camerasOption(QStringLiteral("cameras"),
                                           QStringLiteral("Number of cameras (1..99)."),
                                           QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption sizeOption(
            QStringLiteral("size"),
            QStringLiteral("Frame size WxH, or a comma-separated list taken in turn by the "
                           "cameras (64..8192 each way)."),
            QStringLiteral("WxH"), QStringLiteral("1280x1024"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption goodOption(QStringLiteral("good-frames"),
                                        QStringLiteral("Good frames per scene (1..500)."),
                                        QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption faultOption(QStringLiteral("fault-frames"),
                                         QStringLiteral("Frames per fault (0..500)."),
                                         QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption templatesOption(
            QStringLiteral("templates"),
            QStringLiteral("Template slots per detection for the first 8 cameras (0..100)."),
            QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption prefixOption(
            QStringLiteral("prefix"),
            QStringLiteral("Serial prefix; the serial is the prefix and the camera number in two "
                           "digits, and binds to a screen position only with 9 or more "
                           "characters."),
            QStringLiteral("TEXT"), QStringLiteral("REPLAYCAM"));
    const QCommandLineOption regionsOption(
            QStringLiteral("regions"),
            QStringLiteral("Also give the folder's PARAM.db a defect region over each cavity in "
                           "the product and mould-cavity detections, set to tell the good "
                           "frames from the faults."));
    const QCommandLineOption jitterOption(
            QStringLiteral("jitter"),
            QStringLiteral("Frames of a shaking press: each frame shifted up to SHIFT pixels and "
                           "turned up to ANGLE degrees either way, its light changed by up to "
                           "LIGHT (0.1 = 10 %) and blurred by up to BLUR pixels, all drawn from "
                           "the seed; the drawn poses go to replay/<serial>/poses.txt."),
            QStringLiteral("SHIFT,ANGLE,LIGHT,BLUR"));
    const QCommandLineOption emptyMouldOption(
            QStringLiteral("empty-mould-detections"),
            QStringLiteral("Further detections that judge the empty mould, as the later steps "
                           "of a custom IO process do: a comma-separated list of detections "
                           "2..7, numbered from 0 as in the region tables and the process (0 "
                           "the product, 1 the mould cavity). They get the empty mould's "
                           "templates and, with --regions, its defect regions."),
            QStringLiteral("LIST"));
    parser.addOption(regionsOption);
    parser.addOption(jitterOption);
    parser.addOption(emptyMouldOption);
    parser.addOptions({camerasOption, sizeOption, seedOption, goodOption, faultOption,
                       templatesOption, prefixOption});
    parser.process(application);

    // Exactly one positional argument is taken: the data folder.
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give exactly one data folder (see --help)"));
    DemoSetOptions options;
    options.folder = parser.positionalArguments().first();

    // Every option is parsed before any is checked, and the checks below report only the first bad
    // one, in this order.
    const std::optional<int> cameras = count(parser.value(camerasOption), 1, 99);
    const std::optional<QList<QSize>> frameSizes = sizes(parser.value(sizeOption));
    bool seedOk = false;
    // The seed takes any unsigned 64-bit number; only text that is not one fails.
    const quint64 seed = parser.value(seedOption).toULongLong(&seedOk);
    const std::optional<int> good = count(parser.value(goodOption), 1, 500);
    const std::optional<int> faults = count(parser.value(faultOption), 0, 500);
    const std::optional<int> templates = count(parser.value(templatesOption), 0, 100);
    const QString prefix = parser.value(prefixOption);
    // One to 61 letters, digits, '-' or '_'; with the two-digit camera number a serial has at most
    // 63 characters.
    static const QRegularExpression folderName(QStringLiteral("^[A-Za-z0-9_-]{1,61}$"));
    if (!cameras)
        return fail(QStringLiteral("--cameras must be a number from 1 to 99"));
    if (!frameSizes)
        return fail(QStringLiteral("--size must be WxH or a list of them, 64..8192 each way"));
    if (!seedOk)
        return fail(QStringLiteral("--seed must be a whole number"));
    if (!good || !faults || !templates)
        return fail(QStringLiteral("--good-frames, --fault-frames or --templates is out of range"));
    if (!folderName.match(prefix).hasMatch())
        return fail(QStringLiteral("--prefix may hold only letters, digits, '-' and '_' "
                                   "(at most 61)"));
    options.cameras = *cameras;
    options.sizes = *frameSizes;
    options.seed = seed;
    options.goodFrames = *good;
    options.faultFrames = *faults;
    options.templates = *templates;
    options.serialPrefix = prefix;
    // Without the option the list stays empty, so only detection 1 judges the empty mould.
    if (parser.isSet(emptyMouldOption)) {
        const std::optional<QList<int>> detections =
                numbers(parser.value(emptyMouldOption), 2, kDetections - 1);
        if (!detections)
            return fail(QStringLiteral("--empty-mould-detections takes distinct detections "
                                       "2..7, separated by commas"));
        options.emptyMouldDetections = *detections;
    }
    // Giving --jitter also turns on the poses file, so the drawn poses can be read back.
    if (parser.isSet(jitterOption)) {
        const std::optional<MouldImageGenerator::Jitter> jitter =
                jitterRanges(parser.value(jitterOption));
        if (!jitter)
            return fail(QStringLiteral("--jitter takes SHIFT,ANGLE,LIGHT,BLUR: shift 0..200 "
                                       "pixels, angle 0..45 degrees, light 0..0.9, blur 0..20"));
        options.jitter = *jitter;
        options.writePoses = true;
    }
    // Only camera 0's serial is checked; with at most 99 cameras every serial has the same
    // two-digit suffix and length, so any prefix of 7 or more characters passes (REPLAYCAM01 has
    // 11).
    if (DemoSet::serial(options, 0).size() < 9)
        std::fprintf(stderr,
                     "mouldgen: serials shorter than 9 characters never bind to a "
                     "screen position\n");

    QString error;
    // Frames and templates are written first and the database only afterwards, so a region failure
    // leaves the images already written.
    if (!DemoSet::write(options, &error))
        return fail(error);
    // The prefix tells a region failure from a file failure; both exit with 2.
    if (parser.isSet(regionsOption) && !DemoRegions::write(options, &error))
        return fail(QStringLiteral("regions: ") + error);
    // Success prints the camera count and the folder to standard output and exits with 0.
    std::printf("mouldgen: %d camera(s) written to %s\n", options.cameras,
                qUtf8Printable(options.folder));
    return 0;
}
