// The browser's file system is memory until it is stored in IndexedDB: there is no write-back
// to start early, so the hint that asks for it (engine/base/linux/FilesLinux.cpp) does nothing.
#include <fcntl.h>
#include <sys/types.h>

extern "C" int sync_file_range(int, off_t, off_t, unsigned int) { return 0; }
