#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/full_write.h"
#include "common/input_stream.h"
#include "stamp/command_line.h"
#include "stamp/job_stamper.h"
#include "stamp/macro_file.h"

namespace {

int WriteOut(void * /*sink*/, const unsigned char *bytes, long n, bool /*inserted*/) {
    return WriteFully(1, bytes, static_cast<size_t>(n));
}

}  // namespace

int main(int argc, char **argv) {
    StampCommand command;
    if (ParseStampCommand(argc, argv, &command, stderr) != 0) return 1;
    if (command.action == kStampHelp) {
        PrintStampHelp(stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (command.action == kStampVersion) {
        PrintStampVersion(stderr);
        return 0;
    }
    StampSettings settings;
    settings.macroId = command.macroId;
    MacroFile macro;
    if (command.macroFile != nullptr) {
        if (ReadMacroFile(command.macroFile, &macro, stderr) != 0) return 1;
        settings.macro = macro.bytes;
        settings.macroSize = macro.size;
    }
    InputStream input;
    const char *name = command.input != nullptr ? command.input : "standard input";
    if (OpenInputStream(command.input, name, kInputBufferSize, &input) != 0) {
        (void)std::fprintf(stderr, "pclstamp: cannot read %s: %s\n", name, std::strerror(errno));
        FreeMacroFile(&macro);
        return 1;
    }
    const StampStatus status = StampJob(&input, settings, WriteOut, nullptr, stderr);
    CloseInputStream(&input);
    FreeMacroFile(&macro);
    return status == kStampDone ? 0 : 1;
}
