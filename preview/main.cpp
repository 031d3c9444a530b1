#include <cerrno>
#include <cstdio>
#include <cstring>

#include "preview/command_line.h"
#include "common/input_stream.h"
#include "preview/pbm_writer.h"
#include "preview/pcl_interpreter.h"

namespace {

int WritePage(void *context, const PageCanvas &canvas, const DotBox &shown) {
    return WritePbm(static_cast<std::FILE *>(context), canvas, shown);
}

}  // namespace

int main(int argc, char **argv) {
    PreviewCommand command;
    if (ParsePreviewCommand(argc, argv, &command, stderr) != 0) return 1;
    if (command.action == kPreviewHelp) {
        PrintPreviewHelp(stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (command.action == kPreviewVersion) {
        PrintPreviewVersion(stderr);
        return 0;
    }
    InputStream input;
    const char *name = command.input != nullptr ? command.input : "standard input";
    if (OpenInputStream(command.input, name, kInputBufferSize, &input) != 0) {
        (void)std::fprintf(stderr, "pcltopbm: cannot read %s: %s\n", name, std::strerror(errno));
        return 1;
    }
    const RenderStatus status = RenderPcl(&input, command.settings, WritePage, stdout, stderr);
    CloseInputStream(&input);
    // A full disk or a closed pipe shows only when the output is flushed.
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (status == kRenderSinkFailed || (status == kRenderDone && !written)) {
        (void)std::fprintf(stderr, "pcltopbm: cannot write the picture: %s\n", std::strerror(errno));
        return 1;
    }
    return status == kRenderDone ? 0 : 1;
}
