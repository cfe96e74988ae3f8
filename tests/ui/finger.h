#pragma once

// Touches, drags and answers as the operator's finger gives them: every press, move and release
// goes through the window system with the button held, as on the panel.
#define QTEST_QPA_MOUSE_HANDLING

#include "ui/toolkit/okcancelbuttons.h"
#include "ui/toolkit/questionbox.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

namespace Finger {

// The screens ask for "SimHei"; the test machine has the same CJK font as the panel.
inline void useCjkFont()
{
    QFont::insertSubstitution(QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"));
}

// Shows the window and makes it the active one, so that touched fields take the focus.
inline bool showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The button of parent that reads text, null when there is none.
inline QAbstractButton *key(QWidget *parent, const QString &text)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

inline void tap(QWidget *widget, QPoint at = QPoint())
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Presses at from, moves pixel by pixel to to with the button held, releases.
inline void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint way = to - from;
    const int steps = qMax(1, qMax(qAbs(way.x()), qAbs(way.y())));
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(widget, from + way * step / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

// One notch of the wheel: up (away from the operator) or down.
inline void wheelStep(QWidget *widget, bool up)
{
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Answers the next box the code runs modally with OK or Cancel. The returned flag tells
// afterwards whether a box was there to answer, and its message.
struct Answer
{
    bool answered = false;
    QString message;
};

inline std::shared_ptr<Answer> answerNextBox(bool ok)
{
    auto answer = std::make_shared<Answer>();
    QTimer::singleShot(0, [answer, ok] {
        auto *box = qobject_cast<QuestionBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer->answered = true;
        answer->message = box->message();
        QPushButton *button = ok || !box->cancelButton()
                ? static_cast<QPushButton *>(box->okButton())
                : static_cast<QPushButton *>(box->cancelButton());
        QTest::mouseClick(button, Qt::LeftButton);
    });
    return answer;
}

} // namespace Finger
