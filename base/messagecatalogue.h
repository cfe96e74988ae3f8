#pragma once

#include <QString>

// The message catalogue: every text the operator sees and every operation-record line, in four
// languages. Code names an entry by its constant and never searches by text; the rows themselves
// live in messagecatalogue_data.inc.
namespace Msg {

enum Entry : int {
#define MM_MESSAGE(name, simplifiedChinese, english, traditionalChinese, japanese) name,
#include "base/messagecatalogue_data.inc"
#undef MM_MESSAGE
    Count
};

} // namespace Msg

namespace MessageCatalogue {

// Converts the whole table from UTF-8 once. Start-up calls it before the first screen is built;
// text() converts on first use anyway, so calling it is about paying the cost at a known time.
void fill();

} // namespace MessageCatalogue

// The entry's text in the current language (languageIndex). Screens and record lines take it at
// the moment they are built or written, so a stored line keeps the language it was written in.
// Inside a widget, whose own text() hides this one, call it as ::text(Msg::...).
QString text(Msg::Entry entry);

// The entry's text in the given language (0 Simplified Chinese, 1 English, 2 Traditional
// Chinese, 3 Japanese); an index outside 0..3 gives Simplified Chinese. The language picker
// lists the four slots of Msg::English this way.
QString text(Msg::Entry entry, int language);
