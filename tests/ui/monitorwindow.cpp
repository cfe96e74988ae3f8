/*
 * Builds and drives the whole monitor for the interface tests. start() makes the data folder with
 * two external programs, opens the IO board fixture and loads the parameters. It then builds the
 * monitor and its main window and waits for the link before the machine simulator runs. warnings()
 * and closeWarnings() look through the top-level widgets for warning boxes. Operator polls for a
 * new modal widget every 20 ms and hands it to the next queued answer. readRegister makes one
 * request on a raw Modbus TCP client.
 */
#include "monitorwindow.h"

#include "modbusclient.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "records/operationrecord.h"
#include "ui/diveduradi.h"
#include "ui/loginbox.h"
#include "ui/taskmanager.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/questionbox.h"
#include "ui/toolkit/warnbox.h"

#include <QProcess>

namespace {

// The machine runs for real: a few seconds per cycle on a busy machine, so waits are generous.
constexpr int kTimeoutMs = 30000;

// Writes an 80 x 60 page of one colour; QImage::save takes the image format from the path's
// suffix, and the result is false when the file cannot be written.
bool writeHelpPage(const QString &path)
{
    QImage page(80, 60, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    return page.save(path);
}

} // namespace

// The simulator stops first, while the window and the monitor are still there; the window goes
// before the monitor because it was built on a reference to it.
MonitorWindow::~MonitorWindow()
{
    machine.reset();
    window.reset();
    monitor.reset();
}

void MonitorWindow::start()
{
    Finger::useCjkFont();
    // Each QVERIFY or QCOMPARE returns from start() on failure, so the later steps never run and
    // machine, monitor and window may stay empty.
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    // MAKEDATA and MOULDGEN are the paths of the two programs, given as macros; each must exit
    // with 0, and both write into the folder just made current.
    QCOMPARE(QProcess::execute(QStringLiteral(MAKEDATA), {folder.path()}), 0);
    QCOMPARE(QProcess::execute(QStringLiteral(MOULDGEN),
                               {QStringLiteral("--regions"), QStringLiteral("--size"),
                                QStringLiteral("640x512"), folder.path()}),
             0);
    // The help pages are relative paths, so this depends on the folder having been made current
    // above.
    QVERIFY(QDir().mkpath(QStringLiteral("help")));
    for (int page = 0; page < 8; ++page)
        QVERIFY(writeHelpPage(QStringLiteral("help/page%1.png").arg(page)));

    QString error;
    QVERIFY2(board.open(&error, 500), qPrintable(error));
    QVERIFY2(board.installIn(folder.path(), &error), qPrintable(error));
    // The parameters must be ready before the custom process is loaded and before the monitor is
    // built on them.
    QVERIFY(ParameterManager::instance().initialize() == ParameterStatus::Ready);
    MouldMonitor::loadCustomProcess(ParameterManager::instance());
    // The operator never comes by himself: the tests open the door.
    machine = board.quickMachine();
    monitor = std::make_unique<MouldMonitor>(ParameterManager::instance(), questions);
    QVERIFY(monitor->build());
    // The window is made only after build() has succeeded, because it works on the built monitor.
    window = std::make_unique<DiVeDuradi>(*monitor);
    monitor->start();
    window->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TaskManager::instance().start();
    // Only the record's text, the middle argument, is kept; the window as context disconnects the
    // lambda once the window is destroyed.
    QObject::connect(
            &OperationRecord::instance(), &OperationRecord::sigRecorded, window.get(),
            [this](const QString &, const QString &text, const QString &) { records << text; });
    // The simulator is started only once the board reports a live link, so its first cycle is not
    // lost.
    QTRY_VERIFY_WITH_TIMEOUT(board.board().linkAlive(), kTimeoutMs);
    machine->start();
}

QStringList MonitorWindow::warnings() const
{
    QStringList shown;
    // Only visible boxes count, so a box that was closed but not yet deleted is not reported.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<Warnbox *>(window);
        if (box && box->isVisible())
            shown << box->message();
    }
    return shown;
}

void MonitorWindow::closeWarnings()
{
    // Every warning box is closed, hidden ones too, so the next warnings() comparison starts from
    // none.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<Warnbox *>(window))
            box->close();
    }
}

Operator::Operator()
{
    // The timer polls every 20 ms and runs as long as the Operator exists, whether or not answers
    // are queued.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        QWidget *box = QApplication::activeModalWidget();
        // A box is answered once: the same widget is skipped on later ticks while it is still
        // closing. With no answers queued a box is left alone and is not counted in boxesSeen.
        if (!box || box == m_lastBox || m_answers.isEmpty())
            return;
        m_lastBox = box;
        boxesSeen << box->metaObject()->className();
        if (auto *question = qobject_cast<QuestionBox *>(box))
            questions << question->message();
        // The answer is taken off the list before it runs, so an answer that fails its check is
        // not tried again on the next tick.
        m_answers.takeFirst()(box);
    });
    m_timer.start();
}

Operator::Answer Operator::confirm(bool yes)
{
    return [yes](QWidget *box) {
        auto *question = qobject_cast<QuestionBox *>(box);
        // QVERIFY2 returns from the lambda only: the test function is marked as failed, but it
        // carries on to its own next check.
        QVERIFY2(question, "a question box was expected");
        Finger::tap(yes ? static_cast<QWidget *>(question->okButton())
                        : static_cast<QWidget *>(question->cancelButton()));
    };
}

Operator::Answer Operator::password(const QString &entered)
{
    return [entered](QWidget *box) {
        auto *passwordBox = qobject_cast<LoginBox *>(box);
        QVERIFY2(passwordBox, "the password box was expected");
        // An empty password stands for the operator giving up, so the box is cancelled instead of
        // confirmed.
        if (entered.isEmpty()) {
            Finger::tap(passwordBox->cancelButton());
            return;
        }
        passwordBox->passwordField()->setText(entered);
        Finger::tap(passwordBox->okButton());
    };
}

int readRegister(quint16 port, int address)
{
    // A new connection is made for every read, so no state carries over between calls.
    RawModbusClient client;
    if (!client.connectTo(port))
        return -1;
    QByteArray request = hexBytes("0001 0000 0006 01 03 0000 0001");
    // Bytes 8 and 9 of the request carry the register address, high byte first; address 300
    // (0x012C) gives 0x01 and 0x2C.
    request[8] = char(address >> 8);
    request[9] = char(address & 0xFF);
    client.send(request);
    const QByteArray answer = client.receive(11);
    // A short answer, or one whose byte 7 is not 0x03, counts as no answer.
    if (answer.size() != 11 || answer.at(7) != 0x03)
        return -1;
    // The value is bytes 9 and 10, high byte first: 0x01 and 0xF4 give 500.
    return (quint8(answer.at(9)) << 8) | quint8(answer.at(10));
}
