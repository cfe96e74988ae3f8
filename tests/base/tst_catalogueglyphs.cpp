#include "base/globals.h"
#include "base/messagecatalogue.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QtTest>

namespace {

// The screens ask for "SimHei"; start-up substitutes this face of the panel's CJK font for it.
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
const QString kFontFamily = QStringLiteral("WenQuanYi Zen Hei");

} // namespace

// A character the font lacks is drawn as an empty box on the panel, in whichever language uses
// it, so every character of every catalogue text must have a glyph of its own in that face.
class TestCatalogueGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void everyCatalogueCharacterHasAGlyph();
};

void TestCatalogueGlyphs::everyCatalogueCharacterHasAGlyph()
{
    QVERIFY2(QFile::exists(kFontFile), "the font package fonts-wqy-zenhei is not installed");
    const int id = QFontDatabase::addApplicationFont(kFontFile);
    QVERIFY(id != -1);
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(kFontFamily));

    // Font merging would let a fallback font answer for missing characters.
    QFont font(kFontFamily);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont rawFont = QRawFont::fromFont(font);
    QVERIFY(rawFont.isValid());
    QCOMPARE(rawFont.familyName(), kFontFamily);

    QMap<uint, QStringList> missing;
    for (int entry = 0; entry < Msg::Count; ++entry) {
        for (int language = 0; language < kLanguageCount; ++language) {
            for (const uint character : text(Msg::Entry(entry), language).toUcs4()) {
                if (character == '\r' || character == '\n' || character == ' ')
                    continue;
                if (!rawFont.supportsCharacter(character)) {
                    const QString place = QStringLiteral("entry %1 slot %2 \"%3\"")
                                                  .arg(entry)
                                                  .arg(language)
                                                  .arg(text(Msg::Entry(entry), language));
                    if (!missing[character].contains(place))
                        missing[character] << place;
                }
            }
        }
    }

    QStringList report;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
        report << QStringLiteral("U+%1 '%2' in %3")
                          .arg(it.key(), 4, 16, QLatin1Char('0'))
                          .arg(QString::fromUcs4(&it.key(), 1))
                          .arg(it.value().join(QStringLiteral(", ")));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestCatalogueGlyphs)
#include "tst_catalogueglyphs.moc"
