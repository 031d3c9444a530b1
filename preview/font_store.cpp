#include "preview/font_store.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int64_t kFontIdLimit = 32767;
constexpr int64_t kCodeLimit = 65535;
// What a font or a character costs beyond its bytes.
constexpr long kEntryCost = 64;

// Up to max bytes of the data; the caller leaves the rest to be stepped over.
void ReadUpTo(CommandData *data, long max, std::vector<unsigned char> *out) {
    while (static_cast<long>(out->size()) < max && HasData(data)) {
        const long take = std::min<long>(data->end - data->next, max - static_cast<long>(out->size()));
        out->insert(out->end(), data->next, data->next + take);
        data->next += take;
    }
}

// Steps through the rest of the data; true when all length bytes were there.
bool ReadAll(CommandData *data, long length) {
    while (HasData(data)) data->next = data->end;
    return DataOffset(*data) >= length;
}

void DeleteFont(FontStore *store, std::map<int, SoftFont>::iterator font) {
    store->bytes -= font->second.bytes;
    store->fonts.erase(font);
}

void DeleteCharacter(FontStore *store, SoftFont *font, unsigned code) {
    const auto found = font->characters.find(code);
    if (found == font->characters.end()) return;
    const long cost = kEntryCost + static_cast<long>(found->second.data.size()) +
                      BitmapRowBytes(found->second.descriptor.width) * found->second.descriptor.height;
    font->bytes -= cost;
    store->bytes -= cost;
    font->characters.erase(found);
}

bool Fits(const FontStore &store, long more) { return more <= store.limit - store.bytes; }

FontStoreStatus AppendContinuation(FontStore *store, const unsigned char *bytes, long length) {
    if (!store->open) return kFontNoFont;
    const auto font = store->fonts.find(store->openFont);
    if (font == store->fonts.end()) return kFontNoFont;
    const auto found = font->second.characters.find(store->openCode);
    if (found == font->second.characters.end()) return kFontNoFont;
    if (!Fits(*store, length)) return kFontNoRoom;
    StoredCharacter &c = found->second;
    c.data.insert(c.data.end(), bytes, bytes + length);
    font->second.bytes += length;
    store->bytes += length;
    return kFontStored;
}

}  // namespace

void SetFontId(FontStore *store, int64_t id) {
    if (id >= 0 && id <= kFontIdLimit) store->fontId = static_cast<int>(id);
}

void SetCharacterCode(FontStore *store, int64_t code) {
    if (code >= 0 && code <= kCodeLimit) store->code = static_cast<unsigned>(code);
}

FontStoreStatus StoreFontHeader(FontStore *store, CommandData *data, long length) {
    std::vector<unsigned char> bytes;
    ReadUpTo(data, kFontHeaderBytesRead, &bytes);
    if (!ReadAll(data, length)) return kFontShort;
    SoftFontHeader header;
    const FontHeaderStatus status = ReadFontHeader(bytes.data(), static_cast<long>(bytes.size()), &header);
    if (status == kHeaderBad) return kFontBad;
    const auto old = store->fonts.find(store->fontId);
    if (old != store->fonts.end()) DeleteFont(store, old);
    if (store->open && store->openFont == store->fontId) store->open = false;
    if (!Fits(*store, kEntryCost)) return kFontNoRoom;
    SoftFont &font = store->fonts[store->fontId];
    font.bitmap = status == kHeaderBitmap;
    font.header = header;
    font.bytes = kEntryCost;
    store->bytes += kEntryCost;
    return font.bitmap ? kFontStored : kFontOtherFormat;
}

FontStoreStatus StoreCharacter(FontStore *store, CommandData *data, long length) {
    // A block of a character is at most 32767 bytes; the limit bounds
    // longer ones all the same.
    std::vector<unsigned char> bytes;
    ReadUpTo(data, store->limit - store->bytes + 2 * kEntryCost, &bytes);
    const bool whole = !HasData(data);
    if (!ReadAll(data, length)) return kFontShort;
    CharacterDescriptor descriptor;
    long start = 0;
    const CharacterBlockStatus status =
        ReadCharacterBlock(bytes.data(), static_cast<long>(bytes.size()), &descriptor, &start);
    if (status == kCharacterBad) {
        store->open = false;
        return kFontBad;
    }
    if (!whole) return kFontNoRoom;
    const long size = static_cast<long>(bytes.size()) - start;
    if (status == kCharacterContinuation) return AppendContinuation(store, bytes.data() + start, size);
    store->open = false;
    const auto font = store->fonts.find(store->fontId);
    if (font == store->fonts.end() || !font->second.bitmap) return kFontNoFont;
    DeleteCharacter(store, &font->second, store->code);
    // A printer holds the whole bitmap, however little data drew it.
    const long cost = kEntryCost + size + BitmapRowBytes(descriptor.width) * descriptor.height;
    if (!Fits(*store, cost)) return kFontNoRoom;
    StoredCharacter &c = font->second.characters[store->code];
    c.descriptor = descriptor;
    c.data.assign(bytes.begin() + start, bytes.end());
    font->second.bytes += cost;
    store->bytes += cost;
    store->open = true;
    store->openFont = store->fontId;
    store->openCode = store->code;
    return kFontStored;
}

void FontControl(FontStore *store, int64_t value, int activeFont) {
    const auto font = store->fonts.find(store->fontId);
    switch (value) {
    case 0:
        store->fonts.clear();
        store->bytes = 0;
        store->open = false;
        return;
    case 1: DeleteTemporaryFonts(store); return;
    case 2:
        if (font != store->fonts.end()) DeleteFont(store, font);
        return;
    case 3:
        if (font != store->fonts.end()) DeleteCharacter(store, &font->second, store->code);
        return;
    case 4:
    case 5:
        if (font != store->fonts.end()) font->second.permanent = value == 5;
        return;
    case 6: {
        const auto active = store->fonts.find(activeFont);
        if (active == store->fonts.end() || activeFont == store->fontId) return;
        if (!Fits(*store, active->second.bytes)) return;
        SoftFont copy = active->second;
        copy.permanent = false;
        if (font != store->fonts.end()) DeleteFont(store, font);
        store->bytes += copy.bytes;
        store->fonts[store->fontId] = std::move(copy);
        return;
    }
    default: return;
    }
}

void DeleteTemporaryFonts(FontStore *store) {
    for (auto font = store->fonts.begin(); font != store->fonts.end();) {
        const auto next = std::next(font);
        if (!font->second.permanent) DeleteFont(store, font);
        font = next;
    }
}

const SoftFont *FindFont(const FontStore &store, int id) {
    const auto found = store.fonts.find(id);
    return found == store.fonts.end() ? nullptr : &found->second;
}

const StoredCharacter *CharacterToPrint(const FontStore &store, int id, unsigned code) {
    const auto font = store.fonts.find(id);
    if (font == store.fonts.end() || !font->second.bitmap) return nullptr;
    const auto found = font->second.characters.find(code);
    return found == font->second.characters.end() ? nullptr : &found->second;
}
