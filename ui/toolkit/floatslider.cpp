/*
 * Lays out a value label, a slider and a hide button in one row by hand, on every show and resize.
 * Each slider movement reaches updateLabel, which divides the position by m_scale, shows it with
 * two decimals, restarts a single-shot 30 s timer and emits updateValue. When the timer runs out,
 * resetToMinimum returns the slider to its minimum.
 */
#include "ui/toolkit/floatslider.h"

#include "ui/toolkit/toolkitlook.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

constexpr int kLabelWidth = 80;
constexpr int kButtonWidth = 25;

// The panel's own pictures under "./images"; the built-in ones where a folder lacks them.
QString picture(const QString &name)
{
    const QString installed = QStringLiteral("./images/") + name;
    return QFile::exists(installed) ? installed : QStringLiteral(":/") + name;
}

} // namespace

FloatSlider::FloatSlider(QWidget *parent) : QWidget(parent)
{
    ToolkitLook::ensureResources();

    m_label = new QLabel(QStringLiteral("0.00"), this);
    m_label->setStyleSheet(
            QStringLiteral("QLabel{outline:0px;border:none;font-size:25px;color:#00FF00;}"));
    m_label->setAlignment(Qt::AlignCenter);

    m_hideButton = new QPushButton(this);
    m_hideButton->setFixedSize(kButtonWidth, 35);
    m_hideButton->setIcon(QIcon(QStringLiteral(":/hide.png")));
    m_hideButton->setIconSize(m_hideButton->size());
    m_hideButton->setFlat(true);
    connect(m_hideButton, &QPushButton::clicked, this, &FloatSlider::toggleSlider);

    m_slider = new QSlider(Qt::Horizontal, this);
    // The default range 0 to 100 with scale 1 makes the label read 0.00 to 100.00.
    m_slider->setRange(0, 100);
    m_slider->setContentsMargins(20, 0, 20, 0);
    m_slider->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal{border-image:url(%1);height:12px;}"
                           "QSlider::sub-page:horizontal{border-image:url(%2);}"
                           "QSlider::add-page:horizontal{border-image:url(%1);}"
                           "QSlider::handle:horizontal{border-image:url(%3);width:25px;"
                           "margin:-7px 0;}")
                    .arg(picture(QStringLiteral("sliderd.png")),
                         picture(QStringLiteral("slideru.png")),
                         picture(QStringLiteral("slidert.png"))));
    connect(m_slider, &QSlider::valueChanged, this, &FloatSlider::updateLabel);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(30000);
    connect(m_timer, &QTimer::timeout, this, &FloatSlider::resetToMinimum);
}

void FloatSlider::setRange(int minimum, int maximum)
{
    // If the current position falls outside the new range, QSlider moves it and emits
    // valueChanged, so updateLabel runs and the countdown starts.
    m_slider->setRange(minimum, maximum);
}

void FloatSlider::updateLabel(int intValue)
{
    // Integer divided by float gives a float: position 15 with scale 10 shows "1.50".
    m_value = intValue / m_scale;
    m_label->setText(QString::number(m_value, 'f', 2));
    // start() on a running timer restarts it, so the 30 s count from the latest movement.
    m_timer->start();
    emit updateValue(m_value);
}

void FloatSlider::resetToMinimum()
{
    // Moving the slider tells the owner through updateLabel; the return itself is no movement
    // that would start another countdown.
    m_slider->setValue(m_slider->minimum());
    // setValue above may have reached updateLabel and started the timer again; stopping it
    // afterwards is what ends the countdown.
    m_timer->stop();
    // Also covers a slider already at its minimum, where setValue emits nothing and the label
    // would otherwise keep its old text.
    m_value = m_slider->minimum() / m_scale;
    m_label->setText(QString::number(m_value, 'f', 2));
}

void FloatSlider::toggleSlider()
{
    const bool show = !m_slider->isVisible();
    m_slider->setVisible(show);
    m_hideButton->setIcon(
            QIcon(show ? QStringLiteral(":/hide.png") : QStringLiteral(":/show.png")));
}

void FloatSlider::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateLayout();
}

void FloatSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void FloatSlider::updateLayout()
{
    m_label->setGeometry(0, 0, kLabelWidth, height());
    // The slider takes what the label, the button and a 10 px gap leave: a width of 400 gives 400
    // - 80 - 25 - 10 = 285.
    m_slider->setGeometry(kLabelWidth, 0, width() - kLabelWidth - kButtonWidth - 10, height());
    m_hideButton->move(width() - kButtonWidth, (height() - m_hideButton->height()) / 2);
}
