// Renders the screen toolkit to PNG files: each widget and dialog at its real size, and two
// 1920 x 1080 panels with a number keypad and the character keyboard open as a touch opens them.
// Runs under Xvfb or with QT_QPA_PLATFORM=offscreen.

#include "base/clock.h"
#include "base/globals.h"
#include "params/session.h"
#include "params/systemparameters.h"
#include "ui/loginbox.h"
#include "ui/toolkit/calendarwidget.h"
#include "ui/toolkit/ccomp_dialogframe.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/custombutton.h"
#include "ui/toolkit/datetimefield.h"
#include "ui/toolkit/datetimewidget.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/editbox.h"
#include "ui/toolkit/editparam.h"
#include "ui/toolkit/floatslider.h"
#include "ui/toolkit/fromtimetotime.h"
#include "ui/toolkit/modifytimewidget.h"
#include "ui/toolkit/numcharinput.h"
#include "ui/toolkit/questionbox.h"
#include "ui/toolkit/rollingtime.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/warnbox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Target folder for every picture; main sets it from the first argument, falling back to
// "gallery".
QDir output;
// Counts pictures that could not be written; main exits with 1 when any failed.
int failures = 0;

// The widget is shown and events processed so that layout and style are applied before grab
// renders it at its current size; a failed write is logged and counted, and the run goes on.
void save(QWidget *widget, const QString &name)
{
    widget->show();
    QApplication::processEvents();
    const QString path = output.filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path)) {
        qWarning("cannot write %s", qUtf8Printable(path));
        ++failures;
        return;
    }
    qInfo("%s %dx%d", qUtf8Printable(path), widget->width(), widget->height());
}

// A finger on the field: it takes the focus and the press opens its keypad.
void touch(QWidget *window, QWidget *field)
{
    // The window must be shown and active for the field to accept focus.
    window->show();
    QApplication::setActiveWindow(window);
    field->setFocus(Qt::MouseFocusReason);
    // Press and release go straight to the field at its point (5, 5); processing events afterwards
    // lets the keypad open before the caller takes its picture.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(field, &release);
    QApplication::processEvents();
}

QWidget *darkPanel()
{
    // The caller owns the panel; deleting it also deletes every widget created with it as parent.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFixedSize(1920, 1080);
    // Without WA_StyledBackground a plain QWidget does not paint its stylesheet background; the
    // #panel selector keeps the colour off the children.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QWidget#panel{background-color: #353D45;}"));
    return panel;
}

void renderNumberPanel()
{
    QWidget *panel = darkPanel();
    auto *exposure = new EditBox(QStringLiteral("曝光"), 1, 9999, panel, 1, QStringLiteral("us"));
    exposure->move(40, 60);
    exposure->setValue(3500);
    auto *delay = new EditBox(QStringLiteral("延时"), 0, 600, panel, 10, QStringLiteral("s"));
    delay->move(40, 140);
    delay->setValue(55);
    // setZeroAllowed is called before setValue(0), a value below this box's minimum of 30.
    auto *screenOff = new EditBox(QStringLiteral("息屏"), 30, 9999, panel);
    screenOff->setZeroAllowed(true);
    screenOff->move(40, 220);
    screenOff->setValue(0);
    // Placed at y 990, near the bottom of the 1080-high panel, to show the keypad opening upward.
    auto *near = new EditBox(QStringLiteral("灵敏度"), 1, 100, panel);
    near->move(40, 990);
    near->setValue(42);

    auto *check = new CheckBox(QStringLiteral("启用检测"), panel);
    check->move(1000, 70);
    check->setCheckedSilently(true);
    auto *toggle = new customButton(QStringLiteral("产品检测"), panel);
    toggle->setGeometry(1000, 150, 160, 60);
    toggle->setChecked(true);
    auto *toggleOff = new customButton(QStringLiteral("模腔检测"), panel);
    toggleOff->setGeometry(1180, 150, 160, 60);
    auto *warning = new ColorButton(QStringLiteral("停止检测"), panel, ColorButton::Warning);
    warning->setGeometry(1360, 150, 160, 60);
    auto *combo = new ComboBox(panel);
    combo->addItems({QStringLiteral("中文"), QStringLiteral("English")});
    combo->setItemStyle(40);
    combo->setGeometry(1000, 240, 240, 40);
    auto *range = new FromTimeToTime(panel);
    range->move(1000, 310);
    // Clock is fixed in main, so this range renders the same dates on every run.
    range->setFromDateTime(Clock::now().addDays(-1));
    range->setToDateTime(Clock::now());

    auto *slider = new Slider(QStringLiteral("相似度"), 0, 100, 10, 65, panel);
    slider->setGeometry(40, 420, 1400, 60);
    auto *zoom = new FloatSlider(panel);
    zoom->setScale(100);
    zoom->setRange(100, 500);
    zoom->slider()->setValue(300);
    zoom->setGeometry(40, 520, 600, 40);

    // The bottom box opens its keypad above itself.
    touch(panel, near->field());
    save(panel, QStringLiteral("panel_numbers"));
    // Touching the exposure box moves the keypad to it for the second picture.
    touch(panel, exposure->field());
    save(panel, QStringLiteral("panel_keypad"));
    delete panel;
}

