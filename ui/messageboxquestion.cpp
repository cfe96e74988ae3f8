/*
 * Answers an operator question with a modal OK/Cancel message box in the panel's colours and
 * fonts. confirm blocks in exec and returns true only when the answer is OK.
 */
#include "ui/messageboxquestion.h"

#include <QMessageBox>

bool MessageBoxQuestion::confirm(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setStyleSheet(
            QStringLiteral("QMessageBox { background-color: #353D45; }"
                           "QLabel { color: white; font-family: SimHei; font-size: 24px; }"
                           "QPushButton { background-color: #2687F2; color: white;"
                           " font-family: SimHei; font-size: 22px; min-width: 120px;"
                           " min-height: 48px; }"));
    return box.exec() == QMessageBox::Ok;
}
