// Where things stand on the menu pages. The event page's item rows are shared
// with the 3D arrow model, which the game renders over the page from its menu
// camera: (0, 59.71, 15100) looking along -z with field 0.425.
#pragma once

namespace assetgen::layout {

// Main page buttons (the sprite engine draws them at these corners).
constexpr int kButtonX[3] = {0, 300, 500};
constexpr int kButtonY = 360;
constexpr int kButtonW[3] = {292, 196, 140};
constexpr int kButtonH = 92;

// Options page: value pictures at x 350 on these rows, the bar at x 40.
constexpr int kValueX = 350;
constexpr int kValueY[10] = {78, 119, 160, 201, 242, 283, 324, 365, 397, 438};
constexpr int kValueW = 250;
constexpr int kValueH = 30;
constexpr int kBarY[10] = {86, 126, 166, 206, 246, 282, 322, 362, 402, 442};
constexpr int kBarW = 30;
constexpr int kBarH = 22;

// Event page: six item rows (centre row in pixels on the 640x480 page).
constexpr int kEventRowY[6] = {138, 194, 250, 306, 362, 418};
constexpr int kEventTextX = 214;  // left edge of the item panels
constexpr int kArrowTipX = 196;   // the arrow points right, its tip here

// Menu camera and the arrow's distance in front of it.
constexpr double kCameraY = 59.71;
constexpr double kCameraZ = 15100.0;
constexpr double kField = 0.425;
constexpr double kArrowZ = 14900.0;  // 200 units in front of the camera
// The 3D view is the race display's band, rows 86 to 435 of the 640x480
// screen; its centre row is where the camera's axis meets the page.
constexpr int kViewTop = 86;
constexpr int kViewHeight = 350;
constexpr double kViewCentreY = kViewTop + kViewHeight / 2.0;
// Scene units per pixel at the arrow's distance on the 640-wide page. The
// camera looks along -z, so screen right is world -x.
constexpr double kUnitsPerPixel = (kCameraZ - kArrowZ) * kField / 320.0;
// Animation time of each event item's pose (item k at time 10 (k - 1)).
constexpr int kArrowTimeStep = 10;

// Racer page: where the game draws the three racer pictures.
constexpr int kRacerX[3] = {10, 232, 440};
constexpr int kRacerY[3] = {246, 240, 230};
constexpr int kRacerW[3] = {192, 180, 190};
constexpr int kRacerH[3] = {154, 160, 170};

}  // namespace assetgen::layout
