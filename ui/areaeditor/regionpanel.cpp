/*
 * Builds the parameter panel of the selected region and fills it from a region without writing
 * anything back. The constructor creates every control once: a row with the function, page, point
 * and next-region buttons and the output list, then three sliders, then four step buttons.
 * showRegion() asks sliderSetup() for each slider's caption and range by function, slider and
 * page. It takes each slider's value from the word and part that sliderTarget() names, read
 * through sliderValue(). Visibility depends on the move mode, the all-parameters setting and how
 * many functions the camera allows.
 */
#include "ui/areaeditor/regionpanel.h"

#include "base/messagecatalogue.h"
#include "detect/cameraregionset.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/toolkitlook.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Sizes in pixels of each slider and the height of every panel button; the layout's fixed-size
// constraint makes these decide the panel's size.
constexpr int kSliderWidth = 800;
constexpr int kSliderHeight = 60;
constexpr int kButtonHeight = 50;

// A slider's caption and range for a function; a function without the slider has none.
struct SliderSetup
{
    // False hides the slider, and showRegion() then sets neither caption, range nor value on it.
    bool shown;
    Msg::Entry caption;
    int minimum;
    int maximum;
};

// Stands for a slider the function does not have; its caption and range are never read.
constexpr SliderSetup kHidden {false, Msg::Reserved, 0, 0};

// The arrays are indexed directly, so slider must be 0..kSliders-1 and, for temperature, page
// 0..2; showRegion() reduces page by pageCount() first. Example: a spot region on page 1 gives
// slider 0 MaxGray with range 0..255 and slider 1 MinArea with 0..99999.
SliderSetup sliderSetup(int function, int slider, int page)
{
    switch (function) {
    case SpotFunction: {
        const SliderSetup setups[] = {page == 0 ? SliderSetup {true, Msg::MinGray, 0, 255}
                                                : SliderSetup {true, Msg::MaxGray, 0, 255},
                                      {true, Msg::MinArea, 0, 99999},
                                      {true, Msg::MaxArea, 0, 99999}};
        return setups[slider];
    }
    // Every slider of this function gets the same setup.
    case IgnoreAreaFunction:
        return {true, Msg::Reserved, 0, 255};
    case PositionFunction: {
        const SliderSetup setups[] = {{true, Msg::LeastMatch, 1, 100},
                                      {true, Msg::Reserved, 1, 32},
                                      {true, Msg::Reserved, 1, 100}};
        return setups[slider];
    }
    case BlackAreaFunction: {
        const SliderSetup setups[] = {
                kHidden, {true, Msg::MaxGray, 0, 255}, {true, Msg::Area, 0, 50000}};
        return setups[slider];
    }
    case WhiteAreaFunction: {
        const SliderSetup setups[] = {
                kHidden, {true, Msg::MinGray, 0, 255}, {true, Msg::Area, 0, 50000}};
        return setups[slider];
    }
    case SimilarityFunction: {
        const SliderSetup setups[] = {kHidden, {true, Msg::MinimumScore, 0, 100}, kHidden};
        return setups[slider];
    }
    case WhiteNumberFunction: {
        const SliderSetup setups[] = {{true, Msg::FilterSize, 1, 100},
                                      {true, Msg::MinGray, 0, 255},
                                      {true, Msg::Number, 0, 100}};
        return setups[slider];
    }
    // Only the first slider follows the page: emissivity 0..100, reflection -100..100 or
    // temperature type 1..3. first[page] is evaluated for every slider, so page must stay in 0..2
    // even for sliders 1 and 2.
    case TemperatureFunction: {
        const SliderSetup first[] = {{true, Msg::Emissivity, 0, 100},
                                     {true, Msg::Reflection, -100, 100},
                                     {true, Msg::TemperatureType, 1, 3}};
        const SliderSetup setups[] = {first[page],
                                      {true, Msg::LowTemperature, -40, 600},
                                      {true, Msg::HighTemperature, -40, 600}};
        return setups[slider];
    }
    case AngleCorrectionFunction: {
        const SliderSetup setups[] = {{true, Msg::LeastMatch, 1, 2},
                                      {true, Msg::Reserved, 1, 2},
                                      {true, Msg::Reserved, 1, 2}};
        return setups[slider];
    }
    // Any function without its own case gets filter size, sensitivity and area.
    default: {
        const SliderSetup setups[] = {{true, Msg::FilterSize, 1, 10},
                                      {true, Msg::Sensitivity, 0, 255},
                                      {true, Msg::Area, 0, 1000}};
        return setups[slider];
    }
    }
}

