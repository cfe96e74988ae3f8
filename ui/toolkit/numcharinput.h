#pragma once

#include <QWidget>

class ColorButton;
class QButtonGroup;

// The character keyboard, 785 x 295, shared by every text field: 37 character keys in four rows
// and the mode keys for punctuation, capitals, "退格" and "确定". It types into Edit::current().
class NumCharInput : public QWidget
{
    Q_OBJECT

public:
    enum Mode { LowerCase, UpperCase, Punctuation };

    // The shared keyboard starts as a child of home (the main window); a field re-parents it.
    static void createShared(QWidget *home);
    // The shared keyboard, made again at once if it was ever destroyed.
    static NumCharInput *shared();
    static bool sharedVisible();
    static void hideShared();

    Mode mode() const { return m_mode; }
    QString keyText(int id) const;

public slots:
    void setContent(int id);
    void eraseContent();
    void HideUpdate();
    void SlotChgChar_Punc();
    void SlotCap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit NumCharInput(QWidget *parent);
    void setMode(Mode mode);

    Mode m_mode = LowerCase;
    QButtonGroup *m_keys = nullptr;
    ColorButton *m_punctuationKey = nullptr;
    ColorButton *m_capsKey = nullptr;
};
