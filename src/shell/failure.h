// Failure reporting: the failure record, the four platform-failure reporters
// and the two diagnostic routines that write a line straight onto the screen.
//
// An operation that meets a failed platform call reports it through the
// reporter of the call's family and returns 0; callers pass the 0 up until the
// main loop ends the program. The recorded text is also printed on standard
// error, so a player who starts the game from a terminal sees why it closed.
#pragma once
#include <cstdint>

// --- the failure record (whole run) -----------------------------------------
extern char Failure_Text[2048];  // last recorded failure text, "%s\n" formatted
extern int32_t Failure_Flag;     // 1 once any failure was recorded

void Reset_Failure_Record();

// Records `text` (formats "%s\n" into the record) and sets the flag.
void Record_Failure(const char* text);

// The name of a result code in each reporter's table, or "Unknown Error".
const char* DD_Error_Name(int32_t code);
const char* DS_Error_Name(int32_t code);
const char* D3D_Error_Name(int32_t code);
const char* RM_Error_Name(int32_t code);

// Platform failure reports: name the code, the source file and the line, and
// record the message. They never stop the program themselves.
void Report_DD_Failure(int32_t code, const char* file, int line);
void Report_DS_Failure(int32_t code, const char* file, int line);
void Report_D3D_Failure(int32_t code, const char* file, int line);
void Report_RM_Failure(int32_t code, const char* file, int line);

// Callers name their own file and line.
#define REPORT_DD(code) Report_DD_Failure((code), Source_Name(__FILE__), __LINE__)
#define REPORT_DS(code) Report_DS_Failure((code), Source_Name(__FILE__), __LINE__)
#define REPORT_D3D(code) Report_D3D_Failure((code), Source_Name(__FILE__), __LINE__)
#define REPORT_RM(code) Report_RM_Failure((code), Source_Name(__FILE__), __LINE__)

// A file the scene could not load: reported as REPORT_RM does; when the
// scene gave no account of its own (which names the file), one more line
// names it: "kelvara: <what> <file> could not be loaded (<result>)".
void Report_RM_File_Failure(int32_t code, const char* what, const char* file, const char* source, int line);
#define REPORT_RM_FILE(code, what, file) Report_RM_File_Failure((code), (what), (file), Source_Name(__FILE__), __LINE__)

// The part of a source path a failure text shows ("src/race/x.cpp" -> "race/x.cpp").
const char* Source_Name(const char* path);

// Writes the formatted text (with "\r\n" appended, 256 bytes at most) in dark
// red at (0, 100) of the screen, then pauses the whole game for 5 seconds.
void Show_Diagnostic_Message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted text (100 bytes at most) in dark red at (0, y) of the
// back buffer; no pause. Visible in the next flip unless drawn over.
void Show_Diagnostic_Line(int y, const char* format, ...) __attribute__((format(printf, 2, 3)));
