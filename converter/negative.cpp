#include <cstdlib>
#include <cstring>

#include "converter/pass_bodies.h"
#include "converter/raster_commands.h"

long SourceRowBytes(const FileView &file, const RowEntry &entry, long width) {
    if (entry.length == 0) return 0;
    long length = entry.length < 0 ? width : entry.length;
    if (length > width) length = width;
    long available = file.size - entry.offset;
    if (available < 0) available = 0;
    return length < available ? length : available;
}

ConvertStatus NegativeBody(FileView *file, const RowIndex &index, PassWriter *writer) {
    const long width = index.widest;
    auto *row = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(width)));
    if (row == nullptr) return kStatusPassNoMemory;
    ConvertStatus status = kStatusOk;
    for (long r = 0; r < index.count && status == kStatusOk; ++r) {
        const RowEntry &entry = index.entries[r];
        int length;
        if (entry.length == 0) {
            // A blank row turns black across the whole width.
            std::memset(row, 0xFF, static_cast<size_t>(width));
            length = static_cast<int>(width);
        } else {
            // Bytes missing from a short row (or from the file) count as 0.
            long have = SourceRowBytes(*file, entry, width);
            const unsigned char *source = ViewBytes(file, entry.offset, have);
            if (source == nullptr) {
                status = kStatusSeekFailed;
                break;
            }
            for (long i = 0; i < have; ++i) row[i] = static_cast<unsigned char>(~source[i]);
            std::memset(row + have, 0xFF, static_cast<size_t>(width - have));
            length = TrimmedLength(row, static_cast<int>(width));
        }
        if (PassEmitRow(writer, row, length) != 0) status = kStatusPassWriteFailed;
    }
    std::free(row);
    return status;
}
