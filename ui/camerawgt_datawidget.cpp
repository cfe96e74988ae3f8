/*
 * Builds one camera's panel. It has a stacked title with a monitoring page and a region-setting
 * page, and a warning strip. Its body holds the camera view beside or below the report table, and
 * a hide button floats over the right edge. setDisplayMode() picks the title page and what shows,
 * showDetectionResult() fills the report from the view's source, and refresh() updates the
 * counters and the view. Taps on either title, the view or the warning are passed on as signals.
 */
#include "ui/camerawgt_datawidget.h"

#include "camera/camerachannel.h"
#include "records/cyclecounters.h"
#include "ui/camerareportform.h"
#include "ui/camerareportform_model.h"
#include "ui/camerawgt_datawidget_title.h"
#include "ui/toolkit/toolkitlook.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The fixed columns and a readable verdict column.
constexpr int kTableWidth = 320;

} // namespace

// The titles are created inside m_titles in the initialiser list, so m_titles must be declared
// before them to exist by then.
CameraWgt_DataWidget::CameraWgt_DataWidget(int camera, int cameraCount, QWidget *parent)
    : QWidget(parent), m_camera(camera), m_titles(new QStackedWidget(this)),
      m_normalTitle(new CameraWgt_DataWidget_Title_Normal(camera, cameraCount, m_titles)),
      m_setRoiTitle(new CameraWgt_DataWidget_Title_SetROI(camera, cameraCount, m_titles)),
      m_warning(new QLabel(this)), m_view(new CammerWidget(camera, this)),
      m_report(new CameraReportForm(this)), m_body(new QBoxLayout(QBoxLayout::LeftToRight)),
      m_hideButton(new QPushButton(this))
{
    ToolkitLook::ensureResources();
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("camera%1").arg(camera + 1));
    setStyleSheet(QStringLiteral("CameraWgt_DataWidget { background: #353D45; }"));
    m_titles->addWidget(m_normalTitle);
    m_titles->addWidget(m_setRoiTitle);
    m_titles->setFixedHeight(CameraWgt_DataWidget_Title::kHeight);
    // The title fits itself to the panel, never the panel to the title.
    m_titles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(m_titles);
    m_warning->setObjectName(QStringLiteral("warning"));
    m_warning->setStyleSheet(QStringLiteral("background: #F24C3F; color: white; font-family: "
                                            "SimHei; font-size: 20px; padding: 4px;"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    // Clicks on the label reach eventFilter(), which turns a mouse release into sigWarningTapped.
    m_warning->installEventFilter(this);
    layout->addWidget(m_warning);
    m_body->setSpacing(1);
    m_body->addWidget(m_view, 1);
    m_body->addWidget(m_report);
    layout->addLayout(m_body, 1);
    // Starts with the table to the right of the view.
    setTableBelow(false);

    m_hideButton->setObjectName(QStringLiteral("btn_hide"));
    m_hideButton->setFixedSize(40, 80);
    m_hideButton->setIcon(QIcon(QStringLiteral(":/hide.png")));
    m_hideButton->setStyleSheet(
            QStringLiteral("QPushButton { background: rgba(38, 46, 52, 180); border: none; }"
                           "QPushButton:pressed { background: #FFC107; }"));
    // The choice is kept in m_tableHidden, which setDisplayMode() honours too, so changing modes
    // does not bring a hidden table back.
    connect(m_hideButton, &QPushButton::clicked, this, [this] {
        m_tableHidden = !m_tableHidden;
        m_report->setVisible(!m_tableHidden);
        m_hideButton->setIcon(
                QIcon(m_tableHidden ? QStringLiteral(":/show.png") : QStringLiteral(":/hide.png")));
    });

    // Title taps and view clicks all pass their index on unchanged as sigChangeCameraLayout.
    auto choose = [this](int index) {
        emit sigChangeCameraLayout(index);
    };
    connect(m_normalTitle, &CameraWgt_DataWidget_Title::sigCameraClicked, this, choose);
    connect(m_setRoiTitle, &CameraWgt_DataWidget_Title::sigCameraClicked, this, choose);
    connect(m_view, &CammerWidget::click, this, choose);
}

int CameraWgt_DataWidget::titlePage() const
{
    return m_titles->currentIndex();
}

void CameraWgt_DataWidget::setRunStatus(const QString &richText)
{
    m_normalTitle->setRunStatus(richText);
}

void CameraWgt_DataWidget::setWarning(const QString &text)
{
    // Setting an equal text again is skipped; an empty text hides the strip.
    if (m_warning->text() != text)
        m_warning->setText(text);
    m_warning->setVisible(!text.isEmpty());
}

bool CameraWgt_DataWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_warning && event->type() == QEvent::MouseButtonRelease)
        emit sigWarningTapped(m_camera);
    // The event still goes on to the label.
    return QWidget::eventFilter(watched, event);
}

