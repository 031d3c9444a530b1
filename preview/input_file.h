#ifndef PREVIEW_INPUT_FILE_H
#define PREVIEW_INPUT_FILE_H

// The whole PCL stream in memory, as the interpreter steps back and forth
// over command data: mapped when it is a regular file, read into the heap
// otherwise (a pipe, standard input).
struct InputFile {
    unsigned char *data;
    long size;
    bool mapped;
};

// 0 on success; -1 (errno set) when the file cannot be opened or read.
int ReadInputFile(const char *path, InputFile *file);
void ReleaseInputFile(InputFile *file);

#endif
