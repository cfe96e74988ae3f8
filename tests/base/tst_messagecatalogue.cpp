/*
 * Checks the message catalogue read through text(entry, language) and the global languageIndex:
 * the prescribed wording in all four slots for a set of entries, matching %n placeholders across
 * translations, which English slots are empty, and the fallback for languages out of range. Slot 0
 * is simplified Chinese, 1 English, 2 traditional Chinese and 3 Japanese, as the expected arrays
 * show. cleanup sets languageIndex back to 0, so a test that changes it cannot affect the next
 * one.
 */
#include "base/globals.h"
#include "base/messagecatalogue.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The catalogue is never filled explicitly here: text() has to work before start-up fills it.
class TestMessageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { languageIndex = 0; }

    void fixedRows_data();
    void fixedRows();
    void placeholdersAgreeAcrossLanguages();
    void onlyTheNamedEnglishSlotsAreEmpty();
    void textTakenEarlierKeepsItsLanguage();
    void languageOutsideRangeGivesSimplifiedChinese();
};

namespace {

QSet<QString> placeholders(const QString &text)
{
    // The pattern is static, so it is compiled once; it matches % followed by a single digit from
    // 1 to 9, so %10 would count as %1.
    static const QRegularExpression pattern(QStringLiteral("%[1-9]"));
    // A set, so a placeholder used twice counts once and the order does not matter.
    QSet<QString> found;
    // globalMatch walks the matches left to right, and captured() with no argument is the whole
    // match, such as %2.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

QString describe(int entry)
{
    QStringList texts;
    // Every slot is shown, not just the failing one, so the report puts the reference text next to
    // each translation.
    for (int language = 0; language < kLanguageCount; ++language)
        texts << QStringLiteral("[%1] \"%2\"").arg(language).arg(text(Msg::Entry(entry), language));
    return QStringLiteral("entry %1: %2").arg(entry).arg(texts.join(QLatin1Char(' ')));
}

// Rows hold the entry number and then the four texts in slot order; the texts are UTF-8 source
// literals.
void addRow(const char *name, Msg::Entry entry, const char *simplifiedChinese, const char *english,
            const char *traditionalChinese, const char *japanese)
{
    // The entry is stored as int to match the column type, and fixedRows casts it back to
    // Msg::Entry.
    QTest::newRow(name) << int(entry) << QString::fromUtf8(simplifiedChinese)
                        << QString::fromUtf8(english) << QString::fromUtf8(traditionalChinese)
                        << QString::fromUtf8(japanese);
}

} // namespace

// These rows are prescribed word for word in all four languages, line breaks and stray spaces
// included; each language is selected through languageIndex, the way the screens see it.
void TestMessageCatalogue::fixedRows_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("simplifiedChinese");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("traditionalChinese");
    QTest::addColumn<QString>("japanese");

