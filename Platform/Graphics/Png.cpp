/*
 * Converts between PNG bytes and images with libpng, from memory or files. Decoding pulls bytes
 * through ReadBytes, has the pixels expanded to four bytes each, and writes rows straight into an
 * image made once the size is known; encoding pushes rows out through WriteBytes into a vector. An
 * error inside libpng jumps back to the setjmp in DecodeRaw or EncodeRaw, which frees what it
 * holds and returns false; the callers turn that into null, empty bytes or false.
 */
#include "Platform/Graphics/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace Platform::Graphics {

namespace {

// libpng leaves through longjmp, so the functions that call it hold plain data only: nothing there has a
// destructor that the jump could skip.

struct ByteReader {
    const unsigned char* bytes;
    size_t size;
    size_t offset;
};

// Where the decoded rows go: given the size, the place of the first of height rows of width * 4 bytes (BGRA),
// one after the other; null when there is no room.
struct RowTarget {
    unsigned char* (*place)(void* context, uint32_t width, uint32_t height);
    void* context;
};

// An error handler must not return to libpng: the jump lands at setjmp, which then yields 1.
void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
    // The offset never exceeds the size, so the subtraction cannot wrap, as offset + length could.
    if (length > reader->size - reader->offset)
        png_error(png, "truncated");
    std::memcpy(out, reader->bytes + reader->offset, length);
    reader->offset += length;
}

bool DecodeRaw(ByteReader* reader, const RowTarget* target) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Set after setjmp and read after the jump, so it must be volatile to keep its value; null
    // until then, which free accepts.
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, ReadBytes);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    // From here to png_read_update_info the output is shaped: palette, low-depth grey and
    // transparency chunks expand, 16 bits become 8, grey becomes three channels, missing alpha
    // becomes 0xFF, and the order becomes B, G, R, A, which a little-endian uint32_t reads as
    // 0xAARRGGBB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    // The rows are spaced width * 4 bytes apart, so a longer one would overrun the next, and the
    // last one the image.
    if (png_get_rowbytes(png, info) != size_t{width} * 4)
        png_error(png, "unexpected row size");
    unsigned char* const pixels = target->place(target->context, width, height);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = pixels + size_t{y} * width * 4;
    png_read_image(png, rows);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The rows go straight into a new image (the context's): a second buffer of the whole image would only be
// copied.
unsigned char* PlaceInImage(void* context, uint32_t width, uint32_t height) {
    auto& image = *static_cast<std::unique_ptr<Image>*>(context);
    // An exception passing through DecodeRaw would skip its freeing; null makes it fail along its
    // own error path.
    try {
        image = std::make_unique<Image>(static_cast<int32_t>(width), static_cast<int32_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return reinterpret_cast<unsigned char*>(image->WritablePixels());
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void FlushNothing(png_structp) {}

bool EncodeRaw(const uint32_t* pixels, uint32_t width, uint32_t height, bool quick,
               std::vector<unsigned char>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (quick) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
    }
    png_write_info(png, info);
    // Memory holds B, G, R, A, the file R, G, B, A; this must be set before the first row is
    // written.
    png_set_bgr(png);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t{y} * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::unique_ptr<Image> DecodePng(std::span<const unsigned char> bytes) {
    ByteReader reader{bytes.data(), bytes.size(), 0};
    std::unique_ptr<Image> image;
    const RowTarget target{&PlaceInImage, &image};
    if (!DecodeRaw(&reader, &target))
        return nullptr;
    return image;
}

std::unique_ptr<Image> DecodePngFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (file.bad())
        return nullptr;
    return DecodePng(bytes);
}

std::vector<unsigned char> EncodePng(const Image& image, PngPacking packing) {
    std::vector<unsigned char> out;
    // A negative side would turn into a huge unsigned one. On failure the bytes written so far are
    // cleared, so an empty result is the sign of failure.
    if (image.GetWidth() < 1 || image.GetHeight() < 1 ||
        !EncodeRaw(image.GetPixels(), static_cast<uint32_t>(image.GetWidth()),
                   static_cast<uint32_t>(image.GetHeight()), packing == PngPacking::kQuickToDecode, &out))
        out.clear();
    return out;
}

bool WritePngFile(const Image& image, const std::string& path, PngPacking packing) {
    const std::vector<unsigned char> bytes = EncodePng(image, packing);
    // Encoding comes before opening, so a failure here does not truncate an existing file.
    if (bytes.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open, write or flush shows in the stream's state; buffered bytes may fail only now.
    return static_cast<bool>(file.flush());
}

} // namespace Platform::Graphics