void CameraWgt_DataWidget::setDisplayMode(int mode)
{
    // Modes 0 and 1 show the monitoring title and the hide button; any other mode shows the
    // region-setting title without it.
    const bool monitoring = mode == 0 || mode == 1;
    m_titles->setCurrentIndex(monitoring ? 0 : 1);
    m_hideButton->setVisible(monitoring);
    // Regions are drawn on the whole image; the verdicts stay beside the alarm review.
    m_report->setVisible(mode != 3 && !m_tableHidden);
    m_view->setDisplayMode(mode);
}

void CameraWgt_DataWidget::setTableBelow(bool below)
{
    m_tableBelow = below;
    // Each direction releases the other's fixed size first, so switching back and forth never
    // leaves both width and height fixed. Below the view the table is three rows of kRowHeight
    // plus 34 pixels high.
    m_body->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (below) {
        m_report->setMinimumWidth(0);
        m_report->setMaximumWidth(QWIDGETSIZE_MAX);
        m_report->setFixedHeight(3 * CameraReportForm::kRowHeight + 34);
    } else {
        m_report->setMinimumHeight(0);
        m_report->setMaximumHeight(QWIDGETSIZE_MAX);
        m_report->setFixedWidth(kTableWidth);
    }
}

void CameraWgt_DataWidget::showDetectionResult(int detection)
{
    const CameraViewSource &source = m_view->source();
    // In the area editor the view shows the detection being edited, whatever the cycle judges.
    if (m_view->imageSource() == CammerWidget::NoSource)
        m_view->setDetection(detection);
    // Without a region set or a detector the report is emptied rather than left showing an earlier
    // result.
    if (source.regions && source.detector)
        m_report->reportModel()->showDetection(*source.regions, *source.detector, detection);
    else
        m_report->reportModel()->clear();
}

void CameraWgt_DataWidget::refresh()
{
    // Hidden panels skip counting and repainting.
    if (!isVisible())
        return;
    const CameraViewSource &source = m_view->source();
    const CycleCounters &counters = CycleCounters::instance();
    const size_t index = size_t(m_camera);
    // A camera beyond the counter vectors reads 0 cycles, and one without a channel reads frame
    // rate 0.
    m_normalTitle->setCounters(source.channel ? source.channel->frameRate() : 0,
                               index < counters.ngCycles.size() ? counters.ngCycles[index] : 0,
                               index < counters.cycles.size() ? counters.cycles[index] : 0);
    m_normalTitle->setResultOk(source.cameraResultOk());
    m_view->refresh();
}

void CameraWgt_DataWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The hide button is outside every layout, so it is placed again on each resize: on the right
    // edge, centred vertically, raised above the body.
    placeHideButton();
}

void CameraWgt_DataWidget::placeHideButton()
{
    m_hideButton->move(width() - m_hideButton->width() - 1,
                       (height() - m_hideButton->height()) / 2);
    m_hideButton->raise();
}
