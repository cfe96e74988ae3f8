#include "base/messagecatalogue.h"

#include "base/globals.h"

#include <array>

namespace {

// Slot order of every row: Simplified Chinese, English, Traditional Chinese, Japanese, which is
// also the order of languageIndex.
const char *const kTexts[Msg::Count][kLanguageCount] = {
#define MM_MESSAGE(name, simplifiedChinese, english, traditionalChinese, japanese)                 \
    {simplifiedChinese, english, traditionalChinese, japanese},
#include "base/messagecatalogue_data.inc"
#undef MM_MESSAGE
};

using Table = std::array<std::array<QString, kLanguageCount>, Msg::Count>;

Table convertedTable()
{
    Table table;
    for (int entry = 0; entry < Msg::Count; ++entry) {
        for (int language = 0; language < kLanguageCount; ++language)
            table[entry][language] = QString::fromUtf8(kTexts[entry][language]);
    }
    return table;
}

// The static is initialised exactly once even when threads race for it, and is only read after
// that, so any thread may ask for texts.
const Table &table()
{
    static const Table converted = convertedTable();
    return converted;
}

} // namespace

void MessageCatalogue::fill()
{
    table();
}

QString text(Msg::Entry entry, int language)
{
    if (entry < 0 || entry >= Msg::Count)
        return QString();
    return table()[entry][sanitizedLanguageIndex(language)];
}

QString text(Msg::Entry entry)
{
    return text(entry, languageIndex);
}
