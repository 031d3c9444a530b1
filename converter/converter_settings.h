#ifndef CONVERTER_CONVERTER_SETTINGS_H
#define CONVERTER_CONVERTER_SETTINGS_H

#include <climits>
#include <cstdint>

// ConvertStatus: the signed status of a converter stage; it becomes the exit
// status (the system keeps the low 8 bits, so -1 is seen as 255).
using ConvertStatus = int16_t;

enum : ConvertStatus {
    kStatusOk = 0,
    kStatusUsage = -1,            // usage shown; also: output cannot be created
    kStatusCannotCreate = -1,
    kStatusNameTooLong = -1,      // a file name does not fit its buffer
    kStatusCannotOpenPcx = -2,
    kStatusReadFailed = -3,       // reading the PCX file failed (not its end)
    kStatusNotPcx = -4,
    kStatusNoMemory = -5,
    kStatusSameNames = -6,
    kStatusWriteFailed = -7,
    kStatusTemporaryName = -10,
    kStatusCannotOpenTemporary = 1,
    kStatusSeekFailed = 2,
    kStatusCannotMove = 4,
    kStatusCannotRecreate = 7,
    kStatusPassWriteFailed = 9,
    kStatusTooShort = 10,
    kStatusNoResolution = 11,
    kStatusBadResolution = 12,
    kStatusBadStart = 13,
    kStatusNoData = 14,
    kStatusTooManyRows = 15,      // more than 32767 rows: counts are 16-bit
    kStatusPassNoMemory = 16,     // a pass body could not get its buffers
};

enum BlankRowForm {
    kBlankZeroCount,  // "ESC*b0W"
    kBlankNoCount,    // "ESC*bW"   (/Z)
    kBlankOneByte,    // "ESC*b1W" and one zero byte (/Z1)
};

// How the rows of the finished raster are written (/C).
enum Compression {
    kCompressionNone,      // every row as it is (method 0)
    kCompressionSmallest,  // /C: per row method 0, 2 or 3, the smallest file
    kCompressionPackBits,  // /C2: method 2 for every row
    kCompressionDeltaRow,  // /C3: method 3 for every row
    kCompressionAdaptive,  // /C5: method 5 where it makes the file smaller than /C, else /C
};

struct ConverterSettings {
    int scale = 1;          // 1 to 4; the raster resolution is 300 / scale
    int rotations = 0;      // 0 to 3 quarter turns counter-clockwise
    bool negative = false;
    bool dump = false;      // print the PCX header fields
    bool force = false;     // convert even when the manufacturer byte is not 10
    bool modeZero = false;  // write "ESC*r0F" in the prologue
    BlankRowForm blankRowForm = kBlankZeroCount;
    Compression compression = kCompressionNone;
};

// The file-name buffers of a run: the longest path the system takes, and
// the terminator, each.
enum { kNameBufferSize = PATH_MAX };

struct ConverterNames {
    char pcx[kNameBufferSize] = {};
    char output[kNameBufferSize] = {};
    char temporary[kNameBufferSize] = {};
    int outputDevice = 0;   // 1 to 3 when the output is the printer port LPTn
    bool standardInput = false;  // the picture comes from standard input ("-")
};

#endif
