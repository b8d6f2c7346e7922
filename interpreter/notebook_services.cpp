// Services of the notebook and help for the interpreter. Pictures go to the
// host's picture service; the terminal has none: images are read and
// checked, not inserted. Help is reached through the
// handler the help installs.
#include "interpreter/notebook_services.h"

#include <cstring>

#include "base/file_names.h"
#include "graphics/picture_files.h"
#include "graphics/png_export.h"
#include "interpreter/output.h"
#include "interpreter/scanner.h"
#include "interpreter/stack.h"

namespace kalix {

// The interpreter's output line length. It is 70 until it is set, and std::atomic makes each read
// and write of it indivisible.
std::atomic<int> lineLength{70};
// One fixed-size, zero-terminated text per function key, with functionKeyCount + 1 rows in all.
char functionKeyTexts[functionKeyCount + 1][functionKeyTextSize];

// Zeroing the whole array leaves every key text empty.
void clearFunctionKeys() { std::memset(functionKeyTexts, 0, sizeof functionKeyTexts); }

void insertGraphicsImage(int lineCount, const char* text, int antialias, double top, double bottom,
                         double left, double right) {
    // Without a picture service the graphics are not inserted, and nothing reports that.
    PictureService* pictureService = installedHost->pictureService();
    if (pictureService)
        pictureService->insertGraphicsImage(lineCount, text, antialias, top, bottom, left, right);
}

int insertRgbImage(int lineCount, const char* text, const double* values, int columns, int rows) {
    PictureService* pictureService = installedHost->pictureService();
    if (pictureService)
        return pictureService->insertRgbImage(lineCount, text, values, columns, rows);
    // Without a picture service, 1 is returned although nothing is shown.
    return 1;
}

int insertImageFile(int lineCount, const char* path, double scale, int mode, const char* formula,
                    int mathJax) {
    PictureService* pictureService = installedHost->pictureService();
    if (pictureService)
        return pictureService->insertImageFile(lineCount, path, scale, mode, formula, mathJax);
    // Without a notebook the file is only read.
    PixelImage image;
    std::string used;
    // The code-page name is turned into a file-system name first. The loaded pixels are thrown
    // away, so only success (1) or failure (0) is returned.
    return loadRgbImage(fileSystemName(path).c_str(), image, &used) ? 1 : 0;
}

int loadAnaglyphImage(int lineCount, const char* left, const char* right, std::string& message) {
    PictureService* pictureService = installedHost->pictureService();
    if (pictureService) return pictureService->loadAnaglyphImage(lineCount, left, right, message);
    PixelImage image;
    // loadAnaglyphFiles fills message when the two files do not fit together. The combined image
    // is thrown away.
    return loadAnaglyphFiles(fileSystemName(left).c_str(), fileSystemName(right).c_str(), image,
                             message)
               ? 1
               : 0;
}

int askKeepWaiting(const char* question) {
    PictureService* pictureService = installedHost->pictureService();
    // Without a picture service the answer is always 0, so the wait does not go on.
    return pictureService ? pictureService->askKeepWaiting(question) : 0;
}

// Stays null until setHelpHandler installs a handler.
static void (*helpHandler)(int) = nullptr;

void setHelpHandler(void (*handler)(int)) { helpHandler = handler; }

void showHelp(int flag) {
    if (helpHandler) return helpHandler(flag);
    // Moving the scan to the end of the line stops the rest of it from being read as an expression
    // after the failure.
    scanPointer += std::strlen(scanPointer);
    fail(errorFailed, "Help is not available.\n");
}

}  // namespace kalix
