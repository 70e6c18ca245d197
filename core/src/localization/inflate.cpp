#include "localization/inflate.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace quenbar::localization {

std::string inflate_zlib(std::string_view packed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("zlib: cannot start inflating");
    // Ends the stream however the loop is left, a failing append included.
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> end(&stream, &inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
        // Without progress the input has ended before the stream did.
        if (result == Z_BUF_ERROR || (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) break;
    }
    if (result != Z_STREAM_END) throw std::runtime_error("zlib: damaged or incomplete stream");
    return out;
}

}  // namespace quenbar::localization
