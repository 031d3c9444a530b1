#ifndef DOWNLOAD_DOWNLOAD_SETTINGS_H
#define DOWNLOAD_DOWNLOAD_SETTINGS_H

#include <cstdint>

// Exit statuses of a download run.
enum DownloadStatus {
    kDownloadOk = 0,            // "OK", and also the usage text
    kDownloadUnsuccessful = 1,  // the file could not be sent in full
    kDownloadCannotOpenPort = 2,
    kDownloadIdOutOfRange = 3,
    kDownloadNoMemory = 5,
};

// The status commands that make a font or a macro permanent or temporary.
enum {
    kFontTemporary = 4,
    kFontPermanent = 5,
    kMacroTemporary = 9,
    kMacroPermanent = 10,
};

struct DownloadSettings {
    int printer = 1;              // LPT1 to LPT3
    bool fontMode = false;
    uint16_t fontId = 0;          // 0 to 32767
    bool macroMode = false;
    uint16_t macroId = 0;         // 0 to 32767
    bool overlay = false;         // the macro prints on every page
    bool cursorRestore = false;   // the macro saves and restores the cursor
    bool landscape = false;       // move right by the picture's height first
    bool details = false;         // print the scan figures and the adjustment
    bool permanent = false;
    bool temporary = false;
    int fontControl = 0;          // kFontPermanent or kFontTemporary
    int macroControl = 0;         // kMacroPermanent or kMacroTemporary
    int16_t landscapeAdjustment = 0;  // dots, from the landscape scan
    bool leftMargin = false;      // the raster starts at the left margin: no move
};

#endif
