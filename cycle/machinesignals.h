#pragma once

// The machine as the cycle sees it: its type and the IO board's inputs and outputs by index.
// The values are what the parameters store and how the board is wired, so they never change.
namespace Machine {

// Stored as SystemParameters::detectionMode.
enum Type {
    // One mould: the product detection (0) and the mould-cavity detection (1).
    Standard = 0,
    // A left and a right mould in turn, each with its own pair of detections (0-1 and 2-3).
    TwoColour = 1,
    // A table that brings one of two stations to the cameras, each with its own pair.
    Turntable = 2,
    // The custom IO process decides which input triggers which detection and what it drives.
    CustomSequence = 3,
};

// Inputs by index. Two-colour machines and turntables give some of them another meaning.
enum Input {
    MouldOpen = 0,
    SafetyDoor = 1,
    EjectorBack = 2,
    SpareInput = 3,
    FifthInput = 4,
    // Two-colour machine: the mould in front of the cameras.
    LeftMould = 2,
    RightMould = 3,
    // Turntable: the table has reached its left or right station, or the start key is pressed.
    LeftStation = 0,
    StartKey = 2,
    RightStation = 3,
};

// Outputs by index: the permits (withheld while active), the alarm and the camera cover. The
// others are region and custom outputs.
enum Output { Clamp = 0, Ejector = 1, AlarmOutput = 2, Cover = 4 };

} // namespace Machine
