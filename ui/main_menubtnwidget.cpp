/*
 * Builds the vertical main menu: a logo, a set of command buttons each tied to one signal, and a
 * capture row. In custom-process mode the capture row, with its detection choice, takes the place
 * of the two snapshot buttons. Buttons are registered by Command in m_buttons so setRunning,
 * setCustomProcess and setCommandUnavailable can reach them later. One style sheet styles the
 * whole menu. Its is_running selector turns the start/stop button red while running, and its
 * disabled rule greys commands that are marked unavailable.
 */
#include "ui/main_menubtnwidget.h"

#include "base/messagecatalogue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Outside any namespace, as the resource registration requires.
static void registerMenuIcons()
{
    // Registers the compiled-in menu resource, which the ":/..." button icons are loaded from.
    Q_INIT_RESOURCE(menu);
}

namespace {

constexpr int kLogoHeight = 80;
// Indexes 0 to 7 have catalogue names. detectionName falls back to the number plus one beyond
// that, so detection 8 shows "9".
const Msg::Entry detectionNames[] = {Msg::First, Msg::Second, Msg::Third,   Msg::Fourth,
                                     Msg::Fifth, Msg::Sixth,  Msg::Seventh, Msg::Eighth};

QString detectionName(int detection)
{
    if (detection < int(std::size(detectionNames)))
        return ::text(detectionNames[detection]);
    return QString::number(detection + 1);
}

} // namespace

Main_MenuBtnWidget::Main_MenuBtnWidget(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)),
      m_multiTrigger(new QPushButton(QObject::tr("抓拍"))), m_triggerChoice(new QComboBox),
      m_multiRow(new QWidget(this))
{
    // The function-local static runs the registration once per process, however many menus are
    // built.
    static const bool iconsRegistered = (registerMenuIcons(), true);
    Q_UNUSED(iconsRegistered)
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
            "Main_MenuBtnWidget { background: #262E34; }"
            "QPushButton { background: #2687F2; color: white; border: none; border-radius: 4px;"
            " font-family: SimHei; font-size: 22px; text-align: left; padding-left: 12px; }"
            "QPushButton:pressed { background: #FFC107; }"
            "QPushButton[is_running=\"true\"] { background: #F24C3F; }"
            "QPushButton:disabled { background: #4A5560; color: #C8CED4; }"
            "QPushButton#pBtnLogo { background: transparent; padding: 0; }"
            "QComboBox { background: #353D45; color: white; font-family: SimHei;"
            " font-size: 20px; }"));
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(8);

    auto *logo = new QPushButton(this);
    logo->setObjectName(QStringLiteral("pBtnLogo"));
    logo->setFixedHeight(kLogoHeight);
    logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // If the logo file is missing, the logo button is left blank. Otherwise the image is scaled to
    // fit 220 by 80, keeping its aspect ratio.
    const QPixmap logoImage(QStringLiteral("./logo/logo.png"));
    if (!logoImage.isNull()) {
        logo->setIcon(logoImage);
        logo->setIconSize(logoImage.size().scaled(220, kLogoHeight, Qt::KeepAspectRatio));
    }
    m_layout->addWidget(logo);

    // The start/stop button starts with no caption or icon. The setRunning call at the end of the
    // constructor supplies both.
    connect(addCommand(StartStop, "pBtnStartStop", QString(), QString()), &QPushButton::clicked,
            this, &Main_MenuBtnWidget::sigStartStop);
    connect(addCommand(SystemPara, "pBtnSetSystem", ::text(Msg::SystemParam),
                       QStringLiteral(":/SetSystem.png")),
            &QPushButton::clicked, this, &Main_MenuBtnWidget::sigSystemPara);
    connect(addCommand(ReTrain, "pBtnRetrain", ::text(Msg::Resample),
                       QStringLiteral(":/Retrain.png")),
            &QPushButton::clicked, this, &Main_MenuBtnWidget::sigReTrain);
    connect(addCommand(AdjustArea, "pBtnSetROI", ::text(Msg::AreaSettingsMenu),
                       QStringLiteral(":/SetROI.png")),
            &QPushButton::clicked, this, &Main_MenuBtnWidget::sigAdjustArea);
    connect(addCommand(Statistics, "pBtnStatistics", ::text(Msg::Statistics),
                       QStringLiteral(":/Statistics.png")),
            &QPushButton::clicked, this, &Main_MenuBtnWidget::sigShowStatisticsWidget);
    connect(addCommand(TemperatureChart, "pBtnTemperatureChart", ::text(Msg::TemperatureWaveform),
                       QStringLiteral(":/TemperatureChart.png")),
            &QPushButton::clicked, this, &Main_MenuBtnWidget::sigTemperatureChart);
    // The two snapshot buttons emit fixed detection indexes: the mould snapshot sends 1 and the
    // product snapshot sends 0.
    connect(addCommand(CavityManual, "pBtnCavityManual", ::text(Msg::MouldSnapshot),
                       QStringLiteral(":/CavityManual.png")),
            &QPushButton::clicked, this, [this] { emit sigManualTrig(1); });
    connect(addCommand(ProductManual, "pBtnProductManual", ::text(Msg::ProductSnapshot),
                       QStringLiteral(":/ProductManual.png")),
            &QPushButton::clicked, this, [this] { emit sigManualTrig(0); });

    m_multiTrigger->setObjectName(QStringLiteral("pCButtonMuliManualTrig"));
    m_triggerChoice->setObjectName(QStringLiteral("pComboChooseManualTrig"));
    m_multiTrigger->setFixedSize(60, 72);
    // This per-button style sheet overrides the menu's left padding and left alignment, centring
    // the caption on this narrow button.
    m_multiTrigger->setStyleSheet(QStringLiteral("padding-left: 0; text-align: center;"));
    m_triggerChoice->setFixedSize(100, 72);
    auto *multiLayout = new QHBoxLayout(m_multiRow);
    multiLayout->setContentsMargins(0, 0, 0, 0);
    multiLayout->addWidget(m_multiTrigger);
    multiLayout->addWidget(m_triggerChoice);
    multiLayout->addStretch();
    m_layout->addWidget(m_multiRow);
    connect(m_multiTrigger, &QPushButton::clicked, this, [this] {
        // currentIndex is -1 while the combo box is empty (not in custom mode, or zero
        // detections), so a click then emits nothing.
        if (m_triggerChoice->currentIndex() >= 0)
            emit sigManualTrig(m_triggerChoice->currentIndex());
    });
    m_layout->addStretch();

    // The menu starts with the two fixed snapshot buttons and in the stopped state.
    setCustomProcess(false, 0);
    setRunning(false);
    setFixedWidth(240);
}

