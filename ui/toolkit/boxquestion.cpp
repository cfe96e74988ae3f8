/*
 * Both forms log the question and show an OK/Cancel QuestionBox over the parent. ask returns at
 * once and delivers the answer, with Accepted counting as OK, only while its context object still
 * exists.
 */
#include "ui/toolkit/boxquestion.h"

#include "ui/toolkit/questionbox.h"

bool BoxQuestion::confirm(const QString &text)
{
    qInfo("Asking the operator: %s", qUtf8Printable(text));
    return QuestionBox::ask(text, QuestionBox::OkCancel, m_parent);
}

void BoxQuestion::ask(const QString &text, QObject *context, Answer answer)
{
    qInfo("Asking the operator: %s", qUtf8Printable(text));
    auto *box = new QuestionBox(QuestionBox::OkCancel, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setMessage(text);
    QPointer<QObject> guard(context);
    QObject::connect(box, &QDialog::finished, box, [guard, answer](int result) {
        if (guard)
            answer(result == QDialog::Accepted);
    });
    box->show();
}
