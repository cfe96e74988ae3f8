/*
 * Lexes each C++ file into identifiers, decoded string literals and punctuation, and scan() walks
 * those tokens for tr(), QT_TR_N* and QT_TRANSLATE_NOOP calls. Every call either becomes a Fault
 * with its line, or its joined literal becomes a TranslatedText. initTestCase scans every .cpp and
 * .h under the listed folders of MM_SOURCE_DIR into m_tree and loads the built translation. The
 * two tree-wide tests turn the faults and the untranslated texts into one log line each through
 * report(). The scanner rows run scan() on small snippets to pin down what it counts as a fault
 * and which texts it records.
 */
#include <QDirIterator>
#include <QTranslator>
#include <QtTest>
#include <cctype>

// Chinese texts in the code reach their English only when they are looked up under the context
// "QObject", the one context of the translation file. A bare tr() inside a Q_OBJECT class looks
// under the class's name and finds nothing, so the English panel silently shows Chinese. These
// tests read the sources and the built translation and catch both the wrong context and a text
// that has no English yet.

namespace {

// Matched as the identifier before "::tr" and passed as the context to QTranslator::translate.
const char *const kContext = "QObject";

struct Token
{
    enum Kind { Identifier, Literal, Punctuation, Other };
    Kind kind = Other;
    QByteArray text; // a literal's runtime value, escapes decoded
    int line = 0;
    QString error; // why a literal could not be decoded
};

// line is the line on which the offending identifier or literal starts.
struct Fault
{
    int line;
    QString what;
};

// source holds the joined literal bytes as they appear in the file, which is UTF-8 for the Chinese
// texts, and is the key looked up in the translation.
struct TranslatedText
{
    int line;
    QByteArray source;
};

struct ScanResult
{
    QVector<Fault> faults;
    QVector<TranslatedText> texts;
};

// The cast keeps bytes above 0x7F, such as those of UTF-8 characters, a valid argument to
// std::isalnum.
bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits C++ source into the tokens the checks need. Comments, character literals and numbers
// (with digit separators) are skipped so that a quote inside them cannot put the scan out of step.
class Lexer
{
public:
    explicit Lexer(const QByteArray &source) : m_s(source) { }

    // The order of the branches matters. Comments are tested before the one-character punctuation
    // fallback, and digits before identifier characters, so "1'000" is skipped as a number rather
    // than read as "1" followed by a character literal.
    QVector<Token> tokens()
    {
        QVector<Token> result;
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            const char next = peek(1);
            // The main loop counts only the line breaks it steps over here. A line comment stops
            // in front of its '\n', so that break is still counted.
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (c == '/' && next == '/') {
                while (m_pos < m_s.size() && m_s[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && next == '*') {
                skipBlockComment();
            } else if (c == '"') {
                result << quoted();
            } else if (c == '\'') {
                // Skipped so that '"' does not open a string and pull the rest of the file into
                // it.
                skipCharLiteral();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                skipNumber();
            } else if (isIdentifierChar(c)) {
                result << identifierOrPrefixedLiteral();
            } else if ((c == ':' && next == ':') || (c == '-' && next == '>')) {
                result << Token {Token::Punctuation, m_s.mid(m_pos, 2), m_line, {}};
                m_pos += 2;
            } else {
                result << Token {Token::Punctuation, QByteArray(1, c), m_line, {}};
                ++m_pos;
            }
        }
        return result;
    }

private:
    // Returns '\0' past the end, so lookahead never reads outside the source.
    char peek(int offset) const { return m_pos + offset < m_s.size() ? m_s[m_pos + offset] : '\0'; }

    // Used inside constructs that may span lines, such as block comments and raw strings, so that
    // the lines inside them are still counted.
    void advance()
    {
        if (m_s[m_pos] == '\n')
            ++m_line;
        ++m_pos;
    }

    void skipBlockComment()
    {
        m_pos += 2;
        while (m_pos < m_s.size() && !(m_s[m_pos] == '*' && peek(1) == '/'))
            advance();
        m_pos += 2;
    }

    // A backslash skips two bytes, so '\'' does not end at its escaped quote. A line break ends
    // the literal in any case.
    void skipCharLiteral()
    {
        ++m_pos;
        while (m_pos < m_s.size() && m_s[m_pos] != '\'' && m_s[m_pos] != '\n')
            m_pos += m_s[m_pos] == '\\' ? 2 : 1;
        ++m_pos;
    }

    // Takes digits, letters, '.', digit separators, and a sign that follows e, E, p or P, so
    // "1'000'000", "1.5e-3" and "0x1p+4" are each skipped whole. The lookback only runs on a sign,
    // which is never the first character here, so m_pos - 1 stays in range.
    void skipNumber()
    {
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            const bool exponentSign =
                    (c == '+' || c == '-') && QByteArray("eEpP").contains(m_s[m_pos - 1]);
            if (!isIdentifierChar(c) && c != '.' && c != '\'' && !exponentSign)
                break;
            ++m_pos;
        }
    }

