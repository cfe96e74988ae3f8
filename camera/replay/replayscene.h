#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the simulated machine currently shows, as the machine simulator writes it into the scene
// file: one line "<scene> <variant> [<serial>]", e.g. "product good" or "empty stuck-part".
// With a serial only that camera shows the variant and the others show "good".
struct ReplayScene
{
    QString scene = QStringLiteral("product");
    QString variant = QStringLiteral("good");
    QString camera;

    // Scene and variant are folder names: letters, digits, '-' and '_' only. Anything else
    // (a path, an empty line, a single word) is not a scene.
    static std::optional<ReplayScene> parse(const QByteArray &content);

    QString variantFor(const QString &serial) const;

    bool operator==(const ReplayScene &other) const
    {
        return scene == other.scene && variant == other.variant && camera == other.camera;
    }
    bool operator!=(const ReplayScene &other) const { return !(*this == other); }
};
