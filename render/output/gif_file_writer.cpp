// The GIF writer of the file-output device: the save-image command's GIF87a writer and LZW
// encoder (gif_writer.h) over the image's palette indices, 2 or 256 colours, code size
// max(2, depth).
#include <vector>

#include "render/output/gif_writer.h"
#include "render/output/image_writers.h"

WriterError imgw_gif(ImgwOutput& out, bool interlaced, int depth, const ImagePalette& palette,
                     const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, depth, {1, 8}, true, palette);
    if (refused != WriterError::none) return refused;
    GifImage image;
    image.width = fetch.width();
    image.height = fetch.height();
    image.interlaced = interlaced;
    image.bits = depth;
    image.red = palette.red;
    image.green = palette.green;
    image.blue = palette.blue;
    std::vector<unsigned char> indices(static_cast<std::size_t>(fetch.width()));
    gif_write(out, image, [&](int row) {
        imgw_little_endian_row(fetch, row, 1, indices.data());
        return indices.data();
    });
    return imgw_finish(out);
}
