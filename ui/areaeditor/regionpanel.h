#pragma once

#include <QString>
#include <QWidget>
#include <array>

class ColorButton;
class ComboBox;
class Slider;
struct Region;
struct SystemParameters;

// The parameter word a slider edits and the part of it, as CameraRegionSet's setters take them:
// spot regions keep two grey levels in the bytes of minWH, temperature regions two values in the
// halves of every word.
struct SliderTarget
{
    enum Word { MinWH, Sensitivity, Area };

    Word word = MinWH;
    int page = 0;
};

// What the panel shows beside the region's own function and values.
struct RegionPanelState
{
    int detection = 0;
    // The alternative the first slider shows (spot: minimum or maximum grey; temperature:
    // emissivity, reflected temperature or temperature type).
    int page = 0;
    QString pointName;
    // The step buttons change a circle's radius rather than move a point.
    bool radiusPoint = false;
    // Entry of the output list; -1 when the region drives no output.
    int output = -1;
    int moveMode = 0;
    int cameraType = 0;
};

// The parameter panel of the selected region on a camera view: the function button, the three
// parameter sliders with their captions and ranges for the function, the switch between the
// first slider's alternatives, the control point with its four step buttons, the switch to the
// next region and the output list. The view connects the controls to its editing slots and
// calls showRegion() whenever the region or the panel's state changed.
class RegionPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSliders = 3;
    static constexpr int kStepButtons = 4;

    explicit RegionPanel(QWidget *parent = nullptr);

    static QString functionName(int function);
    // How many alternatives the first slider switches between.
    static int pageCount(int function);
    static SliderTarget sliderTarget(int function, int slider, int page);
    static int sliderValue(const Region &region, const SliderTarget &target);

    // Sets every control from the region without writing anything back.
    void showRegion(const Region &region, const RegionPanelState &state,
                    const SystemParameters &parameters);

    ColorButton *functionButton() const { return m_function; }
    ColorButton *pageButton() const { return m_page; }
    ColorButton *pointButton() const { return m_point; }
    ColorButton *nextRegionButton() const { return m_nextRegion; }
    ColorButton *stepButton(int index) const { return m_steps.at(size_t(index)); }
    Slider *slider(int index) const { return m_sliders.at(size_t(index)); }
    ComboBox *outputList() const { return m_outputs; }

private:
    ColorButton *m_function;
    ColorButton *m_page;
    ColorButton *m_point;
    ColorButton *m_nextRegion;
    ComboBox *m_outputs;
    std::array<Slider *, kSliders> m_sliders {};
    std::array<ColorButton *, kStepButtons> m_steps {};
};
