/*
 * Parses the scene file's single line into scene, variant and optional camera serial, and picks
 * the variant a given camera should show.
 */
#include "camera/replay/replayscene.h"

#include <QRegularExpression>

namespace {

bool isFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(name).hasMatch();
}

} // namespace

std::optional<ReplayScene> ReplayScene::parse(const QByteArray &content)
{
    const QStringList words =
            QString::fromUtf8(content).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words.size() > 3 || !isFolderName(words[0]) || !isFolderName(words[1]))
        return std::nullopt;
    ReplayScene parsed;
    parsed.scene = words[0];
    parsed.variant = words[1];
    if (words.size() == 3)
        parsed.camera = words[2];
    return parsed;
}

QString ReplayScene::variantFor(const QString &serial) const
{
    // With camera "A", serial "B" gets "good" while "A" gets the variant.
    return camera.isEmpty() || camera == serial ? variant : QStringLiteral("good");
}
