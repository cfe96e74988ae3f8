#pragma once

#include <QString>

// Panel utilities shared by the start-up, the cycle and the screens. Host effects go through
// SystemCommands, so they are carried out only on the installed panel.

// Switches the panel backlight and keeps screenOff in step with it.
void setBacklight(bool on);

// Gives the operation record and the parameters time to reach the disk before a restart.
void pauseBeforeRestart();

// Mounts the first removable data partition at "/mnt"; returns "/mnt", or an empty string
// when there is no stick or the mount did not take.
QString mountUsbStick();
