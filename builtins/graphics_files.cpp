// Saving the picture as EPS and SVG files.
#include <string>

#include "base/file_names.h"
#include "base/settings.h"
#include "base/text.h"
#include "builtins/builtin_helpers.h"
#include "builtins/graphics_arguments.h"
#include "graphics/graphics_export.h"
#include "graphics/png_export.h"
#include "interpreter/builtin_table.h"
#include "interpreter/error_codes.h"
#include "interpreter/output.h"
#include "interpreter/values.h"
#include "platform/host.h"

namespace kalix {

namespace {

// Requested pixel sizes for savesvg and savepng above this bound are cut down to it by
// pictureSize.
constexpr int largestPictureSize = 10000;

// The writer settings come from pictureSettings with both arguments 0, and the codePageToUtf8
// table is added to them before they go to the EPS and SVG writers.
WriterSettings currentSettings() {
    WriterSettings s = pictureSettings(0, 0);
    s.codePageToUtf8 = codePageToUtf8;
    return s;
}

// The name actually written (a name of the file system), or the message
// and error 1.
void finishSave(header* first, ExportResult result, const std::string& written) {
    // The name is converted once, before the switch, so the returned text and the failure message
    // show the same form of it.
    const std::string name = codePageName(written.c_str());
    // Every case returns and there is no default, so a new ExportResult value needs its own case
    // here to give either a result or an error.
    switch (result) {
        case ExportResult::written:
            return returnText(first, name.c_str());
        case ExportResult::interrupted:
            // An escape during the export gives this error instead of the file name, even if part
            // of the file was written.
            return fail(errorFailed, "User interrupted!\n");
        case ExportResult::cannotOpen:
        case ExportResult::writeFailed:
            // Failing to open the file and failing while writing it give the same message.
            return fail(errorFailed, "Saving file %s failed!\n", name.c_str());
    }
}

constexpr Signature savepsSignature = {"saveps", "filename", {{takesString}}};

// saveps takes no size arguments, and escapePressed is handed to the writer so it can stop early.
void builtinSaveps(header* first) {
    const Arguments a(first, savepsSignature);
    if (!a) return;
    std::string written;
    const ExportResult result =
        saveGraphicsEps(a.fileName(0).c_str(), currentSettings(), escapePressed, &written);
    finishSave(first, result, written);
}

// The value is clamped to an int, and only the upper end is limited: 25000 becomes 10000, while
// 640 stays 640 and zero or negative values pass through unchanged.
int pictureSize(double v) {
    const int n = clampToInt(v);
    return n > largestPictureSize ? largestPictureSize : n;
}

constexpr Signature savesvgSignature = {
    "savesvg", "filename, x, y", {{takesString}, {takesReal}, {takesReal}}};

void builtinSavesvg(header* first) {
    const Arguments a(first, savesvgSignature);
    if (!a) return;
    std::string written;
    // A nonzero savecompressedsvg setting selects compressed output, and the two sizes are bounded
    // by pictureSize.
    const ExportResult result = saveSvgFile(
        a.fileName(0).c_str(), pictureSize(a.real(1)), pictureSize(a.real(2)),
        intSetting("savecompressedsvg") != 0, currentSettings(), escapePressed, &written);
    finishSave(first, result, written);
}

constexpr Signature savepngSignature = {
    "savepng", "filename, x, y, flag", {{takesString}, {takesReal}, {takesReal}, {takesReal}}};

void builtinSavepng(header* first) {
    const Arguments a(first, savepngSignature);
    if (!a) return;
    std::string written;
    const ExportResult result =
        saveGraphicsPng(a.fileName(0).c_str(), pictureSize(a.real(1)), pictureSize(a.real(2)),
                        clampToInt(a.real(3)) != 0, codePageToUtf8, escapePressed, &written);
    finishSave(first, result, written);
}

// pswindow([w h]): the size of the EPS pictures in points, each at least 1.
// The argument stays the result.
constexpr Signature pswindowSignature = {
    .builtin = "pswindow",
    .rules = {{.kinds = kindBit(kindRealMatrix), .rows = 1, .columns = 2}},
    .refusal = {errorGraphicsArgument, "Arguments for pswindow are [c r]!\n"}};

void builtinPswindow(header* first) {
    const Arguments a(first, pswindowSignature);
    if (!a) return;
    const double* wh = matrixData(a[0]);
    // NaN fails the comparison and becomes 1, just as 0.5 does; 595 stays 595.
    auto atLeastOne = [](double v) { return v >= 1 ? v : 1.0; };
    setPsWindowSize(atLeastOne(wh[0]), atLeastOne(wh[1]));
}

// Each entry pairs a builtin name and its argument count with its function.
const BuiltinRecord rows[] = {
    {"pswindow", 1, 0, builtinPswindow},
    {"savepng", 4, 0, builtinSavepng},
    {"saveps", 1, 0, builtinSaveps},
    {"savesvg", 3, 0, builtinSavesvg},
};

}  // namespace

KALIX_BUILTIN_FAMILY(graphicsFileBuiltins, rows);

}  // namespace kalix