    // Reads a whole word first. If a quote follows, "R" or a prefix plus "R" (such as "u8R" or
    // "LR") starts a raw string, and a bare prefix starts an ordinary literal whose prefix is
    // dropped, so u8"x" yields the text "x".
    Token identifierOrPrefixedLiteral()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && isIdentifierChar(m_s[m_pos]))
            ++m_pos;
        const QByteArray word = m_s.mid(start, m_pos - start);
        static const QList<QByteArray> prefixes = {"u8", "u", "U", "L"};
        const bool quote = peek(0) == '"';
        if (quote && (word == "R" || (word.endsWith('R') && prefixes.contains(word.chopped(1)))))
            return raw();
        if (quote && prefixes.contains(word))
            return quoted();
        return Token {Token::Identifier, word, m_line, {}};
    }

    // R"delimiter( ... )delimiter": taken as it stands, line breaks included.
    Token raw()
    {
        // m_pos sits on the opening quote, and the delimiter is everything between it and the
        // first '('. For R"x(tr("a")\n")x" the delimiter is "x", the terminator is )x" and the
        // text is tr("a") followed by a newline and a quote.
        Token token {Token::Literal, {}, m_line, {}};
        const int open = m_s.indexOf('(', m_pos);
        const QByteArray close = ')' + m_s.mid(m_pos + 1, open - m_pos - 1) + '"';
        const int end = m_s.indexOf(close, open);
        if (open < 0 || end < 0) {
            token.error = QStringLiteral("unterminated raw string");
            m_pos = m_s.size();
            return token;
        }
        token.text = m_s.mid(open + 1, end - open - 1);
        // Walks with advance() rather than jumping, so the line breaks inside the raw string are
        // counted. The token keeps the line on which the string starts.
        while (m_pos < end + close.size())
            advance();
        return token;
    }

    // Decodes only the simple escapes in from. Any other escape records its first error and drops
    // the escaped character: for "a\x41" the error names \x and the text becomes "a41". A line
    // break ends the literal.
    Token quoted()
    {
        Token token {Token::Literal, {}, m_line, {}};
        ++m_pos;
        while (m_pos < m_s.size() && m_s[m_pos] != '"' && m_s[m_pos] != '\n') {
            const char c = m_s[m_pos++];
            if (c != '\\') {
                token.text += c;
                continue;
            }
            const char escaped = peek(0);
            ++m_pos;
            static const QByteArray from = "nrt\"'\\?";
            static const QByteArray to = "\n\r\t\"'\\?";
            const int known = from.indexOf(escaped);
            if (known >= 0)
                token.text += to[known];
            else if (token.error.isEmpty())
                token.error = QStringLiteral("escape \\%1 is not decoded").arg(QChar(escaped));
        }
        ++m_pos;
        return token;
    }

    const QByteArray m_s;
    int m_pos = 0;
    int m_line = 1;
};

// Adjacent literals join into one text; returns the index after them.
int joinLiterals(const QVector<Token> &tokens, int i, Token *joined)
{
    *joined = tokens[i];
    // Adjacent literals join into one text, as in C++: "a" "b" gives "ab" on the line of "a". Only
    // the first decoding error is kept.
    for (++i; i < tokens.size() && tokens[i].kind == Token::Literal; ++i) {
        joined->text += tokens[i].text;
        if (joined->error.isEmpty())
            joined->error = tokens[i].error;
    }
    return i;
}

