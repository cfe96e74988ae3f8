#pragma once

#include "ui/toolkit/edit.h"

class EditBox;
class QLabel;

// The field of an EditBox: its keys change the box's stored number rather than the text, and an
// optional unit label follows the centred number.
class EditParam : public Edit
{
    Q_OBJECT

public:
    EditParam(EditBox *box, const QString &unit, QWidget *parent);

    void insertKey(const QString &key, bool replace) override;
    void eraseKey(bool &emptied) override;

    QLabel *unitLabel() const { return m_unitLabel; }

public slots:
    void ChangeLabelP(const QString &text);

private:
    EditBox *m_box;
    QLabel *m_unitLabel = nullptr;
};