void renderTextPanel()
{
    QWidget *panel = darkPanel();
    // The shared character keyboard is created before the touch; the last two pictures render it
    // on its own.
    NumCharInput::createShared(panel);
    auto *caption = new QLabel(QStringLiteral("参数组名称"), panel);
    caption->setStyleSheet(QStringLiteral("color: white; font-family: SimHei; font-size: 27pt;"));
    caption->setGeometry(40, 100, 300, 50);
    auto *name = new Edit(Edit::Text, panel);
    name->setGeometry(360, 100, 400, 50);
    name->setFont(QFont(QStringLiteral("SimHei"), 20));
    touch(panel, name);
    name->setText(QStringLiteral("mould_A-7"));
    save(panel, QStringLiteral("panel_keyboard"));
    // Switches to punctuation and then to capitals, with one picture of the keyboard after each
    // switch.
    NumCharInput::shared()->SlotChgChar_Punc();
    save(NumCharInput::shared(), QStringLiteral("numcharinput_punctuation"));
    NumCharInput::shared()->SlotCap();
    save(NumCharInput::shared(), QStringLiteral("numcharinput_upper"));
    delete panel;
}

void renderBoxes()
{
    QuestionBox question(QuestionBox::OkCancel);
    question.setMessage(QStringLiteral("确定要删除此参数组？"));
    save(&question, QStringLiteral("questionbox_okcancel"));
    QuestionBox notice(QuestionBox::OkOnly);
    notice.setMessage(QStringLiteral("参数组名称为空，请确认输入！"));
    save(&notice, QStringLiteral("questionbox_ok"));
    Warnbox warning;
    warning.setMessage(QStringLiteral("警告：相机丢失，请检查连线！"));
    save(&warning, QStringLiteral("warnbox"));
    const SystemParameters parameters;
    Session session(parameters);
    LoginBox password(session);
    save(&password, QStringLiteral("loginbox"));
    // The second login picture is taken after accept with this password, saved as
    // loginbox_refused.
    password.passwordField()->setText(QStringLiteral("1234"));
    password.accept();
    save(&password, QStringLiteral("loginbox_refused"));

    CComp_DialogFrame frame(QStringLiteral("系统设置"));
    frame.setStyleSheet(CComp_DialogFrame::darkStyle());
    auto *tabs = new QTabWidget(frame.contentWidget());
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *logout = new EditBox(QStringLiteral("注销"), 0, 9999, page);
    logout->setValue(300);
    pageLayout->addWidget(logout);
    pageLayout->addWidget(new CheckBox(QStringLiteral("密码保护"), page));
    pageLayout->addWidget(new QLabel(QStringLiteral("检测延时"), page));
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("系统"));
    tabs->addTab(new QWidget, QStringLiteral("相机"));
    tabs->addTab(new QWidget, QStringLiteral("IO"));
    // The tabs fill the frame's content area through a layout, and the frame is sized to 1000 by
    // 800 before its picture.
    auto *contentLayout = new QVBoxLayout(frame.contentWidget());
    contentLayout->addWidget(tabs);
    frame.resize(1000, 800);
    save(&frame, QStringLiteral("dialogframe"));
}

void renderPickers()
{
    CalendarWidget calendar;
    calendar.setFixedSize(400, 400);
    calendar.setDate(Clock::today());
    save(&calendar, QStringLiteral("calendar"));
    _RollingTime picker(QTime(14, 7, 9));
    save(&picker, QStringLiteral("rollingtime"));
    DateTimeWidget range;
    range.setRange(Clock::now().addDays(-1), Clock::now());
    save(&range, QStringLiteral("datetimewidget"));
    // Closed with done(Rejected) after its picture.
    range.done(QDialog::Rejected);
    modifyTimeWidget clock;
    save(&clock, QStringLiteral("modifytimewidget"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Text set in SimHei is drawn with this font where SimHei is not installed.
    QFont::insertSubstitution(QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"));
    output.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    if (!output.mkpath(QStringLiteral("."))) {
        qCritical("cannot create %s", qUtf8Printable(output.path()));
        return 1;
    }
    // The language index comes from the second argument, default 0; English is installed only for
    // index 1 and only if the file loads, otherwise texts stay as written.
    languageIndex = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    QTranslator english;
    if (languageIndex == 1 && english.load(QStringLiteral("./Translator/tr_en.qm")))
        QApplication::installTranslator(&english);
    // A fixed moment, so that the pictures of two runs can be compared.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(14, 7, 9)));

    renderNumberPanel();
    renderTextPanel();
    renderBoxes();
    renderPickers();
    // The exit code is 0 only when every picture was written.
    return failures == 0 ? 0 : 1;
}
