// Data files: the recorded paths of the computer racers and the demo run
// (".vue" text files), the small reader of the menu's sprite-bank files, and
// the translation of the game's file names into paths on this system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// --- file names ----------------------------------------------------------------
// The game names its files as "stunt_1\\xs_sr1.col", relative to the data folder
// (the working directory). Returns the same name with every "\\" turned into
// "/": Game_Path("stunt_1\\xs_sr1.col") is "stunt_1/xs_sr1.col". Names that
// already use "/" come back unchanged.
std::string Game_Path(const char* name);

// --- recorded paths ---------------------------------------------------------------
// One point of a recorded path, in the game's axes (y up).
struct Path_Point {
    double x;        // world units: first coordinate of the line's first point
    double y;        // world units: vertical (third) coordinate minus 2.0
    double z;        // world units: second coordinate of the first point
    int32_t heading; // 0-4095 (4096 = full turn): direction to the line's second point
    int32_t pitch;   // 0-4095: slope to the second point; small positive = descending
};

constexpr int32_t VIEW_PATH_POINTS = 4000;  // points in a computer racer's path array
constexpr int32_t DEMO_PATH_POINTS = 1000;  // points in the demo path array
constexpr int PATH_TOKEN_MAX = 49;          // longest token a path file may hold (characters)

// Angles: 4096 units per full turn.
constexpr double ANGLE_UNITS_PER_RADIAN = 651.8985750223;
constexpr double FULL_TURN_RADIANS = 6.283186;

// Heading and pitch of the segment from (p, q, r) to (p2, q2, r2), with r the
// vertical coordinate, in 4096-unit angles.
int32_t Path_Heading(double p, double q, double p2, double q2);
int32_t Path_Pitch(double p, double q, double r, double p2, double q2, double r2);

// Reads a computer racer's path file into `points` (room for `capacity`
// points) and sets `count`. Returns 1, or 0 when the file cannot be opened or
// holds a token longer than PATH_TOKEN_MAX (count then holds the points stored
// before it). A file with more point lines than `capacity` fills the array and
// the rest is left unread (a message says so); that still returns 1.
int Read_View_Path(const char* name, int32_t& count, Path_Point* points,
                   int32_t capacity = VIEW_PATH_POINTS);

// Reads the demo path: as Read_View_Path, but the first ten point lines are
// skipped and lines 10 to 139 are raised by 100.0 world units.
int Read_Demo_Path(const char* name, int32_t& count, Path_Point* points,
                   int32_t capacity = DEMO_PATH_POINTS);

// --- sprite-bank data files ---------------------------------------------------------
constexpr size_t DATA_FILE_SKIP = 768;  // bytes: the palette block before the data proper

// Skips the file's first 768 bytes and reads up to `byte_count` bytes of the
// rest into `buffer`. A short file fills less and is not a failure; the bytes
// actually read go to `bytes_read` when given. Returns 1, or 0 when the file
// cannot be opened or a read fails.
int Read_Data_File(void* buffer, const char* name, size_t byte_count,
                   size_t* bytes_read = nullptr);
