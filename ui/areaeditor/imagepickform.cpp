/*
 * A frameless tool window that stacks a chooser of source, camera and detection above a list of
 * picture names, and lists the pictures for whatever combination is chosen. The chooser and the
 * list hold all the state; the accessors read them back. Each setter changes the chooser and then
 * relists, and each tap in the chooser relists before the matching signal goes out. Choosing a row
 * only passes the row on, without relisting.
 */
#include "ui/areaeditor/imagepickform.h"

#include "base/datafolders.h"
#include "records/imagearchive.h"
#include "ui/areaeditor/imagepickform_list.h"
#include "ui/areaeditor/imagepickform_source.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Templates come as the archive's template entries, and OK or NG records as the base names of the
// alarm images in that camera's OK or NG alarm folder. Any other source, such as the live picture,
// gives an empty list.
QStringList listedPictures(int source, int camera, int detection)
{
    QStringList entries;
    switch (source) {
    case ImagePickForm::TemplateSource:
        entries = ImageArchive::templateEntries(camera, detection);
        break;
    case ImagePickForm::OkRecordSource:
    case ImagePickForm::NgRecordSource: {
        const bool ok = source == ImagePickForm::OkRecordSource;
        for (const QFileInfo &file :
             ImageArchive::alarmImages(DataFolders::alarmFolder(camera, detection, ok)))
            entries << file.completeBaseName();
        break;
    }
    default:
        break;
    }
    return entries;
}

} // namespace

ImagePickForm::ImagePickForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_choices(new ImagePickForm_Source(this)), m_list(new ImagePickForm_List(this))
{
    setObjectName(QStringLiteral("pImgForm"));
    setAttribute(Qt::WA_StyledBackground);
    // Showing the browser must not take the keyboard focus from the window it serves.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#pImgForm { background: #262E34; }"));
    // Without a parent the primary screen sets the size, and the browser is as tall as that screen
    // less the margin.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    setFixedSize(kWidth, screen->geometry().height() - kScreenMargin);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    layout->addWidget(m_choices);
    layout->addWidget(m_list, 1);

    // The list follows a tap before the editor hears of it, so that it can read the new list.
    const auto relistAndReport = [this](void (ImagePickForm::*report)(int)) {
        return [this, report](int id) {
            reload();
            emit(this->*report)(id);
        };
    };
    connect(m_choices, &ImagePickForm_Source::sourceTapped, this,
            relistAndReport(&ImagePickForm::sourceChange));
    connect(m_choices, &ImagePickForm_Source::cameraTapped, this,
            relistAndReport(&ImagePickForm::cameraChange));
    connect(m_choices, &ImagePickForm_Source::detectionTapped, this,
            relistAndReport(&ImagePickForm::detectChange));
    connect(m_list, &ImagePickForm_List::rowChosen, this, &ImagePickForm::imageChange);
}

// Relisting here keeps entries() in step with the new choice once the setter returns.
void ImagePickForm::setCameraCount(int count)
{
    m_choices->setCameraCount(count);
    reload();
}

void ImagePickForm::setDetectionNames(const QStringList &names)
{
    m_choices->setDetectionNames(names);
    reload();
}

void ImagePickForm::setSource(int source)
{
    m_choices->chooseSource(source);
    reload();
}

void ImagePickForm::setCamera(int camera)
{
    m_choices->chooseCamera(camera);
    reload();
}

void ImagePickForm::setDetection(int detection)
{
    m_choices->chooseDetection(detection);
    reload();
}

void ImagePickForm::setCurrentImage(int row)
{
    m_list->setCurrentRow(row);
}

void ImagePickForm::reload()
{
    // "All cameras" has no folder of its own.
    const bool oneCamera = camera() >= 0 && camera() < m_choices->cameraCount();
    const bool oneDetection = detection() >= 0;
    // A negative detection, or a camera outside 0 to count−1, lists nothing: with 4 cameras,
    // camera 4 gets an empty list.
    m_list->setEntries(oneCamera && oneDetection ? listedPictures(source(), camera(), detection())
                                                 : QStringList());
}

int ImagePickForm::source() const
{
    return m_choices->source();
}

int ImagePickForm::camera() const
{
    return m_choices->camera();
}

int ImagePickForm::detection() const
{
    return m_choices->detection();
}

int ImagePickForm::currentImage() const
{
    return m_list->currentRow();
}

QStringList ImagePickForm::entries() const
{
    return m_list->entries();
}