// Counts the functions 0..LastFunction that RegionValues::isEnabled() allows for these parameters
// and camera type; showRegion() shows the function button only when the count exceeds one.
int selectableFunctions(const SystemParameters &parameters, int cameraType)
{
    int count = 0;
    for (int function = 0; function <= LastFunction; ++function)
        count += RegionValues::isEnabled(function, parameters, cameraType) ? 1 : 0;
    return count;
}

// Creates a ColorButton child of parent with the given width and the common button height.
ColorButton *panelButton(QWidget *parent, int width)
{
    auto *button = new ColorButton(parent);
    button->setFixedSize(width, kButtonHeight);
    return button;
}

} // namespace

// Controls are created once as children of the panel; afterwards showRegion() changes only their
// texts, ranges, values and visibility.
RegionPanel::RegionPanel(QWidget *parent) : QWidget(parent)
{
    // Without autoFillBackground the palette's window colour would not be painted behind the
    // controls.
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, ToolkitLook::kDarkPanel);
    setPalette(look);

    m_function = panelButton(this, 150);
    m_page = panelButton(this, 130);
    m_page->setText(::text(Msg::ParamSwitch));
    m_point = panelButton(this, 130);
    m_nextRegion = panelButton(this, 130);
    m_nextRegion->setText(::text(Msg::RoiSwitch));
    m_outputs = new ComboBox(this);
    m_outputs->setItemStyle(40);
    m_outputs->setFixedSize(110, kButtonHeight);
    // The entries are N1, N2 and N4 to N9, with no N3, so from the third entry on the entry index
    // is not the output number minus one: entry 2 reads N4.
    for (int output : {1, 2, 4, 5, 6, 7, 8, 9})
        m_outputs->addItem(QStringLiteral("N%1").arg(output));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QWidget *control :
         std::initializer_list<QWidget *> {m_function, m_page, m_point, m_nextRegion, m_outputs})
        buttons->addWidget(control);
    buttons->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    // The panel takes its layout's size hint, so hiding controls shrinks it once adjustSize() runs
    // at the end of showRegion().
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(buttons);
    for (Slider *&slider : m_sliders) {
        // Placeholder settings only; showRegion() sets the caption, range and value for the
        // region's function.
        slider = new Slider(QString(), 0, 255, 10, 0, this);
        slider->setFixedSize(kSliderWidth, kSliderHeight);
        column->addWidget(slider);
    }
    auto *steps = new QHBoxLayout;
    steps->setSpacing(8);
    for (ColorButton *&step : m_steps) {
        step = panelButton(this, 110);
        step->setStepRepeat();
        steps->addWidget(step);
    }
    steps->addStretch();
    column->addLayout(steps);
}

// Any function code that RegionValues has no name for is shown with the defect caption.
QString RegionPanel::functionName(int function)
{
    // Any other code is judged as a defect region.
    const QString name = RegionValues::functionName(function);
    return name.isEmpty() ? ::text(Msg::Defect) : name;
}

// showRegion() takes the page modulo this count, so any non-negative page maps onto a valid
// alternative: page 4 on a temperature region shows page 1.
int RegionPanel::pageCount(int function)
{
    switch (function) {
    case SpotFunction:
        return 2;
    case TemperatureFunction:
        return 3;
    default:
        return 1;
    }
}

