#pragma once

#include "params/systemparameters.h"

#include <QList>
#include <QSize>
#include <QString>

// The demo scene the judging suites run on: mouldgen's frames of one replay camera of
// 640 x 512, the templates learned from them, a defect region over each of the mould's four
// cavities and the judging settings those regions are tuned for. Judged so, every good frame
// passes and every fault frame fails.
namespace DemoScene {

// The camera's frame size and serial ("REPLAYCAM01"); it is camera 0, position 1 on screen.
const QSize kFrameSize(640, 512);
QString serial();

struct Options
{
    // Detections given the cavity regions (0 judges the product, 1 the mould cavity).
    QList<int> regionDetections {0, 1};
    // Detections that learn the empty mould's templates in place of their own, so that the
    // empty-mould scene passes them too.
    QList<int> emptyMouldDetections;
    // The output (0-based) the product detection's regions drive; -1 for none.
    int productOutput = -1;
};

// Fills the data folder at folder (absolute, or relative to the current folder):
//
//   PARAM.db, SN.db, paraGroup/default/    the default databases, when the folder has none
//   replay/REPLAYCAM01/<scene>/<variant>/frameNNN.png
//                                          scenes "product" and "empty"; 4 "good" frames and
//                                          2 of each fault variant ("stuck-part", ...)
//   cammer11/template0.bmp, template1.bmp  the product detection's templates
//   cammer12/template0.bmp, template1.bmp  the mould cavity's: the empty mould
//   cammer1<j+1>/template0.bmp, ...        copies of cammer12's for each emptyMouldDetections j
//   PARAM.db, table "cammer0"              four regions over the cavities in each detection of
//                                          regionDetections (sensitivity 40, the function
//                                          "defect"), replacing what those detections had
//   PARAM.db, table "sysparam"             the settings of judgingParameters() that differ
//                                          from a fresh record's
//
// Nothing else: no panel.ini, no replay scene file (the cameras then show "product good"), no
// alarm or counter files. The parameter database is closed again. False with a message when a
// file cannot be written.
bool write(const QString &folder, const Options &options = {}, QString *error = nullptr);

// The judging settings the regions are tuned for, in an otherwise fresh record: the defect
// comparison with filter size 5 and alarm area 30 against two templates, exposure 30 and
// gain 32 on every camera, no motion correction.
SystemParameters judgingParameters();

} // namespace DemoScene
