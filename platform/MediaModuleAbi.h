#pragma once

// What the program and its media module (file-date-changer-media.so) pass
// between them: plain C, so that nothing of either's C++ runtime crosses.
// The module is built with the program and refused when its version is
// another.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FDC_MEDIA_ABI_VERSION 1

// How much one file's reading may cost; `stopped`, where given, is asked
// before each read and ends the reading when it returns non-zero.
struct FdcMediaLimits {
    int64_t most_bytes;
    int64_t most_milliseconds;
    int (*stopped)(void* context);
    void* context;
};

// A capture time, or why there is none (`problem`, a MediaDateProblem).
struct FdcMediaDate {
    int32_t problem;
    int32_t has_time;
    int32_t year, month, day, hour, minute, second;
    int32_t nanoseconds;
    int32_t has_time_of_day;
    int32_t zone;  // a RecordedZone
    int32_t offset_minutes;
};

typedef int (*FdcMediaAbiVersion)(void);
typedef void (*FdcMediaReadFd)(int fd, const struct FdcMediaLimits* limits, struct FdcMediaDate* date);
typedef void (*FdcMediaReadBytes)(const void* bytes, size_t size, const struct FdcMediaLimits* limits,
                                  struct FdcMediaDate* date);

// The module's entry points, by these names.
#define FDC_MEDIA_ABI_VERSION_SYMBOL "fdc_media_abi_version"
#define FDC_MEDIA_READ_FD_SYMBOL "fdc_media_read_fd"
#define FDC_MEDIA_READ_BYTES_SYMBOL "fdc_media_read_bytes"

#ifdef __cplusplus
}
#endif