// Literal tokens never match, so a string such as "(" or "::" is not mistaken for punctuation. The
// lower bound allows checks such as i - 2 at the start of the file.
bool is(const QVector<Token> &tokens, int i, const char *text)
{
    return i >= 0 && i < tokens.size() && tokens[i].text == text
            && tokens[i].kind != Token::Literal;
}

bool isLiteral(const QVector<Token> &tokens, int i)
{
    return i < tokens.size() && tokens[i].kind == Token::Literal;
}

ScanResult scan(const QByteArray &source)
{
    ScanResult result;
    const QVector<Token> tokens = Lexer(source).tokens();
    // A text that could not be decoded becomes a fault instead, because looking it up would check
    // the wrong bytes.
    auto record = [&](int i) {
        Token text;
        joinLiterals(tokens, i, &text);
        if (!text.error.isEmpty())
            result.faults << Fault {text.line, text.error};
        else
            result.texts << TranslatedText {text.line, text.text};
    };
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        // Only a whole identifier directly followed by "(" counts, so str(1), attr(2) and m_tr(3)
        // never match "tr".
        if (token.kind != Token::Identifier || !is(tokens, i + 1, "("))
            continue;
        // Anything other than QObject::tr is a fault: a bare tr, a class name before "::", or "->"
        // as in this->tr. A correct call whose argument is not a literal passes without recording
        // a text.
        if (token.text == "tr" || token.text == "trUtf8") {
            if (!is(tokens, i - 1, "::") || !is(tokens, i - 2, kContext))
                result.faults << Fault {token.line,
                                        QStringLiteral("tr() looks up the class's own context; "
                                                       "call QObject::tr()")};
            else if (isLiteral(tokens, i + 2))
                record(i + 2);
        } else if (token.text.startsWith("QT_TR_N")) {
            result.faults << Fault {
                    token.line,
                    QStringLiteral("%1 marks the text for the class's own "
                                   "context; use QT_TRANSLATE_NOOP(\"QObject\", ...)")
                            .arg(QString::fromLatin1(token.text))};
        } else if (token.text == "QT_TRANSLATE_NOOP" && isLiteral(tokens, i + 2)) {
            Token context;
            const int comma = joinLiterals(tokens, i + 2, &context);
            if (context.text != kContext)
                result.faults << Fault {token.line,
                                        QStringLiteral("context \"%1\" is not in the translation "
                                                       "file; use \"QObject\"")
                                                .arg(QString::fromUtf8(context.text))};
            else if (is(tokens, comma, ",") && isLiteral(tokens, comma + 1))
                record(comma + 1);
        }
    }
    return result;
}

// QtTest cuts long failure messages short, so each finding gets its own line in the log.
void report(const QStringList &findings, const char *what)
{
    for (const QString &finding : findings)
        qWarning("%s", qPrintable(finding));
    QVERIFY2(findings.isEmpty(),
             qPrintable(QStringLiteral("%1 %2, listed above").arg(findings.size()).arg(what)));
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanner_data();
    void scanner();
    void everyCallLooksUpTheSharedContext();
    void everyTextHasAnEnglishTranslation();

private:
    // file name relative to the source root -> what the scan found in it
    QMap<QString, ScanResult> m_tree;
    QTranslator m_english;
};

