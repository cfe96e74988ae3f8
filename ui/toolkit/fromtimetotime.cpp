/*
 * Shows a start and an end time in two read-only fields with a dash between them. A press anywhere
 * on the widget opens a modal DateTimeWidget just below it, seeded with the stored range. On
 * acceptance, both ends return through the setters, which keep the stored QDateTime and the shown
 * text in step.
 */
#include "ui/toolkit/fromtimetotime.h"

#include "ui/toolkit/datetimefield.h"
#include "ui/toolkit/datetimewidget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
const QString kShownFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
} // namespace

FromTimeToTime::FromTimeToTime(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fromtimetotime"));
    setFixedSize(420, 40);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#fromtimetotime{background-color: white;"
                                 "border-radius: 4px;}"
                                 "QLabel{color: black;background-color: transparent;}"));

    auto makeField = [this](const char *placeholder) {
        auto *field = new DateTimeField(DateTimeField::Display, this);
        field->setFixedSize(180, 40);
        field->setAlignment(Qt::AlignCenter);
        field->setEnabled(false);
        field->setPlaceholderText(QObject::tr(placeholder));
        return field;
    };
    m_fromField = makeField(QT_TRANSLATE_NOOP("QObject", "开始日期"));
    m_toField = makeField(QT_TRANSLATE_NOOP("QObject", "结束日期"));
    auto *dash = new QLabel(QStringLiteral("-"), this);
    dash->setFixedSize(10, 40);
    dash->setAlignment(Qt::AlignCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fromField);
    layout->addWidget(dash);
    layout->addWidget(m_toField);
}

void FromTimeToTime::setFromDateTime(const QDateTime &dateTime)
{
    m_from = dateTime;
    // An invalid QDateTime gives an empty string, so the placeholder shows again.
    m_fromField->setText(dateTime.toString(kShownFormat));
}

void FromTimeToTime::setToDateTime(const QDateTime &dateTime)
{
    m_to = dateTime;
    m_toField->setText(dateTime.toString(kShownFormat));
}

void FromTimeToTime::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // No new dialog is opened while DateTimeWidget::openDialog() returns true.
    if (DateTimeWidget::openDialog())
        return;
    DateTimeWidget dialog(this);
    dialog.setRange(m_from, m_to);
    // Maps the widget's bottom-left corner to screen coordinates, so the dialog's top-left corner
    // sits right under the widget.
    dialog.move(mapToGlobal(QPoint(0, height())));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both ends are taken from the dialog only on Accepted; any other result leaves the range as
    // it was.
    setFromDateTime(dialog.fromDateTime());
    setToDateTime(dialog.toDateTime());
}
