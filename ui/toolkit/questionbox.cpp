/*
 * Builds the modal message box. The constructor places the buttons for the type and wires them to
 * accept or reject, setMessage stores the text and repaints, and ask runs a box on the stack with
 * exec and reports whether it was accepted.
 */
#include "ui/toolkit/questionbox.h"

#include "ui/toolkit/okcancelbuttons.h"
#include "ui/toolkit/toolkitlook.h"

#include <QPainter>

QuestionBox::QuestionBox(int type, QWidget *parent, int width, int height)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_type(type)
{
    setObjectName(QStringLiteral("questionBox"));
    setFixedSize(width, height);
    // With the default height 420, the buttons' top is at y 330, leaving 30 pixels under a
    // 60-pixel button.
    const int buttonY = (height + 240) / 2;
    if (type == OkOnly) {
        m_ok = new OkButton(this);
        m_ok->move(width / 2 - 67, buttonY);
    } else if (type == OkCancel) {
        m_cancel = new CancelButton(this);
        // The two buttons leave a 30-pixel gap centred on the box: at width 600, Cancel spans x
        // 150 to 285 and OK spans 315 to 450.
        m_cancel->move((width - 30) / 2 - 135, buttonY);
        m_ok = new OkButton(this);
        m_ok->move((width + 30) / 2, buttonY);
        connect(m_cancel, &QPushButton::clicked, this, &QuestionBox::rejectDialog);
    }
    if (m_ok)
        connect(m_ok, &QPushButton::clicked, this, &QuestionBox::acceptDialog);
}

void QuestionBox::setMessage(const QString &message)
{
    m_message = message;
    update();
}

bool QuestionBox::ask(const QString &text, int type, QWidget *parent)
{
    QuestionBox box(type, parent);
    box.setMessage(text);
    return box.exec() == QDialog::Accepted;
}

void QuestionBox::acceptDialog()
{
    accept();
}

void QuestionBox::rejectDialog()
{
    reject();
}

void QuestionBox::paintEvent(QPaintEvent *)
{
    ToolkitLook::paintBox(this, QObject::tr("提示"));
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setFont(ToolkitLook::font(15));
    painter.drawText(QRect((width() - 400) / 2, (height() - 300) / 2, 400, 300),
                     Qt::AlignCenter | Qt::TextWordWrap, m_message);
}