// MM_SOURCE_DIR comes from the environment and MM_TRANSLATION_FILE from the build. A missing
// folder or an unreadable file fails here, before any check runs.
void TestTranslations::initTestCase()
{
    const QString root = qEnvironmentVariable("MM_SOURCE_DIR");
    QVERIFY2(!root.isEmpty(), "MM_SOURCE_DIR is not set");
    const QDir rootDir(root);
    const QStringList folders = {"base",  "params", "records", "camera", "detect",
                                 "cycle", "remote", "monitor", "ui",     "app"};
    for (const QString &folder : folders) {
        QVERIFY2(rootDir.exists(folder), qPrintable(rootDir.filePath(folder)));
        // Subfolders are included; only .cpp and .h files are scanned.
        QDirIterator it(rootDir.filePath(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            m_tree.insert(rootDir.relativeFilePath(file.fileName()), scan(file.readAll()));
        }
    }
    QVERIFY2(m_english.load(QStringLiteral(MM_TRANSLATION_FILE)), MM_TRANSLATION_FILE);
}

void TestTranslations::scanner_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<int>>("faultLines");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("shared context") << "label->setText(QObject::tr(\"取样中\"));" << QList<int> {}
                                    << QStringList {"取样中"};
    // All three calls in this row are faults, one per line: bare, qualified by another class, and
    // called through "->".
    QTest::newRow("bare, qualified by a class, or called on an object")
            << "a(tr(\"相机%1\").arg(1));\nDetectionCycle::tr(\"x\");\nthis->tr(\"y\");"
            << QList<int> {1, 2, 3} << QStringList {};
    QTest::newRow("escapes decoded, adjacent literals joined")
            << "QObject::tr(\"日期\\n是否 \\\"a\\\" \\\\ \\r\" \"b\");" << QList<int> {}
            << QStringList {"日期\n是否 \"a\" \\ \rb"};
    QTest::newRow("undecoded escape")
            << "QObject::tr(\"a\\x41\");" << QList<int> {1} << QStringList {};
    QTest::newRow("comments, strings and longer names ignored")
            << "// tr(\"x\")\n/* tr(\"y\")\n*/ s = \"tr(\\\"z\\\")\"; str(1); attr(2); m_tr(3);"
            << QList<int> {} << QStringList {};
    QTest::newRow("quotes in numbers, characters and raw strings keep the lines in step")
            << "int n = 1'000'000; char c = '\"';\nauto s = R\"x(tr(\"a\")\n\")x\";\nw(tr(\"b\"));"
            << QList<int> {4} << QStringList {};
    QTest::newRow("argument that is not a literal")
            << "QObject::tr(names[j]);" << QList<int> {} << QStringList {};
    QTest::newRow("marked arrays")
            << "{QT_TRANSLATE_NOOP(\"QObject\", \"成品\"),\nQT_TR_NOOP(\"模腔\"),\n"
               "QT_TRANSLATE_NOOP(\"DetectionCycle\", \"一次\")}"
            << QList<int> {2, 3} << QStringList {"成品"};
}

void TestTranslations::scanner()
{
    QFETCH(QString, source);
    QFETCH(QList<int>, faultLines);
    QFETCH(QStringList, texts);

    // Converted to UTF-8 the way the files are read from disk, so the expected texts compare as
    // the same bytes.
    const ScanResult result = scan(source.toUtf8());
    QList<int> lines;
    for (const Fault &fault : result.faults)
        lines << fault.line;
    QStringList found;
    for (const TranslatedText &text : result.texts)
        found << QString::fromUtf8(text.source);
    QCOMPARE(lines, faultLines);
    QCOMPARE(found, texts);
}

void TestTranslations::everyCallLooksUpTheSharedContext()
{
    QStringList faults;
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it) {
        for (const Fault &fault : it->faults)
            faults << QStringLiteral("%1:%2: %3").arg(it.key()).arg(fault.line).arg(fault.what);
    }
    report(faults, "calls look up the wrong context");
}

void TestTranslations::everyTextHasAnEnglishTranslation()
{
    QStringList missing;
    int checked = 0;
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it) {
        for (const TranslatedText &text : it->texts) {
            ++checked;
            // An empty translation means no entry for the text under kContext.
            if (m_english.translate(kContext, text.source.constData()).isEmpty())
                missing << QStringLiteral("%1:%2: no English for \"%3\"")
                                   .arg(it.key())
                                   .arg(text.line)
                                   .arg(QString::fromUtf8(text.source));
        }
    }
    // Guards against a scan that silently found nothing to check.
    QVERIFY2(checked > 0, "no translated texts found in the sources");
    report(missing, "texts have no English translation");
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
