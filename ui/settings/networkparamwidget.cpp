/*
 * Builds the network settings tab: a service list on the left drives a stacked widget on the
 * right, with each list row selecting the stack page of the same index, so items and pages must be
 * added in the same order. The IoT page has a red notice above a grid of controls that is disabled
 * and dimmed, and no code here reads or writes that grid. The API page is a blank widget. Every
 * control is parented through its layout, and only the list and the stack are kept as members.
 */
#include "ui/settings/networkparamwidget.h"

#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/toolkitlook.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shared by the list item height, the captions and the device name field, so those rows are all 50
// pixels tall.
constexpr int kItemHeight = 50;
constexpr int kQrCodeSize = 300;

// Makes a fixed 200 by 50 yellow label for the left column of the IoT grid; the grid that receives
// it becomes its owner.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedSize(200, kItemHeight);
    label->setStyleSheet(QStringLiteral("QLabel{color: %1;font-family: SimHei;font-size: 27px;}")
                                 .arg(ToolkitLook::kHighlightYellow.name()));
    return label;
}

} // namespace

NetworkParamWidget::NetworkParamWidget(MouldMonitor &monitor, SystemParameters &edit,
                                       QWidget *parent)
    : TabParamWidget(monitor, edit, parent)
{
    m_services = new QListWidget;
    m_services->setObjectName(QStringLiteral("serviceList"));
    m_services->setFixedWidth(260);
    m_services->setFont(ToolkitLook::pixelFont(26));
    m_services->setStyleSheet(
            QStringLiteral("QListWidget{background-color: %1;color: white;border: none;"
                           "outline: 0px;}"
                           "QListWidget::item{height: %2px;padding-left: 16px;border: none;}"
                           "QListWidget::item:selected{background-color: %3;color: white;}")
                    .arg(ToolkitLook::kDarkPanel.name())
                    .arg(kItemHeight)
                    .arg(ToolkitLook::kAccentBlue.name()));
    // Row 0 maps to the IoT page and row 1 to the blank page through the connection below, so this
    // order must match the addWidget order.
    m_services->addItems({QObject::tr("IOT服务"), QObject::tr("API服务")});

    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("serviceStack"));
    m_stack->addWidget(createIotPage());
    // No API service is offered yet: its page stays empty.
    m_stack->addWidget(new QWidget);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(40);
    layout->addWidget(m_services);
    layout->addWidget(m_stack, 1);

    // Connected before the first row is chosen, so selecting row 0 also sets the stack and the
    // selection and the visible page agree from the start.
    connect(m_services, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_services->setCurrentRow(0);
}

QWidget *NetworkParamWidget::createIotPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *notice = new QLabel(QObject::tr("此版本尚未提供IOT服务"));
    notice->setObjectName(QStringLiteral("iotNotice"));
    notice->setStyleSheet(QStringLiteral("QLabel{color: %1;font-family: SimHei;font-size: 28px;}")
                                  .arg(ToolkitLook::kWarningRed.name()));
    layout->addWidget(notice);

    // The settings as they will be, shown dimmed until the service comes.
    auto *settings = new QWidget;
    settings->setObjectName(QStringLiteral("iotSettings"));
    // Disabling the container disables every child, and the 0.4 opacity effect makes the whole
    // block look inactive beyond each widget's own disabled style.
    settings->setEnabled(false);
    auto *dimmed = new QGraphicsOpacityEffect(settings);
    dimmed->setOpacity(0.4);
    settings->setGraphicsEffect(dimmed);
    auto *grid = new QGridLayout(settings);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(16);
    grid->addWidget(groupHeading(QObject::tr("开启IOT模块")), 0, 0, 1, 3);
    grid->addWidget(new CheckBox(QObject::tr("启用IOT服务")), 1, 0, 1, 3);

    grid->addWidget(caption(QObject::tr("设备名称")), 2, 0);
    auto *name = new Edit(Edit::Text);
    name->setFixedSize(160, kItemHeight);
    grid->addWidget(name, 2, 1);

    // Exclusive ids 0 and 1 make the two upload boxes act as radio buttons, with no picture upload
    // ticked as the default.
    auto *upload = new QButtonGroup(settings);
    upload->setExclusive(true);
    auto *noPictures = new CheckBox(QObject::tr("不上传图片"));
    auto *ngPictures = new CheckBox(QObject::tr("上传NG图"));
    upload->addButton(noPictures, 0);
    upload->addButton(ngPictures, 1);
    noPictures->setChecked(true);
    grid->addWidget(noPictures, 3, 0, 1, 2);
    grid->addWidget(ngPictures, 3, 2);

    grid->addWidget(caption(QObject::tr("连接状态")), 4, 0);
    auto *state = new QLabel(QObject::tr("未启动"));
    state->setObjectName(QStringLiteral("connectionState"));
    grid->addWidget(state, 4, 1, 1, 2);

    grid->addWidget(caption(QObject::tr("设备二维码")), 5, 0, Qt::AlignTop);
    auto *code = new QLabel;
    code->setObjectName(QStringLiteral("deviceQrCode"));
    code->setFixedSize(kQrCodeSize, kQrCodeSize);
    code->setStyleSheet(
            QStringLiteral("QLabel{border: 2px solid %1;}").arg(ToolkitLook::kDarkPanel.name()));
    grid->addWidget(code, 5, 1, 1, 2);
    // Stretch goes to the empty fourth column, so columns 0 to 2 keep their natural widths and the
    // grid stays against the left edge.
    grid->setColumnStretch(3, 1);

    layout->addWidget(settings);
    // The trailing stretch keeps the notice and the settings at the top of the page.
    layout->addStretch();
    return page;
}

void NetworkParamWidget::loadFromRecord() { }

void NetworkParamWidget::storeToRecord() { }
