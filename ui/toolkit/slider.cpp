/*
 * Paints and drives a horizontal slider drawn from pictures in paintEvent. updateLayout derives
 * the track geometry from the width, and filledWidth turns the value into a handle position. A
 * press near the handle starts a drag that turns pixel movement into value steps. A release over
 * the value box forwards a focus-in and a press to the embedded numeric Edit, whose typed text
 * sets the value.
 */
#include "ui/toolkit/slider.h"

#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/toolkitlook.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kTrackLeft = 315;

// Each picture is loaded once and kept for the program's life, keyed by its path; a path that
// fails to load is cached as a null pixmap and is not loaded again.
const QPixmap &picture(const QString &path)
{
    static QHash<QString, QPixmap> loaded;
    auto found = loaded.find(path);
    if (found == loaded.end())
        found = loaded.insert(path, QPixmap(path));
    return found.value();
}

} // namespace

Slider::Slider(const QString &caption, int minimum, int maximum, int pageStep, int value,
               QWidget *parent)
    : QAbstractSlider(parent)
{
    ToolkitLook::ensureResources();
    setObjectName(caption);
    setOrientation(Qt::Horizontal);
    setRange(minimum, maximum);
    setPageStep(pageStep);
    setValue(value);

    m_plus = new ColorButton(QStringLiteral("+ 1"), this);
    m_minus = new ColorButton(QStringLiteral("- 1"), this);
    for (ColorButton *button : {m_plus, m_minus}) {
        button->setFixedSize(70, 41);
        button->setStepRepeat();
    }
    connect(m_plus, &QPushButton::clicked, this, &Slider::Add);
    connect(m_minus, &QPushButton::clicked, this, &Slider::Sub);

    m_entry = new Edit(Edit::Numeric | Edit::InCompound, this);
    // The entry has zero width, so it does not show; it only receives the forwarded events and
    // reports its text.
    m_entry->setGeometry(0, 0, 0, 60);
    connect(m_entry, &QLineEdit::textChanged, this, &Slider::SetText);
    connect(this, &QAbstractSlider::valueChanged, this, qOverload<>(&QWidget::update));
    updateLayout();
}

void Slider::Add()
{
    setValue(value() + 1);
}

void Slider::Sub()
{
    setValue(value() - 1);
}

void Slider::SetText(const QString &text)
{
    // Opening the keypad empties the field; the value stays until a key is typed.
    if (text.isEmpty())
        return;
    // toUInt gives 0 for text that is not a number, and setValue clamps the result to the range.
    setValue(int(text.toUInt()));
}

void Slider::resizeEvent(QResizeEvent *event)
{
    QAbstractSlider::resizeEvent(event);
    updateLayout();
}

void Slider::updateLayout()
{
    // At width 900 the track is 510 wide, with a 15-pixel inner margin and 476 pixels of travel.
    m_trackWidth = width() - 390;
    m_trackMargin = int(0.03 * m_trackWidth);
    m_travel = int(0.935 * m_trackWidth);
    const int y = (height() - 28) / 2 - 6;
    m_minus->move(240, y);
    m_plus->move(width() - 70, y);
}

int Slider::filledWidth() const
{
    const int span = maximum() - minimum();
    // A zero range gives an empty fill instead of dividing by zero. With travel 476, range 0 to
    // 100 and value 25, the fill is 119.
    return span > 0 ? m_travel * (value() - minimum()) / span : 0;
}

void Slider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int h = height();
    painter.setPen(ToolkitLook::kOkGreen);
    painter.setFont(ToolkitLook::font(16));
    painter.drawText(QRect(0, 0, 140, h), Qt::AlignLeft | Qt::AlignVCenter, objectName());

    const QRect valueBox(155, 3, 80, h - 6);
    const QPixmap &box = picture(QStringLiteral("./images/edit.png"));
    if (box.isNull())
        painter.drawRoundedRect(valueBox, 4, 4);
    else
        painter.drawPixmap(valueBox, box);
    painter.drawText(valueBox, Qt::AlignCenter, QString::number(value()));

    const int filled = filledWidth();
    painter.drawPixmap(QRect(kTrackLeft, 3, m_trackWidth, h - 6),
                       picture(QStringLiteral(":/sliderd.png")));
    painter.drawPixmap(QRect(kTrackLeft + m_trackMargin, 11, filled, h - 22),
                       picture(QStringLiteral(":/slideru.png")));
    m_handleX = kTrackLeft + m_trackMargin + filled;
    painter.drawPixmap(QRect(m_handleX, 3, 10, h - 6), picture(QStringLiteral(":/slidert.png")));
}

void Slider::mousePressEvent(QMouseEvent *event)
{
    // The handle's place is known before the first paint too.
    m_handleX = kTrackLeft + m_trackMargin + filledWidth();
    const int x = event->pos().x();
    // A press grabs the handle when it lands within 20 pixels either side of the handle's 10-pixel
    // width; anywhere else, -1 marks no drag.
    m_dragX = (x >= m_handleX - 20 && x <= m_handleX + 10 + 20) ? x : -1;
}

void Slider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragX < 0 || m_travel <= 0)
        return;
    // Pixels are scaled to values by range over travel: with travel 476 and range 100, a 10-pixel
    // move is 2 steps. A smaller move gives 0 and is kept, because m_dragX advances only after a
    // step.
    const int delta = int(double(event->pos().x() - m_dragX) / m_travel * (maximum() - minimum()));
    if (delta == 0)
        return;
    setValue(value() + delta);
    m_dragX = event->pos().x();
}

void Slider::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragX = -1;
    const int x = event->pos().x();
    // A release between x 135 and 214, over the value box, sends the entry a focus-in and a left
    // press, as if it had been touched.
    if (x > 134 && x < 215) {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(m_entry, &focusIn);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(m_entry, &press);
    }
}
