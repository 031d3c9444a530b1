#ifndef PREVIEW_FONT_STORE_H
#define PREVIEW_FONT_STORE_H

#include <cstdint>
#include <map>
#include <vector>

#include "common/command_data.h"
#include "preview/soft_font.h"

// The soft fonts downloaded so far, by ID, with the font ID and character
// code that the download and font control commands act on.

struct StoredCharacter {
    CharacterDescriptor descriptor;
    std::vector<unsigned char> data;  // as downloaded, continuation blocks appended
};

struct SoftFont {
    bool bitmap = false;     // false: a header format this program does not draw
    bool permanent = false;  // survives a reset
    SoftFontHeader header;
    std::map<unsigned, StoredCharacter> characters;
    long bytes = 0;          // what it counts against the store's limit
};

// Fonts beyond this many bytes are not kept.
constexpr long kFontStoreLimit = 64L << 20;

struct FontStore {
    std::map<int, SoftFont> fonts;
    int fontId = 0;      // ESC*c#D
    unsigned code = 0;   // ESC*c#E
    long bytes = 0;
    long limit = kFontStoreLimit;
    // The character the last character block went to, for continuations.
    bool open = false;
    int openFont = 0;
    unsigned openCode = 0;
};

enum FontStoreStatus {
    kFontStored = 0,
    kFontOtherFormat = 1,   // a header kept as a font that is not drawn
    kFontNoFont = 2,        // a character for an ID that holds no bitmap font: ignored
    kFontBad = -1,          // a header or character block not valid: ignored
    kFontNoRoom = -2,       // beyond the store's limit: ignored
    kFontShort = -3,        // the input ended inside the data: ignored
};

// ESC*c#D and ESC*c#E; values out of range are ignored.
void SetFontId(FontStore *store, int64_t id);
void SetCharacterCode(FontStore *store, int64_t code);

// ESC)s#W: a font header for the current ID, replacing any font of that
// ID; the new font is temporary. length is the count the command announced.
FontStoreStatus StoreFontHeader(FontStore *store, CommandData *data, long length);
// ESC(s#W: a character block for the current ID and code.
FontStoreStatus StoreCharacter(FontStore *store, CommandData *data, long length);

// ESC*c#F. activeFont is the ID of the font text prints in (-1 for none),
// which value 6 copies to the current ID.
void FontControl(FontStore *store, int64_t value, int activeFont);
// What a reset does: temporary fonts go.
void DeleteTemporaryFonts(FontStore *store);

// nullptr when there is no font of the ID.
const SoftFont *FindFont(const FontStore &store, int id);
// The character to draw; nullptr when the font has none of the code.
const StoredCharacter *CharacterToPrint(const FontStore &store, int id, unsigned code);

#endif
