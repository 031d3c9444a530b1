#include "tests/support/sfp_reader.h"

#include <cstdint>
#include <vector>

namespace {

struct Command {
    char parameterized = 0;
    char group = 0;
    long value = 0;
    char terminator = 0;
};

struct Cursor {
    const std::string &bytes;
    size_t at = 0;
};

int Byte(const std::string &b, size_t at) { return static_cast<unsigned char>(b[at]); }
int Word(const std::string &b, size_t at) { return Byte(b, at) << 8 | Byte(b, at + 1); }
int SignedByte(const std::string &b, size_t at) { return static_cast<int8_t>(Byte(b, at)); }
int SignedWord(const std::string &b, size_t at) { return static_cast<int16_t>(Word(b, at)); }

// ESC, two characters, a decimal value and an upper-case terminator.
bool ReadCommand(Cursor *c, Command *command, std::string *error) {
    const std::string &b = c->bytes;
    if (c->at + 3 > b.size() || b[c->at] != '\x1b') {
        *error = "no escape sequence at byte " + std::to_string(c->at);
        return false;
    }
    command->parameterized = b[c->at + 1];
    command->group = b[c->at + 2];
    c->at += 3;
    const size_t digitsAt = c->at;
    long value = 0;
    while (c->at < b.size() && b[c->at] >= '0' && b[c->at] <= '9') value = value * 10 + (b[c->at++] - '0');
    if (c->at == digitsAt || c->at >= b.size() || b[c->at] < 'A' || b[c->at] > 'Z') {
        *error = "a malformed command at byte " + std::to_string(digitsAt - 3);
        return false;
    }
    command->value = value;
    command->terminator = b[c->at++];
    return true;
}

bool ParseHeader(const std::string &d, SfpHeader *h, std::string *error) {
    if (d.size() < 64) {
        *error = "a font header of " + std::to_string(d.size()) + " bytes";
        return false;
    }
    h->descriptorSize = Word(d, 0);
    h->format = Byte(d, 2);
    h->fontType = Byte(d, 3);
    h->style = Byte(d, 4) << 8 | Byte(d, 23);
    h->baseline = Word(d, 6);
    h->cellWidth = Word(d, 8);
    h->cellHeight = Word(d, 10);
    h->orientation = Byte(d, 12);
    h->spacing = Byte(d, 13);
    h->symbolSet = Word(d, 14);
    h->pitch = Word(d, 16);
    h->height = Word(d, 18);
    h->xHeight = Word(d, 20);
    h->widthType = SignedByte(d, 22);
    h->strokeWeight = SignedByte(d, 24);
    h->typeface = Byte(d, 26) << 8 | Byte(d, 25);
    h->serifStyle = Byte(d, 27);
    h->quality = Byte(d, 28);
    h->placement = Byte(d, 29);
    h->underlineDistance = SignedByte(d, 30);
    h->underlineHeight = Byte(d, 31);
    h->textHeight = Word(d, 32);
    h->textWidth = Word(d, 34);
    h->firstCode = Word(d, 36);
    h->lastCode = Word(d, 38);
    h->pitchExtended = Byte(d, 40);
    h->heightExtended = Byte(d, 41);
    h->capHeight = Word(d, 42);
    h->fontNumber = static_cast<long>(Word(d, 44)) << 16 | Word(d, 46);
    h->name = d.substr(48, 16);
    if (h->format == 20) {
        if (d.size() < 68) {
            *error = "a format 20 header without its resolution";
            return false;
        }
        h->xResolution = Word(d, 64);
        h->yResolution = Word(d, 66);
    }
    if (h->descriptorSize != static_cast<int>(d.size())) {
        *error = "a descriptor size of " + std::to_string(h->descriptorSize) + " in a header of " +
                 std::to_string(d.size()) + " bytes";
        return false;
    }
    return true;
}

bool DecodeClass1(const std::string &data, SfpCharacter *ch, std::string *error) {
    const size_t rowBytes = static_cast<size_t>(ch->width + 7) / 8;
    if (data.size() != rowBytes * static_cast<size_t>(ch->height)) {
        *error = "class 1 data of " + std::to_string(data.size()) + " bytes";
        return false;
    }
    for (int y = 0; y < ch->height; ++y)
        for (int x = 0; x < ch->width; ++x)
            if ((Byte(data, static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)) & (0x80 >> (x % 8))) != 0)
                ch->dots.set(x, y);
    return true;
}