    // clang-format off
    addRow("CameraParameterFileError", Msg::CameraParameterFileError,
           "相机参数文件打开错误！",
           "Camera parameter file error!",
           "相機參數檔打開錯誤！",
           "カメラパラメータファイル\nのオープンエラー！");
    addRow("RegionParameterFileError", Msg::RegionParameterFileError,
           "区域参数文件错误，请还原\n参数组或联系供应商！",
           "Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!",
           "區域參數檔錯誤，請還原\n參數組或聯繫供應商！",
           "領域パラメータファイルが間違っています。\nパラメータグループを復元するか、ベンダーに連絡 \r\nしてください！");
    addRow("CameraUnavailable", Msg::CameraUnavailable,
           "警告：相机丢失，请检查连线！",
           "Warning: The camera is unavailable, \r\n please check the connection!",
           "警告：相機丟失，請檢查連線！",
           "警告：カメラがありません。\n接続を確認してください。");
    addRow("IoInitializationFailed", Msg::IoInitializationFailed,
           "IO初始化失败！",
           "IO initialization failed!",
           "IO初始化失敗！",
           "IO初期化に失敗しました！");
    addRow("SystemInitializing", Msg::SystemInitializing,
           "系统正在初始化，请稍后......",
           "The system is initializing, \r\n please wait..",
           "系統正在初始化，請稍後......",
           "システムは初期化中、\nしばらくお待ちください...");
    // The Japanese text contains a lone \r followed by a space before \n, and it must match
    // exactly as written.
    addRow("NoCameraClearSerials", Msg::NoCameraClearSerials,
           "没有检测到可用的摄像机，请检查连线！\r\n是否清除相机SN码？",
           "The camera was unavailable, \r\n please check the connection! \r\nWhether to eliminate the SN of \r\n camera?",
           "沒有檢測到可用的攝像機，請檢查連線！\r\n是否清除相機SN碼？",
           "使用可能なカメラが検出されません。\n接続を確認してください。 \r \nはカメラのSNコードをクリアしますか？");
    addRow("DatabaseOpenFailed", Msg::DatabaseOpenFailed,
           "数据库打开失败，请重新启动！",
           "Database failed to open, please restart!",
           "資料庫打開失敗，請重新開機！",
           "データベースのオープンに失敗しました。\n再起動してください。");
    addRow("AlarmOperation", Msg::AlarmOperation,
           "警报操作",
           "Alarm",
           "警報操作",
           "アラート操作");
    addRow("SingleCameraNoClamp", Msg::SingleCameraNoClamp,
           "警告：单个相机不允许合模！",
           "Warning: Single camera \r\n do not allow to clamp!",
           "警告：單個相機不允許合模！",
           "警告：単一のカメラでは型締\r\nできません！");
    addRow("SystemReady", Msg::SystemReady,
           "程序启动，相机数%1",
           "The system is ready, there is %1 cameras",
           "程式啟動，相機數%1",
           "プログラム起動、カメラ数%1");
    addRow("CameraListItem", Msg::CameraListItem,
           "%1号相机、",
           "Camera %1 ",
           "%1號相機、",
           "%1号カメラ、");
    // AlarmSuffix keeps a leading space in three languages but not in Japanese.
    addRow("AlarmSuffix", Msg::AlarmSuffix,
           " 报警",
           " Alarm",
           " 報警",
           "アラーム");
    addRow("SystemParameterFileError", Msg::SystemParameterFileError,
           "系统参数文件错误，请还原\n参数组或联系供应商！",
           "System parameter file error, please \r\n restore parameter group \r\n or contact supplier",
           "系統參數檔錯誤，請還原\n參數組或聯繫供應商！",
           "システムパラメータファイルが間違っています。 \nパラメータグループを復元するか、\nベンダーに連絡してください！");
    addRow("NoDetectionAlgorithm", Msg::NoDetectionAlgorithm,
           "警告：检测算法都不启用，请重新设置！",
           "Warning: Detection algorithm is not \r\n enabled, please reset!",
           "警告：檢測演算法都不啟用，請重新設置！",
           "警告：どの検出アルゴリズムも有効\nになっていません。\nリセットしてください。");
    addRow("ProductDelayTooLong", Msg::ProductDelayTooLong,
           "警告：成品延时不能大于模腔延时！",
           "Warning:The product detection delay \r\n can not longer than the mold \r\n detection delay!",
           "警告：成品延時不能大於模腔延時！",
           "警告：完成品の遅延時間はダイキャビティの遅延時間より大きくてはならない！");
    addRow("CamerasRecovered", Msg::CamerasRecovered,
           "相机恢复, 请重新检测!",
           "Cameras recovery, please re-detect!",
           "相機恢復, 請重新檢測!",
           "カメラが復元したら、\n再検出してください！");
    addRow("TouchScreenRepaired", Msg::TouchScreenRepaired,
           "触摸屏参数异常，系统自动修复！请重启",
           "The touch screen parameter is abnormal \r\nand the system is automatically\r\n repaired! Please reboot!",
           "觸控式螢幕參數異常，系統自動修復！請重啟",
           "タッチパネルパラメータ異常、\nシステム自動修復！\n再起動してください");
    // Each slot of this entry holds the name of a language, so the screens can list the languages
    // from it.
    addRow("English", Msg::English,
           "简体中文",
           "English",
           "繁體中文",
           "日文");
    addRow("SwitchLanguageQuestion", Msg::SwitchLanguageQuestion,
           "是否切换语言并重启？",
           "Switch language then restart?",
           "是否切換語言並重啟？",
           "言語を切り替えて再起動しますか？");
    addRow("NoUsbStick", Msg::NoUsbStick,
           "找不到U盘，是否插入U盘重试？",
           "There is not U disk, whether to \r\n insert one then try again?",
           "找不到U盤，是否插入U盤重試？",
           "Uディスクが見つかりません。\nUディスクを挿入して再試行してください");
    addRow("NoInputSignal", Msg::NoInputSignal,
           "警告：长时间没有输入信号！",
           "Warnning: No Input Signal",
           "警告：長時間沒有輸入信號！",
           "警告：長い間入力信号がありません");
    addRow("RedetectSwitchToMould", Msg::RedetectSwitchToMould,
           "重新检测切换到模腔检测",
           "Re-detect switch to mold detection",
           "重新檢測切換到模腔檢測",
           "再検査からダイキャビティ検出に切り替える");
    addRow("WrongPassword", Msg::WrongPassword,
           "密码错误，请重新输入！",
           "The password is wrong",
           "密碼錯誤，請重新輸入！",
           "パスワードが間違っています。\n再入力してください！");
    addRow("CameraCountChanged", Msg::CameraCountChanged,
           "相机个数已变化，请检查连线！\n是否清除相机SN码？",
           "The number of camera has changed,\r\n please check the connection! \r\n Do you clear the camera SN code?",
           "相機個數已變化，請檢查連線！\n是否清除相機SN碼？",
           "カメラの数が変更されました。\n接続を確認してください！\nカメラのSNコードをクリアしますか？");
    addRow("ResStatisticsFileError", Msg::ResStatisticsFileError,
           "结果统计文件错误，请还原\n参数组或联系供应商！",
           "Res statistics file error, please \r\n restore parameter group \r\n or contact supplier",
           "結果統計檔錯誤，請還原\n參數組或聯繫供應商！",
           "結果統計ファイルエラー、\nパラメータグループを復元\nするか、ベンダーに連絡\nしてください！");
    // One of the entries whose English slot is prescribed empty, in line with the list in
    // onlyTheNamedEnglishSlotsAreEmpty.
    addRow("StatisticsFileMissing", Msg::StatisticsFileMissing,
           "统计文件不存在，需要重启来生成它",
           "",
           "統計檔案不存在，需要重啓來生成它",
           "統計ファイルが存在しません。\n生成するには再起動が必要です");
    // clang-format on
}

