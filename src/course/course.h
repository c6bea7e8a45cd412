// Course construction and the per-frame view work.
#pragma once

// View culling, run every race frame after the render: 1 go on, 0 end.
int UPDATE_VIEW();
int FACE_TREES();
int FACE_GATES();
