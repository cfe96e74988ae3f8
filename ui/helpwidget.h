#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The full-screen help viewer: the "*.png" pages of the help folder in name order, with
// previous, next (both wrapping), the alarm page and return.
class HelpWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxPages = 50;
    static constexpr int kAlarmPage = 6;

    explicit HelpWidget(QWidget *parent = nullptr);

    // "./help/" for Simplified Chinese, "./help-en/" for every other language.
    static QString folderFor(int language);
    // Reads the page list of folder; a missing or empty folder leaves no pages.
    void loadPages(const QString &folder);
    const QStringList &pages() const { return m_pages; }
    int currentPage() const { return m_current; }
    // Loads the pages of the current language and shows page (clamped), full screen.
    void openAt(int page);

public slots:
    void SlotLast();
    void SlotNext();
    void SlotAlarm();
    void SlotReturn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int page);

    QStringList m_pages;
    int m_current = 0;
    QLabel *m_image;
    QWidget *m_strip;
};
