#ifndef DOWNLOAD_RUN_CONTROL_H
#define DOWNLOAD_RUN_CONTROL_H

// One whole run of the downloader: banner, command line, sending, outcome.
// Returns the exit status (a DownloadStatus).
int RunDownload(int argc, const char *const *argv);

#endif
