// Local to src/dynamics: what the player's racer step and the computer
// racers' step share.
#pragma once
#include <cstdint>

// Whole degrees of asin(v), 0..22: the index into the slope tables (steeper
// slopes use the last entry).
int32_t Slope_Degrees(double v);

// The rise of one step of flight from vertical speed v: whole steps, then
// the fraction. v is left at its value after the step.
double Flight_Rise(double& v, double gravity, double dt);

// "CANNOT GET FACE": shown, a further 3 s pause; the caller's step fails.
void Racer_Face_Failure();
