/*
 * Builds three captioned groups of checkable buttons, for source, camera and detection, each a
 * QButtonGroup laid out in a three-column grid and stacked in a vertical layout. Within a group
 * the buttons are exclusive. Each button's checked state is copied into the "choose" property that
 * the stylesheet paints blue. Taps leave through the groups' idClicked signals. The choose helpers
 * only call setChecked, which never fires idClicked. setCameraCount and setDetectionNames rebuild
 * their group through fill and then restore the earlier choice where its id still exists.
 */
#include "ui/areaeditor/imagepickform_source.h"

#include "base/messagecatalogue.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace {

constexpr int kColumns = 3;
constexpr int kButtonHeight = 50;
// The property name matched by the stylesheet selector QPushButton[choose="true"] in the
// constructor.
const char kChoose[] = "choose";

// The stylesheet draws the chosen button from the property, which it only reads when the
// button is polished again.
void markChosen(QAbstractButton *button, bool chosen)
{
    button->setProperty(kChoose, chosen);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void choose(QButtonGroup *group, int id)
{
    // For an existing id the exclusive group unchecks the former button itself. The toggled
    // connections made in fill then update both marks.
    if (QAbstractButton *chosen = group->button(id)) {
        chosen->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last checked button by itself.
    group->setExclusive(false);
    // Each button that was checked emits toggled(false), so its blue mark is cleared as well.
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// The id that stays chosen when a group of count buttons replaces one: the previous id while
// it still exists, else the first button.
int keptChoice(int previous, int count)
{
    // For example, previous 2 with count 3 stays 2, and previous 3 with count 2 falls back to 0.
    // Count 0 gives -1, which choose() turns into a group with nothing chosen.
    if (previous >= 0 && previous < count)
        return previous;
    return count > 0 ? 0 : -1;
}

} // namespace

ImagePickForm_Source::ImagePickForm_Source(QWidget *parent) : QWidget(parent)
{
    // Without this attribute a plain QWidget subclass would not paint the background rule given
    // for ImagePickForm_Source.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
            "ImagePickForm_Source { background: #262E34; }"
            "QLabel { color: white; font-family: SimHei; font-size: 20px; }"
            "QPushButton { background: #353D45; color: white; border: none; border-radius: 4px;"
            " font-family: SimHei; font-size: 18px; }"
            "QPushButton[choose=\"true\"] { background: #2687F2; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    // addGroup appends to the vertical layout, so this call order is the top-to-bottom order of
    // the captions and their grids.
    m_sources = addGroup(QStringLiteral("sourcegroup"), QObject::tr("·图片类型"));
    m_cameras = addGroup(QStringLiteral("cameragroup"), QObject::tr("·相机"));
    m_detections = addGroup(QStringLiteral("detectgroup"), QObject::tr("·检测类型"));
    fill(m_sources,
         {{QStringLiteral("source_temp"), ::text(Msg::Template)},
          {QStringLiteral("source_ontime"), ::text(Msg::LiveImage)},
          {QStringLiteral("source_last_ng"), QObject::tr("最近NG")},
          {QStringLiteral("source_record_ok"), ::text(Msg::OkRecord)},
          {QStringLiteral("source_record_ng"), ::text(Msg::NgRecord)}});
    // Even with no cameras the group holds the "all cameras" button, at id 0.
    setCameraCount(0);

    connect(m_sources.buttons, &QButtonGroup::idClicked, this, &ImagePickForm_Source::sourceTapped);
    connect(m_cameras.buttons, &QButtonGroup::idClicked, this, &ImagePickForm_Source::cameraTapped);
    connect(m_detections.buttons, &QButtonGroup::idClicked, this,
            &ImagePickForm_Source::detectionTapped);
}

ImagePickForm_Source::Group ImagePickForm_Source::addGroup(const QString &objectName,
                                                           const QString &caption)
{
    auto *buttons = new QButtonGroup(this);
    buttons->setObjectName(objectName);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int column = 0; column < kColumns; ++column)
        grid->setColumnStretch(column, 1);
    // The cast depends on the constructor having installed a QVBoxLayout before any addGroup call.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(new QLabel(caption, this));
    layout->addLayout(grid);
    return {buttons, grid};
}

void ImagePickForm_Source::fill(const Group &group, const QList<Entry> &entries)
{
    // The buttons may be replaced from a slot their own tap started: they leave the form at
    // once, so that no search finds them, and are deleted once that tap is over.
    for (QAbstractButton *button : group.buttons->buttons()) {
        group.buttons->removeButton(button);
        button->hide();
        button->setParent(nullptr);
        button->deleteLater();
    }
    // A button's id is its position in the list, which also fixes its grid cell. For example, id 4
    // lands in row 1, column 1.
    for (int id = 0; id < entries.size(); ++id) {
        auto *button = new QPushButton(entries.at(id).text, this);
        button->setObjectName(entries.at(id).objectName);
        button->setCheckable(true);
        button->setFixedHeight(kButtonHeight);
        button->setFocusPolicy(Qt::NoFocus);
        markChosen(button, false);
        // The button is the context object, so this connection ends when deleteLater finally
        // destroys the button.
        connect(button, &QAbstractButton::toggled, button,
                [button](bool on) { markChosen(button, on); });
        group.buttons->addButton(button, id);
        group.grid->addWidget(button, id / kColumns, id % kColumns);
    }
}

void ImagePickForm_Source::setCameraCount(int count)
{
    // Both camera() and cameraCount() read the old buttons, so they must run before fill removes
    // them.
    const int previous = camera();
    const bool all = previous >= 0 && previous == cameraCount();
    QList<Entry> entries;
    for (int camera = 0; camera < count; ++camera) {
        entries.append({QStringLiteral("camera_btn_%1").arg(camera + 1),
                        ::text(Msg::CameraN).arg(camera + 1)});
    }
    entries.append({QStringLiteral("camera_btn_all"), ::text(Msg::AllCameras)});
    fill(m_cameras, entries);
    // "All cameras" moves to its new id.
    chooseCamera(all ? count : keptChoice(previous, count));
}

int ImagePickForm_Source::cameraCount() const
{
    // The last button is "all cameras" and is not counted. During the constructor's first
    // setCameraCount the group is still empty, so this yields -1.
    return m_cameras.buttons->buttons().size() - 1;
}

void ImagePickForm_Source::setDetectionNames(const QStringList &names)
{
    // Read before fill, which empties the group and so resets checkedId.
    const int previous = detection();
    QList<Entry> entries;
    for (int detection = 0; detection < names.size(); ++detection) {
        // Detection object names count from 0, while the camera names count from 1.
        entries.append({QStringLiteral("detect_%1").arg(detection),
                        names.at(detection) + ::text(Msg::Detect)});
    }
    fill(m_detections, entries);
    chooseDetection(keptChoice(previous, names.size()));
}

void ImagePickForm_Source::chooseSource(int id)
{
    choose(m_sources.buttons, id);
}

void ImagePickForm_Source::chooseCamera(int id)
{
    choose(m_cameras.buttons, id);
}

void ImagePickForm_Source::chooseDetection(int id)
{
    choose(m_detections.buttons, id);
}

int ImagePickForm_Source::source() const
{
    // checkedId gives -1 while no button of the group is checked.
    return m_sources.buttons->checkedId();
}

int ImagePickForm_Source::camera() const
{
    return m_cameras.buttons->checkedId();
}

int ImagePickForm_Source::detection() const
{
    return m_detections.buttons->checkedId();
}
