#pragma once

#include <QWidget>

class QPushButton;

// The menu column's page during an alarm review until the area editor brings its own menu: the
// operator can re-detect the alarm's detection on the live picture or open the help at its alarm
// page. Opening and closing the safety door re-checks as well.
class AlarmReviewMenu : public QWidget
{
    Q_OBJECT

public:
    explicit AlarmReviewMenu(QWidget *parent = nullptr);

    QPushButton *reCheckButton() const { return m_reCheck; }
    QPushButton *helpButton() const { return m_help; }

signals:
    void sigReCheck();
    void sigHelp();

private:
    QPushButton *m_reCheck;
    QPushButton *m_help;
};