QPushButton *Main_MenuBtnWidget::addCommand(Command command, const char *objectName,
                                            const QString &caption, const QString &icon)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumHeight(72);
    button->setMaximumHeight(100);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setIconSize(QSize(36, 36));
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    // Each Command is added once here, so m_buttons holds exactly one button per command.
    m_buttons.insert(command, button);
    m_layout->addWidget(button);
    return button;
}

void Main_MenuBtnWidget::setRunning(bool running)
{
    m_running = running;
    // StartStop is always registered in the constructor, so this lookup finds its button.
    QPushButton *button = m_buttons.value(StartStop);
    button->setText(::text(running ? Msg::StopDetection : Msg::StartDetection));
    button->setIcon(
            QIcon(running ? QStringLiteral(":/Stop.png") : QStringLiteral(":/StartStop.png")));
    button->setProperty("is_running", running);
    // The property selector is read when the style polishes the widget.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void Main_MenuBtnWidget::setCustomProcess(bool custom, int detections)
{
    m_buttons.value(CavityManual)->setVisible(!custom);
    m_buttons.value(ProductManual)->setVisible(!custom);
    m_multiRow->setVisible(custom);
    // The choice list is rebuilt on every call. With custom false it is left empty, so the hidden
    // row's button would emit nothing.
    m_triggerChoice->clear();
    for (int detection = 0; custom && detection < detections; ++detection)
        m_triggerChoice->addItem(detectionName(detection));
}

void Main_MenuBtnWidget::setCommandUnavailable(Command command, const QString &reason)
{
    // value() gives null for a command that was never added, and the call then returns quietly.
    QPushButton *button = m_buttons.value(command);
    if (!button)
        return;
    // Only the caption's first line is kept, so a repeated call replaces the reason rather than
    // stacking it: "Caption\nOld" becomes "Caption\nNew".
    const QString caption = button->text().section(QLatin1Char('\n'), 0, 0);
    button->setText(caption + QLatin1Char('\n') + reason);
    button->setToolTip(reason);
    button->setEnabled(false);
}
