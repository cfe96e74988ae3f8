#pragma once

#include <QWidget>

// One IO lamp: a circle, green when the signal is on and red when off, with its name below.
class IOWidget_Item : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLampSize = 36;

    explicit IOWidget_Item(QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return m_name; }
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    bool m_active = false;
};
