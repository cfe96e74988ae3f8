#pragma once

#include "ui/settings/tabparamwidget.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSqlQueryModel;
class QTableView;

// The operation record viewer: today first, then the archived days newest first, and the
// lines of the chosen day newest first. Each day is read through a read-only connection of its
// own, so that the viewer never holds the record's file open for writing. The current day can
// be cleared.
class RecordWidget : public TabParamWidget
{
    Q_OBJECT

public:
    RecordWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent = nullptr);
    ~RecordWidget() override;

    // The record has nothing to store.
    void loadFromRecord() override { }
    void storeToRecord() override { }

    QListWidget *dayList() const { return m_days; }
    QTableView *table() const { return m_table; }
    QPushButton *clearButton() const { return m_clear; }

public slots:
    // Lists the days again and shows today.
    void refresh();
    // Shows the lines of the day of item.
    void UpdateRecord(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearRecord();
    void closeDay();

    QListWidget *m_days = nullptr;
    QTableView *m_table = nullptr;
    QSqlQueryModel *m_model = nullptr;
    QPushButton *m_clear = nullptr;
};