// Each row: how many more times it comes, then runs of white and black
// dots in turn, white first, adding up to the character's width.
bool DecodeClass2(const std::string &data, SfpCharacter *ch, std::string *error) {
    size_t at = 0;
    int y = 0;
    while (at < data.size()) {
        const int repeats = Byte(data, at++);
        std::vector<bool> row;
        bool black = false;
        while (static_cast<int>(row.size()) < ch->width) {
            if (at >= data.size()) {
                *error = "class 2 data ends inside row " + std::to_string(y);
                return false;
            }
            const int run = Byte(data, at++);
            row.insert(row.end(), static_cast<size_t>(run), black);
            black = !black;
        }
        if (static_cast<int>(row.size()) != ch->width) {
            *error = "class 2 row " + std::to_string(y) + " of " + std::to_string(row.size()) + " dots";
            return false;
        }
        for (int r = 0; r <= repeats; ++r, ++y) {
            if (y >= ch->height) {
                *error = "class 2 data of more rows than the character's height";
                return false;
            }
            for (int x = 0; x < ch->width; ++x) ch->dots.set(x, y, row[static_cast<size_t>(x)]);
        }
    }
    if (y != ch->height) {
        *error = "class 2 data of " + std::to_string(y) + " rows";
        return false;
    }
    return true;
}

bool FinishCharacter(const std::string &data, SfpCharacter *ch, std::string *error) {
    ch->dots = BitMatrix(ch->width, ch->height);
    if (ch->characterClass == 1) return DecodeClass1(data, ch, error);
    if (ch->characterClass == 2) return DecodeClass2(data, ch, error);
    *error = "character class " + std::to_string(ch->characterClass);
    return false;
}

}  // namespace

SfpFont ReadSfp(const std::string &bytes) {
    SfpFont font;
    Cursor c{bytes};
    int code = -1;            // from the last ESC*c#E
    SfpCharacter *open = nullptr;  // the character whose blocks are being read
    std::string data;
    auto finish = [&]() {
        if (open == nullptr) return true;
        const bool ok = FinishCharacter(data, open, &font.error);
        open = nullptr;
        data.clear();
        return ok;
    };
    while (c.at < bytes.size()) {
        Command command;
        if (!ReadCommand(&c, &command, &font.error)) return font;
        const bool isData = command.terminator == 'W';
        if (isData && c.at + static_cast<size_t>(command.value) > bytes.size()) {
            font.error = "a command's data runs past the end";
            return font;
        }
        const std::string payload = isData ? bytes.substr(c.at, static_cast<size_t>(command.value)) : "";
        c.at += payload.size();
        if (command.parameterized == ')' && command.group == 's' && isData) {
            if (!finish()) return font;
            ++font.headers;
            if (!ParseHeader(payload, &font.header, &font.error)) return font;
        } else if (command.parameterized == '*' && command.group == 'c' && command.terminator == 'E') {
            if (!finish()) return font;
            code = static_cast<int>(command.value);
        } else if (command.parameterized == '(' && command.group == 's' && isData) {
            if (payload.size() < 2 || Byte(payload, 0) != 4) {
                font.error = "a character block that is not format 4";
                return font;
            }
            if (Byte(payload, 1) != 0) {
                if (open == nullptr) {
                    font.error = "a continuation block without a character";
                    return font;
                }
                ++open->blocks;
                data += payload.substr(2);
                continue;
            }
            if (!finish()) return font;
            if (code < 0 || payload.size() < 16 || Byte(payload, 2) != 14) {
                font.error = "a character without a code or a 14-byte descriptor";
                return font;
            }
            SfpCharacter &ch = font.characters[code];
            ch.characterClass = Byte(payload, 3);
            ch.orientation = Byte(payload, 4);
            ch.left = SignedWord(payload, 6);
            ch.top = SignedWord(payload, 8);
            ch.width = Word(payload, 10);
            ch.height = Word(payload, 12);
            ch.deltaX = SignedWord(payload, 14);
            ch.blocks = 1;
            open = &ch;
            data = payload.substr(16);
            code = -1;
        } else {
            font.error = "an unexpected command ESC" + std::string(1, command.parameterized) + command.group +
                         std::to_string(command.value) + command.terminator;
            return font;
        }
    }
    (void)finish();
    return font;
}
