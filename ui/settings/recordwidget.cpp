/*
 * Shows the operation records day by day. A list holds one entry per day, and each entry keeps its
 * SQLite file path under a user role. A table is fed by a query model, and a button clears the
 * current day. Showing the tab calls refresh, which rebuilds the list and loads today; clicking a
 * day calls UpdateRecord. Every load first calls closeDay, which empties the model and closes the
 * single named connection, so only one day's file is open at a time. The connection is reused by
 * name across days and is removed in the destructor.
 */
#include "ui/settings/recordwidget.h"

#include "base/clock.h"
#include "base/messagecatalogue.h"
#include "monitor/mouldmonitor.h"
#include "records/operationrecord.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// One connection name serves every day: UpdateRecord points it at each day's file in turn, which
// is why the previous file must be closed first.
const QString kConnection = QStringLiteral("dbList");
constexpr int kDayHeight = 40;
constexpr int kLineHeight = 50;
// Each day item stores the path of its database file under this role, and UpdateRecord reads it
// back.
constexpr int kPathRole = Qt::UserRole;

} // namespace

RecordWidget::RecordWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent)
    : TabParamWidget(monitor, edit, parent)
{
    m_days = new QListWidget(this);
    m_days->setObjectName(QStringLiteral("dayList"));
    m_days->setFixedWidth(260);
    m_days->setStyleSheet(
            QStringLiteral("QListWidget{background-color: #262E34;color: white;font-family: SimHei;"
                           "font-size: 24px;border: none;}"
                           "QListWidget::item{height: %1px;}"
                           "QListWidget::item:selected{background-color: #2687F2;color: white;}")
                    .arg(kDayHeight));
    connect(m_days, &QListWidget::itemClicked, this, &RecordWidget::UpdateRecord);

    m_clear = new QPushButton(QObject::tr("清空记录"), this);
    m_clear->setObjectName(QStringLiteral("pCButtonClearRecord"));
    m_clear->setFixedSize(260, 60);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setStyleSheet(QStringLiteral("QPushButton{background-color: #F24C3F;}"
                                          "QPushButton:pressed{background-color: #FFC107;}"));
    connect(m_clear, &QPushButton::clicked, this, &RecordWidget::clearRecord);

    m_model = new QSqlQueryModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("recordTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kLineHeight);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setStyleSheet(QStringLiteral(
            "QTableView{background-color: #262E34;alternate-background-color: #353D45;"
            "color: white;font-family: SimHei;font-size: 22px;gridline-color: #1E1E1E;}"
            "QHeaderView::section{background-color: #353D45;color: #FFC107;"
            "font-family: SimHei;font-size: 24px;height: 50px;border: none;}"));

    auto *days = new QVBoxLayout;
    days->setSpacing(10);
    days->addWidget(m_days, 1);
    days->addWidget(m_clear);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);
    layout->addLayout(days);
    layout->addWidget(m_table, 1);
}

RecordWidget::~RecordWidget()
{
    // The model and connection are released before the name is removed, because Qt warns when a
    // connection is removed while still in use.
    closeDay();
    QSqlDatabase::removeDatabase(kConnection);
}

void RecordWidget::showEvent(QShowEvent *event)
{
    TabParamWidget::showEvent(event);
    refresh();
}

void RecordWidget::refresh()
{
    m_days->clear();
    // Today's entry points at the live record file, resolved against the current working
    // directory, while archived days get their paths from OperationRecord.
    auto *today = new QListWidgetItem(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    today->setData(kPathRole, QDir::current().absoluteFilePath(OperationRecord::recordFile()));
    m_days->addItem(today);
    QStringList archived = OperationRecord::archivedDays();
    // std::greater sorts the names in descending string order, which puts the newest first when
    // day names are zero-padded year-month-day strings.
    std::sort(archived.begin(), archived.end(), std::greater<QString>());
    for (const QString &day : qAsConst(archived)) {
        auto *item = new QListWidgetItem(day);
        item->setData(kPathRole, OperationRecord::archivedDayPath(day));
        m_days->addItem(item);
    }
    // Selecting a row does not emit itemClicked, so today has to be loaded with an explicit call.
    m_days->setCurrentRow(0);
    UpdateRecord(today);
}

void RecordWidget::UpdateRecord(QListWidgetItem *item)
{
    closeDay();
    // Only the current day is cleared; the archived days stay as they were.
    m_clear->setEnabled(m_days->row(item) == 0);
    const QString path = item->data(kPathRole).toString();
    // A day whose file does not exist leaves the table empty, because closeDay has already cleared
    // the model.
    if (!QFileInfo::exists(path))
        return;
    // Passing false fetches the existing connection without opening it, so the file name and
    // options can be set before open.
    QSqlDatabase database = QSqlDatabase::contains(kConnection)
            ? QSqlDatabase::database(kConnection, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    database.setDatabaseName(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // If the file cannot be opened, a warning is logged and the table stays empty; the clear
    // button state has already been set.
    if (!database.open()) {
        qWarning("The operation record of %s cannot be read", qPrintable(item->text()));
        return;
    }
    // rowid keeps the lines of one second in the order they were written.
    m_model->setQuery(QStringLiteral("SELECT recordtime, recordpassword, remarks FROM RECORD "
                                     "ORDER BY recordtime DESC, rowid DESC"),
                      database);
    // The three titles match the three selected columns by position, so the SELECT list and this
    // array must change together.
    const Msg::Entry titles[] = {Msg::RecordTime, Msg::RecordUser, Msg::OperationContent};
    for (int column = 0; column < 3; ++column)
        m_model->setHeaderData(column, Qt::Horizontal, ::text(titles[column]));
    // The operation content takes the rest of the width.
    m_table->setColumnWidth(0, 267);
    m_table->setColumnWidth(1, 250);
}

void RecordWidget::closeDay()
{
    // Clearing the model first drops its query, so closing the connection does not leave that
    // query active on it.
    m_model->clear();
    if (QSqlDatabase::contains(kConnection))
        QSqlDatabase::database(kConnection, false).close();
}

void RecordWidget::clearRecord()
{
    ask(::text(Msg::ConfirmClearOperationRecord), [this] {
        OperationRecord &record = monitor().record();
        // The viewer lets go of the file while its lines are deleted.
        closeDay();
        // After a successful clear, one line recording the manual clear is written, so the emptied
        // day is not blank. A failure is reported through sigWarning, and in both cases the list
        // and today are reloaded.
        if (record.ClearRecord())
            record.InsertRecord(::text(Msg::OperationRecordClearedManually));
        else
            emit sigWarning(QObject::tr("操作记录清空失败"));
        refresh();
    });
}
