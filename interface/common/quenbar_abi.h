#pragma once
/* The C shapes that cross between the app and the core. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUENBAR_INTERFACE_VERSION 30

/* Memory of a buffer with capacity above 0 belongs to the core's allocator. */
typedef struct QuenbarCoreBuffer {
    uint64_t capacity;
    uint64_t length;
    uint8_t* data;
} QuenbarCoreBuffer;

/* The caller's bytes, read during one call of core_buffer_from_bytes. */
typedef struct QuenbarBorrowedBytes {
    int32_t length;
    const uint8_t* data;
} QuenbarBorrowedBytes;

/* Code 0 success, 1 CoreError in error_buf, 2 failure message in error_buf, 3 reserved. */
typedef struct QuenbarCallStatus {
    int8_t code;
    QuenbarCoreBuffer error_buf;
} QuenbarCallStatus;

#ifdef __cplusplus
}
#endif
