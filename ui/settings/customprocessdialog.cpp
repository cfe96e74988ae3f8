/*
 * Gives the custom process dialogs their frame, colours and modality, and makes the confirm and
 * cancel buttons that each subclass places itself. askToStore() asks through the monitor's
 * question service and finishes in its callback: on yes it runs take and stores the process, then
 * the dialog closes either way, and a failed store is reported over the parent.
 */
#include "ui/settings/customprocessdialog.h"

#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "monitor/mouldmonitor.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/warnbox.h"

#include <QPointer>

namespace {

void showWarnbox(const QString &text, QWidget *parent)
{
    // Returns at once: the box shows without blocking, blocks input to other windows while open
    // and deletes itself when closed.
    auto *box = new Warnbox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setMessage(text);
    box->show();
    box->raise();
}

} // namespace

CustomProcessDialog::CustomProcessDialog(MouldMonitor &monitor, CustomProcess &process,
                                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_monitor(monitor), m_process(process)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // Under the inherited style sheet a font given with setFont() would not reach the children.
    setStyleSheet(styleSheet()
                  + QStringLiteral("QWidget{font-family: SimHei;font-size: 20pt;}"
                                   "QDialog{   background-color:#1E1E1E;   outline:0px;   border: "
                                   "3px solid white;   border-radius: 6px;}"));
    m_confirm = new ColorButton(::text(Msg::Confirm), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setFixedSize(160, 60);
    connect(m_confirm, &QPushButton::clicked, this, &CustomProcessDialog::confirm);
    m_cancel = new ColorButton(QObject::tr("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFixedSize(160, 60);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CustomProcessDialog::fitAndCentre()
{
    adjustSize();
    if (QWidget *over = parentWidget())
        move(over->mapToGlobal(over->rect().center()) - rect().center());
}

void CustomProcessDialog::warn(const QString &text)
{
    showWarnbox(text, this);
}

void CustomProcessDialog::askToStore(const std::function<void()> &take)
{
    m_monitor.questions().ask(QObject::tr("是否要保存参数"), this, [this, take](bool yes) {
        QString error;
        // Starts true, so a no just closes the dialog with no warning.
        bool stored = true;
        if (yes) {
            take();
            stored = m_monitor.storeCustomProcess(&error);
        }
        // The box goes over what stays on the screen once this dialog is gone.
        const QPointer<QWidget> over = parentWidget();
        accept();
        if (!stored) {
            qWarning("The custom IO process could not be stored: %s", qUtf8Printable(error));
            showWarnbox(QObject::tr("IO设置没有保存：%1").arg(error), over);
        }
    });
}
