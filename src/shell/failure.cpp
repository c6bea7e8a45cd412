/*
 * Turns error codes from the graphics, sound and scene libraries into named messages, keeps the
 * latest for the screen the game ends on and prints a line to standard error. The Report functions
 * look a code up in their library's table, add the source position and end in the same two
 * globals, Failure_Text and Failure_Flag, where a new failure replaces the one before. The
 * diagnostic functions at the end are separate: they draw text on the screen and leave that record
 * alone.
 */
#include "shell/failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/text.h"
#include "scene/result.h"
#include "shell/platform_objects.h"

char Failure_Text[2048];
int32_t Failure_Flag;

namespace {

struct Code_Name {
    uint32_t code;
    const char* name;
};

// A code is the library's base plus a decimal number: DD(450) is 0x88760000 + 0x1C2 = 0x887601C2.
// The top bit is set, so the same code is negative in the int32_t that callers pass.
constexpr uint32_t DD(uint32_t n) { return 0x88760000u + n; }
constexpr uint32_t DS(uint32_t n) { return 0x88780000u + n; }

// The first entries are general system codes outside the DD range, and some of their values are
// also in DS_Names: 0x80004005 is DDERR_GENERIC here and DSERR_GENERIC there. One merged table
// could not tell them apart.
const Code_Name DD_Names[] = {
    {0x80004005u, "DDERR_GENERIC"}, {0x80004001u, "DDERR_UNSUPPORTED"},
    {0x8007000Eu, "DDERR_OUTOFMEMORY"}, {0x80070057u, "DDERR_INVALIDPARAMS"},
    {0x800401F0u, "DDERR_NOTINITIALIZED"},
    {DD(5), "DDERR_ALREADYINITIALIZED"}, {DD(10), "DDERR_CANNOTATTACHSURFACE"},
    {DD(20), "DDERR_CANNOTDETACHSURFACE"}, {DD(40), "DDERR_CURRENTLYNOTAVAIL"},
    {DD(55), "DDERR_EXCEPTION"}, {DD(90), "DDERR_HEIGHTALIGN"},
    {DD(95), "DDERR_INCOMPATIBLEPRIMARY"}, {DD(100), "DDERR_INVALIDCAPS"},
    {DD(110), "DDERR_INVALIDCLIPLIST"}, {DD(120), "DDERR_INVALIDMODE"},
    {DD(130), "DDERR_INVALIDOBJECT"}, {DD(145), "DDERR_INVALIDPIXELFORMAT"},
    {DD(150), "DDERR_INVALIDRECT"}, {DD(160), "DDERR_LOCKEDSURFACES"},
    {DD(170), "DDERR_NO3D"}, {DD(180), "DDERR_NOALPHAHW"},
    {DD(205), "DDERR_NOCLIPLIST"}, {DD(210), "DDERR_NOCOLORCONVHW"},
    {DD(212), "DDERR_NOCOOPERATIVELEVELSET"}, {DD(215), "DDERR_NOCOLORKEY"},
    {DD(220), "DDERR_NOCOLORKEYHW"}, {DD(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {DD(225), "DDERR_NOEXCLUSIVEMODE"}, {DD(230), "DDERR_NOFLIPHW"},
    {DD(240), "DDERR_NOGDI"}, {DD(250), "DDERR_NOMIRRORHW"},
    {DD(255), "DDERR_NOTFOUND"}, {DD(260), "DDERR_NOOVERLAYHW"},
    {DD(280), "DDERR_NORASTEROPHW"}, {DD(290), "DDERR_NOROTATIONHW"},
    {DD(310), "DDERR_NOSTRETCHHW"}, {DD(316), "DDERR_NOT4BITCOLOR"},
    {DD(317), "DDERR_NOT4BITCOLORINDEX"}, {DD(320), "DDERR_NOT8BITCOLOR"},
    {DD(330), "DDERR_NOTEXTUREHW"}, {DD(335), "DDERR_NOVSYNCHW"},
    {DD(340), "DDERR_NOZBUFFERHW"}, {DD(350), "DDERR_NOZOVERLAYHW"},
    {DD(360), "DDERR_OUTOFCAPS"}, {DD(380), "DDERR_OUTOFVIDEOMEMORY"},
    {DD(382), "DDERR_OVERLAYCANTCLIP"}, {DD(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {DD(387), "DDERR_PALETTEBUSY"}, {DD(400), "DDERR_COLORKEYNOTSET"},
    {DD(410), "DDERR_SURFACEALREADYATTACHED"}, {DD(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {DD(430), "DDERR_SURFACEBUSY"}, {DD(435), "DDERR_CANTLOCKSURFACE"},
    {DD(440), "DDERR_SURFACEISOBSCURED"}, {DD(450), "DDERR_SURFACELOST"},
    {DD(460), "DDERR_SURFACENOTATTACHED"}, {DD(470), "DDERR_TOOBIGHEIGHT"},
    {DD(480), "DDERR_TOOBIGSIZE"}, {DD(490), "DDERR_TOOBIGWIDTH"},
    {DD(510), "DDERR_UNSUPPORTEDFORMAT"}, {DD(520), "DDERR_UNSUPPORTEDMASK"},
    {DD(537), "DDERR_VERTICALBLANKINPROGRESS"}, {DD(540), "DDERR_WASSTILLDRAWING"},
    {DD(560), "DDERR_XALIGN"}, {DD(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {DD(562), "DDERR_DIRECTDRAWALREADYCREATED"}, {DD(563), "DDERR_NODIRECTDRAWHW"},
    {DD(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"}, {DD(565), "DDERR_NOEMULATION"},
    {DD(566), "DDERR_REGIONTOOSMALL"}, {DD(567), "DDERR_CLIPPERISUSINGHWND"},
    {DD(568), "DDERR_NOCLIPPERATTACHED"}, {DD(569), "DDERR_NOHWND"},
    {DD(570), "DDERR_HWNDSUBCLASSED"}, {DD(571), "DDERR_HWNDALREADYSET"},
    {DD(572), "DDERR_NOPALETTEATTACHED"}, {DD(573), "DDERR_NOPALETTEHW"},
    {DD(574), "DDERR_BLTFASTCANTCLIP"}, {DD(575), "DDERR_NOBLTHW"},
    {DD(576), "DDERR_NODDROPSHW"}, {DD(577), "DDERR_OVERLAYNOTVISIBLE"},
    {DD(578), "DDERR_NOOVERLAYDEST"}, {DD(579), "DDERR_INVALIDPOSITION"},
    {DD(580), "DDERR_NOTAOVERLAYSURFACE"}, {DD(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {DD(582), "DDERR_NOTFLIPPABLE"}, {DD(583), "DDERR_CANTDUPLICATE"},
    {DD(584), "DDERR_NOTLOCKED"}, {DD(585), "DDERR_CANTCREATEDC"},
    {DD(586), "DDERR_NODC"}, {DD(587), "DDERR_WRONGMODE"},
    {DD(588), "DDERR_IMPLICITLYCREATED"}, {DD(589), "DDERR_NOTPALETTIZED"},
    {DD(590), "DDERR_UNSUPPORTEDMODE"}, {DD(591), "DDERR_NOMIPMAPHW"},
    {DD(592), "DDERR_INVALIDSURFACETYPE"}, {DD(620), "DDERR_DCALREADYCREATED"},
    {DD(640), "DDERR_CANTPAGELOCK"}, {DD(660), "DDERR_CANTPAGEUNLOCK"},
    {DD(680), "DDERR_NOTPAGELOCKED"},
};

// Sound numbers overlap the DirectDraw ones, and only the base separates them: DS(150) is
// 0x88780096 while DD(150) is 0x88760096.
const Code_Name DS_Names[] = {
    {0x80004005u, "DSERR_GENERIC"}, {0x80004001u, "DSERR_UNSUPPORTED"},
    {0x8007000Eu, "DSERR_OUTOFMEMORY"}, {0x80040110u, "DSERR_NOAGGREGATION"},
    {0x80070057u, "DSERR_INVALIDPARAM"},
    {DS(10), "DSERR_ALLOCATED"}, {DS(30), "DSERR_CONTROLUNAVAIL"},
    {DS(50), "DSERR_INVALIDCALL"}, {DS(70), "DSERR_PRIOLEVELNEEDED"},
    {DS(100), "DSERR_BADFORMAT"}, {DS(120), "DSERR_NODRIVER"},
    {DS(130), "DSERR_ALREADYINITIALIZED"}, {DS(150), "DSERR_BUFFERLOST"},
    {DS(160), "DSERR_OTHERAPPHASPRIO"}, {DS(170), "DSERR_UNINITIALIZED"},
};

// These codes use the DirectDraw base with numbers from 700 up, but D3D_Error_Name searches this
// table alone: DD(380), which DD_Names knows, comes back from it as Unknown Error.
const Code_Name D3D_Names[] = {
    {DD(700), "D3DERR_BADMAJORVERSION"}, {DD(701), "D3DERR_BADMINORVERSION"},
    {DD(710), "D3DERR_EXECUTE_CREATE_FAILED"}, {DD(711), "D3DERR_EXECUTE_DESTROY_FAILED"},
    {DD(712), "D3DERR_EXECUTE_LOCK_FAILED"}, {DD(713), "D3DERR_EXECUTE_UNLOCK_FAILED"},
    {DD(714), "D3DERR_EXECUTE_LOCKED"}, {DD(715), "D3DERR_EXECUTE_NOT_LOCKED"},
    {DD(716), "D3DERR_EXECUTE_FAILED"}, {DD(717), "D3DERR_EXECUTE_CLIPPED_FAILED"},
    {DD(720), "D3DERR_TEXTURE_NO_SUPPORT"}, {DD(721), "D3DERR_TEXTURE_CREATE_FAILED"},
    {DD(722), "D3DERR_TEXTURE_DESTROY_FAILED"}, {DD(723), "D3DERR_TEXTURE_LOCK_FAILED"},
    {DD(724), "D3DERR_TEXTURE_UNLOCK_FAILED"}, {DD(725), "D3DERR_TEXTURE_LOAD_FAILED"},
    {DD(726), "D3DERR_TEXTURE_SWAP_FAILED"}, {DD(727), "D3DERR_TEXTURE_LOCKED"},
    {DD(728), "D3DERR_TEXTURE_NOT_LOCKED"}, {DD(729), "D3DERR_TEXTURE_GETSURF_FAILED"},
    {DD(730), "D3DERR_MATRIX_CREATE_FAILED"}, {DD(731), "D3DERR_MATRIX_DESTROY_FAILED"},
    {DD(732), "D3DERR_MATRIX_SETDATA_FAILED"}, {DD(733), "D3DERR_MATRIX_GETDATA_FAILED"},
    {DD(734), "D3DERR_SETVIEWPORTDATA_FAILED"}, {DD(740), "D3DERR_MATERIAL_CREATE_FAILED"},
    {DD(741), "D3DERR_MATERIAL_DESTROY_FAILED"}, {DD(742), "D3DERR_MATERIAL_SETDATA_FAILED"},
    {DD(743), "D3DERR_MATERIAL_GETDATA_FAILED"}, {DD(750), "D3DERR_LIGHT_SET_FAILED"},
    {DD(760), "D3DERR_SCENE_IN_SCENE"}, {DD(761), "D3DERR_SCENE_NOT_IN_SCENE"},
    {DD(762), "D3DERR_SCENE_BEGIN_FAILED"}, {DD(763), "D3DERR_SCENE_END_FAILED"},
};

// Numbers go on from 781 on the same base, clear of the DirectDraw and Direct3D tables. A code
// must be unique within its table, because Look_Up returns the first match.
const Code_Name RM_Names[] = {
    {DD(781), "D3DRMERR_BADOBJECT"}, {DD(782), "D3DRMERR_BADTYPE"},
    {DD(783), "D3DRMERR_BADALLOC"}, {DD(784), "D3DRMERR_FACEUSED"},
    {DD(785), "D3DRMERR_NOTFOUND"}, {DD(786), "D3DRMERR_NOTDONEYET"},
    {DD(787), "D3DRMERR_FILENOTFOUND"}, {DD(788), "D3DRMERR_BADFILE"},
    {DD(789), "D3DRMERR_BADDEVICE"}, {DD(790), "D3DRMERR_BADVALUE"},
    {DD(791), "D3DRMERR_BADMAJORVERSION"}, {DD(792), "D3DRMERR_BADMINORVERSION"},
    {DD(793), "D3DRMERR_UNABLETOEXECUTE"},
};

// N is deduced from the array, so entries can be added with no count to update. The cast turns a
// negative code back into the table's unsigned form: -2005532222 becomes 0x887601C2 and finds
// DDERR_SURFACELOST. A code with no entry yields a fixed text, never null, so callers can print
// the result directly.
template <size_t N>
const char* Look_Up(const Code_Name (&table)[N], int32_t code) {
    // Code 0 is success and appears in no table.
    for (const Code_Name& entry : table)
        if (entry.code == static_cast<uint32_t>(code)) return entry.name;
    return "Unknown Error";
}

// The format must take a string, a string and an int, in that order. A message over 255 characters
// is cut at its end, where the source position stands.
void Report(const char* format, const char* name, const char* file, int line) {
    char message[256];
    std::snprintf(message, sizeof message, format, name, file, line);
    Record_Failure(message);
}

}  // namespace

void Reset_Failure_Record() {
    Failure_Text[0] = '\0';
    Failure_Flag = 0;
}

void Record_Failure(const char* text) {
    // A null text is recorded as an empty line, and the flag is still raised.
    std::snprintf(Failure_Text, sizeof Failure_Text, "%s\n", text ? text : "");
    Failure_Flag = 1;
    // Standard error gets the failure's first line; the source position
    // under it is for the screen the game ends on.
    std::fprintf(stderr, "kelvara: %.*s\n", static_cast<int>(std::strcspn(Failure_Text, "\n")), Failure_Text);
    // Flushed at once, so the line is out even if the process ends soon after.
    std::fflush(stderr);
}

// A code has to go to the function of the library that returned it: 0x80070057 is
// DDERR_INVALIDPARAMS here, DSERR_INVALIDPARAM in the sound table and unknown to the other two.
const char* DD_Error_Name(int32_t code) { return Look_Up(DD_Names, code); }
const char* DS_Error_Name(int32_t code) { return Look_Up(DS_Names, code); }
const char* D3D_Error_Name(int32_t code) { return Look_Up(D3D_Names, code); }
const char* RM_Error_Name(int32_t code) { return Look_Up(RM_Names, code); }

// The newline in the format splits the message in two: Record_Failure prints the part before it
// and keeps both parts in Failure_Text.
void Report_DD_Failure(int32_t code, const char* file, int line) {
    Report("DirectDraw Error %s\nin file %s at line %d", DD_Error_Name(code), file, line);
}
void Report_DS_Failure(int32_t code, const char* file, int line) {
    Report("DirectSound Error %s\nin file %s at line %d", DS_Error_Name(code), file, line);
}
void Report_D3D_Failure(int32_t code, const char* file, int line) {
    Report("Direct3D Error %s\nin file %s at line %d", D3D_Error_Name(code), file, line);
}
// Writes the record itself instead of calling Record_Failure, because its line on standard error
// also carries the scene's detail, which Failure_Text leaves out. Calling Record_Failure as well
// would print the failure twice.
void Report_RM_Failure(int32_t code, const char* file, int line) {
    char message[256];
    std::snprintf(message, sizeof message, "Direct3D-RM Error : %s\nin file %s at line %d", RM_Error_Name(code), file,
                  line);
    std::snprintf(Failure_Text, sizeof Failure_Text, "%s\n", message);
    Failure_Flag = 1;
    // What the scene said about the failure (a file and line it read, and
    // the fault) goes on the same line; it is said once.
    const std::string& detail = scene::last_error();
    std::fprintf(stderr, "kelvara: Direct3D-RM Error : %s%s%s\n", RM_Error_Name(code), detail.empty() ? "" : ": ",
                 detail.c_str());
    std::fflush(stderr);
    // Comes after the print that uses the detail, and keeps the next scene failure from repeating
    // it.
    scene::clear_last_error();
}

void Report_RM_File_Failure(int32_t code, const char* what, const char* file, const char* source, int line) {
    // Has to be read before Report_RM_Failure, which clears the scene's last error. If the scene
    // gave a detail, that call has already printed it, so the line naming the file is added only
    // when the scene said nothing.
    const bool told = !scene::last_error().empty();
    Report_RM_Failure(code, source, line);
    if (!told) std::fprintf(stderr, "kelvara: %s %s could not be loaded (%s)\n", what, file, scene::result_text(code));
}

// Cuts the path after the first src/, so /build/src/shell/entry.cpp gives shell/entry.cpp; without
// one the whole path is returned. The result points into the argument and is valid only as long as
// that string.
const char* Source_Name(const char* path) {
    const char* src = std::strstr(path, "src/");
    return src ? src + 4 : path;
}

namespace {

// Draws one formatted line in dark red (COLORREF 200) onto a surface.
void Draw_Line(platform::Surface* surface, int y, const char* text, platform::BackgroundMode mode) {
    // Show_Diagnostic_Line passes Back_Buffer without a test, so a missing surface is dealt with
    // here by drawing nothing.
    if (!surface) return;
    platform::TextContext dc(surface);
    dc.set_text_color(200);
    dc.set_background_mode(mode);
    dc.select_font(platform::default_window_font());
    dc.text_out(0, y, text);
}

}  // namespace

// Holds up the caller for five seconds, with or without a screen to draw on. The arguments must
// match the format, as for printf.
void Show_Diagnostic_Message(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Two bytes are held back for the line ending: at most 253 characters and a zero are written
    // here, and the carriage return and newline added later bring the total to exactly 256.
    std::vsnprintf(text, sizeof text - 2, format, args);
    va_end(args);
    // The shortened length serves standard error only, where the format supplies the newline; text
    // itself keeps its line ends.
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    std::fprintf(stderr, "kelvara: %.*s\n", static_cast<int>(length), text);
    std::strcat(text, "\r\n");
    // The whole screen is the picture being shown: draw on it and show it again.
    if (Primary_Surface) {
        Draw_Line(Primary_Surface, 100, text, platform::BackgroundMode::opaque);
        platform::show_again(*Primary_Surface);
    }
    platform::sleep_ms(5000);
}

// Draws on the back buffer, so the line is seen once that buffer is shown. Unlike
// Show_Diagnostic_Message, it neither waits nor writes to standard error.
void Show_Diagnostic_Line(int y, const char* format, ...) {
    char text[100];
    va_list args;
    va_start(args, format);
    // Leaves room for 97 characters, the two of the line ending and the zero; longer text is cut.
    std::vsnprintf(text, sizeof text - 2, format, args);
    va_end(args);
    std::strcat(text, "\r\n");
    Draw_Line(Back_Buffer, y, text, platform::BackgroundMode::opaque);
}