// Sliders 1 and 2 edit the sensitivity and area words, part 0. Slider 0 edits minWH: for spot its
// byte is chosen by page, and for temperature its low half on page 0. On the other temperature
// pages slider 0 moves to the high half of another word.
SliderTarget RegionPanel::sliderTarget(int function, int slider, int page)
{
    if (slider == 1)
        return {SliderTarget::Sensitivity, 0};
    if (slider == 2)
        return {SliderTarget::Area, 0};
    if (function == SpotFunction)
        return {SliderTarget::MinWH, page};
    if (function == TemperatureFunction) {
        // The high halves: reflected temperature beside the high alarm, the type beside the low.
        if (page == 1)
            return {SliderTarget::Area, 1};
        if (page == 2)
            return {SliderTarget::Sensitivity, 1};
    }
    return {SliderTarget::MinWH, 0};
}

// The word comes from target.word, then the part. Spot minWH gives byte target.page through
// byteOf(), and any temperature word gives its high or low half; every other word is returned
// whole. Example: a spot region on page 1 shows byte 1 of minWH as the maximum grey.
int RegionPanel::sliderValue(const Region &region, const SliderTarget &target)
{
    const int word = target.word == SliderTarget::MinWH ? region.minWH
            : target.word == SliderTarget::Sensitivity  ? region.sensitivity
                                                        : region.area;
    if (region.func == SpotFunction && target.word == SliderTarget::MinWH)
        return RegionValues::byteOf(word, target.page);
    if (region.func == TemperatureFunction)
        return target.page ? RegionValues::highHalf(word) : RegionValues::lowHalf(word);
    return word;
}

void RegionPanel::showRegion(const Region &region, const RegionPanelState &state,
                             const SystemParameters &p)
{
    const int function = region.func;
    // A page left over from a function with more pages still indexes sliderSetup() in range: page
    // 2 from a temperature region becomes 0 on a spot region.
    const int page = state.page % pageCount(function);
    // A move mode other than 0 hides the sliders, and with them the page button and the output
    // list.
    const bool settingsShown = state.moveMode == 0;

    m_function->setText(functionName(function));
    m_function->setVisible(selectableFunctions(p, state.cameraType) > 1);

    for (int k = 0; k < kSliders; ++k) {
        Slider *slider = m_sliders[size_t(k)];
        const SliderSetup setup = sliderSetup(function, k, page);
        // The middle slider is the one every operator tunes; the others need the setting.
        slider->setVisible(setup.shown && settingsShown
                           && (k == 1 || p.showAllAlgorithmParameters));
        // Nothing is read for a slider the function lacks, so a hidden slider keeps its last
        // caption, range and value.
        if (!setup.shown)
            continue;
        // Blocks the slider's signals while range and value are set, so clamping to the new range
        // and the new value are not reported as edits.
        const QSignalBlocker quiet(slider);
        slider->setObjectName(::text(setup.caption));
        slider->setRange(setup.minimum, setup.maximum);
        slider->setValue(sliderValue(region, sliderTarget(function, k, page)));
        slider->update();
    }
    // Checked after the loop, because it follows the first slider: the button disappears in a move
    // mode and whenever the all-parameters setting is off.
    m_page->setVisible(pageCount(function) > 1 && m_sliders[0]->isVisibleTo(this));

    m_point->setText(state.pointName);
    // The texts follow the step buttons 0..3: radius +10, +1, -1, -10, or the point one pixel up,
    // left, down, right.
    const QStringList steps = state.radiusPoint
            ? QStringList {QStringLiteral("+10"), QStringLiteral("+1"), QStringLiteral("-1"),
                           QStringLiteral("-10")}
            : QStringList {QStringLiteral("Y -1"), QStringLiteral("X -1"), QStringLiteral("Y +1"),
                           QStringLiteral("X +1")};
    for (int k = 0; k < kStepButtons; ++k)
        m_steps[size_t(k)]->setText(steps.at(k));

    // Region outputs drive machine outputs from the product detection only.
    m_outputs->setVisible(settingsShown && state.detection == 0 && p.ejectorPulseOnProductNg);
    const QSignalBlocker quiet(m_outputs);
    // An entry beyond the list, like -1 for no output, leaves the list with no current entry.
    m_outputs->setCurrentIndex(state.output < m_outputs->count() ? state.output : -1);
    // Recomputes the fixed size after controls were shown or hidden.
    adjustSize();
}
