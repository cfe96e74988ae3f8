/*
 * Builds the title bar of a camera panel. The base class lays out a fixed-height row holding the
 * camera's name and one switch button per camera, and forwards each button's click as
 * sigCameraClicked with that button's index. The two subclasses add their own labels to the same
 * row through row(). The Normal title adds rich-text counters, a run-status line and an OK/NG box;
 * the SetROI title adds one template label. On resize, the base class shows or hides all the
 * camera buttons together.
 */
#include "ui/camerawgt_datawidget_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The first arg() fills %1 to %3 with colour, caption and colour, which leaves %4 for the number.
// The trailing space separates this pair from the next one.
QString pair(const QString &caption, int value)
{
    return QStringLiteral("<font style='color:%1;'>%2</font><font style='color:%3;'>%4</font> ")
            .arg(QStringLiteral("white"), caption, QStringLiteral("cyan"))
            .arg(value);
}

} // namespace

CameraWgt_DataWidget_Title::CameraWgt_DataWidget_Title(int camera, int cameraCount, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
            "CameraWgt_DataWidget_Title { background: #262E34; }"
            "QLabel { color: white; font-family: SimHei; font-size: 20px; }"
            "QPushButton { background: #2687F2; color: white; border: none; border-radius: 4px;"
            " font-family: SimHei; font-size: 18px; }"
            "QPushButton:pressed { background: #FFC107; }"
            "QPushButton:disabled { background: #4A5560; color: #B0B8C0; }"));
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(6);
    // The camera index is zero-based, so camera 0 is shown as 相机1.
    auto *name = new QLabel(QObject::tr("相机%1").arg(camera + 1), this);
    name->setObjectName(QStringLiteral("cameraName"));
    m_row->addWidget(name);
    for (int index = 0; index < cameraCount; ++index) {
        auto *button = new QPushButton(QObject::tr("相机%1").arg(index + 1), this);
        button->setFixedSize(80, 40);
        // The panel's own camera gets a disabled button, so only the other cameras can be picked
        // from here.
        button->setEnabled(index != camera);
        connect(button, &QPushButton::clicked, this,
                [this, index] { emit sigCameraClicked(index); });
        m_buttons << button;
        m_row->addWidget(button);
    }
}

void CameraWgt_DataWidget_Title::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With four cameras and a spacing of 6, the title needs 4 * (80 + 6) + 520 = 864 px. An 800 px
    // title hides all four buttons, while an 864 px title shows them all.
    const int needed = m_buttons.size() * (80 + m_row->spacing()) + kReservedWidth;
    for (QPushButton *button : qAsConst(m_buttons))
        button->setVisible(width() >= needed);
}

CameraWgt_DataWidget_Title_Normal::CameraWgt_DataWidget_Title_Normal(int camera, int cameraCount,
                                                                     QWidget *parent)
    : CameraWgt_DataWidget_Title(camera, cameraCount, parent), m_counters(new QLabel(this)),
      m_runStatus(new QLabel(this)), m_result(new QLabel(this))
{
    m_counters->setTextFormat(Qt::RichText);
    m_runStatus->setTextFormat(Qt::RichText);
    // With an Ignored horizontal policy, long text cannot widen the title, and the 3:2 stretch
    // factors alone split the free width between counters and status.
    m_counters->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_runStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_result->setMinimumSize(100, 50);
    m_result->setAlignment(Qt::AlignCenter);
    row()->addWidget(m_counters, 3);
    row()->addWidget(m_runStatus, 2);
    row()->addWidget(m_result);
    // m_shownResult starts at -1, which never equals 0 or 1, so this first call always styles the
    // label as OK.
    setResultOk(true);
}

void CameraWgt_DataWidget_Title_Normal::setCounters(int frameRate, int ngCycles, int cycles)
{
    m_counters->setText(pair(QObject::tr("帧率 "), frameRate) + pair(QObject::tr("NG数 "), ngCycles)
                        + pair(QObject::tr("总数 "), cycles));
}

void CameraWgt_DataWidget_Title_Normal::setRunStatus(const QString &richText)
{
    // Repeated calls with the same text leave the label untouched instead of setting it again.
    if (m_runStatus->text() != richText)
        m_runStatus->setText(richText);
}

void CameraWgt_DataWidget_Title_Normal::setResultOk(bool ok)
{
    if (m_shownResult == int(ok))
        return;
    m_shownResult = int(ok);
    m_result->setText(ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    m_result->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: white; font-family: SimHei;"
                           " font-size: 45px; font-weight: bold; }")
                    .arg(ok ? QStringLiteral("#4CAF50") : QStringLiteral("#F44336")));
}

CameraWgt_DataWidget_Title_SetROI::CameraWgt_DataWidget_Title_SetROI(int camera, int cameraCount,
                                                                     QWidget *parent)
    : CameraWgt_DataWidget_Title(camera, cameraCount, parent), m_template(new QLabel(this))
{
    // Stretch 1 gives the template label the width left after the name and the buttons.
    row()->addWidget(m_template, 1);
}

void CameraWgt_DataWidget_Title_SetROI::setStatusText(const QString &text)
{
    m_template->setText(text);
}