void TestMessageCatalogue::fixedRows()
{
    QFETCH(int, entry);
    QFETCH(QString, simplifiedChinese);
    QFETCH(QString, english);
    QFETCH(QString, traditionalChinese);
    QFETCH(QString, japanese);

    // Ordered to match the slot numbers that languageIndex selects.
    const QString expected[kLanguageCount] = {simplifiedChinese, english, traditionalChinese,
                                              japanese};
    for (int language = 0; language < kLanguageCount; ++language) {
        // text without a language argument reads languageIndex, so each pass switches it first.
        languageIndex = language;
        // QCOMPARE leaves the function on the first mismatch, so a row reports only the first
        // language that differs.
        QCOMPARE(text(Msg::Entry(entry)), expected[language]);
    }
}

// Callers fill %1..%6 in number order, so a translation that drops or renumbers one shows the
// operator a raw "%n" or a value in the wrong place.
void TestMessageCatalogue::placeholdersAgreeAcrossLanguages()
{
    QStringList faults;
    for (int entry = 0; entry < Msg::Count; ++entry) {
        // Simplified Chinese in slot 0 is the reference set that every other slot is compared
        // against.
        const QSet<QString> source = placeholders(text(Msg::Entry(entry), 0));
        for (int language = 1; language < kLanguageCount; ++language) {
            const QString translated = text(Msg::Entry(entry), language);
            // An empty English slot has no placeholders and is allowed here;
            // onlyTheNamedEnglishSlotsAreEmpty decides which slots may be empty.
            if (language == 1 && translated.isEmpty())
                continue;
            // The prescribed English wording of a lost camera has no place for the serial
            // number that the Chinese line carries as %3.
            if (language == 1 && entry == Msg::CameraLost)
                continue;
            // Comparing sets accepts a different order in the translation, but any missing or
            // extra number fails.
            if (placeholders(translated) != source)
                faults << describe(entry);
        }
    }
    // Faults are gathered first, so one run reports every mismatching entry instead of only the
    // first.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestMessageCatalogue::onlyTheNamedEnglishSlotsAreEmpty()
{
    // Only these six entries may have an empty English slot; every other slot of every entry must
    // hold text.
    const QSet<int> emptyEnglish = {Msg::MorningNightShift,
                                    Msg::StatisticsFileMissing,
                                    Msg::Stamping,
                                    Msg::TemperatureAlarmControlsClamp,
                                    Msg::ParameterGroupLabel,
                                    Msg::DirectionRecognition};
    QStringList faults;
    for (int entry = 0; entry < Msg::Count; ++entry) {
        for (int language = 0; language < kLanguageCount; ++language) {
            // Only slot 1, English, may be empty, and only for the listed entries.
            const bool shouldBeEmpty = language == 1 && emptyEnglish.contains(entry);
            // A mismatch counts both ways, as an unexpected empty text or as a filled slot that
            // should be empty, and an entry is listed once for each failing slot.
            if (text(Msg::Entry(entry), language).isEmpty() != shouldBeEmpty)
                faults << describe(entry);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The operation record stores the finished line, so switching the language later must not
// reach back into lines already written.
void TestMessageCatalogue::textTakenEarlierKeepsItsLanguage()
{
    languageIndex = 0;
    // arg fills in the number at once, so recorded holds a finished string in the language active
    // at that moment.
    const QString recorded = text(Msg::SystemReady).arg(3);
    languageIndex = 1;
    QCOMPARE(text(Msg::SystemReady).arg(3),
             QStringLiteral("The system is ready, there is 3 cameras"));
    // The string taken under slot 0 stays unchanged after languageIndex moves to English.
    QCOMPARE(recorded, QString::fromUtf8("程序启动，相机数3"));
}

void TestMessageCatalogue::languageOutsideRangeGivesSimplifiedChinese()
{
    // Both an out-of-range languageIndex of 7 and an explicit -1 argument must give the slot 0
    // text.
    languageIndex = 7;
    QCOMPARE(text(Msg::WrongPassword), QString::fromUtf8("密码错误，请重新输入！"));
    QCOMPARE(text(Msg::WrongPassword, -1), QString::fromUtf8("密码错误，请重新输入！"));
}

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_messagecatalogue.moc"
