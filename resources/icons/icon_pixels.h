// The pictures of the program's icons as ready pixels, made at build time from the PNGs beside this
// header (make_icon_pixels.cpp), so that showing an icon decodes nothing. A picture is size x size
// values 0xAARRGGBB, alpha not premultiplied, row by row from the top: Qt's QImage::Format_ARGB32
// on any machine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace icon_pixels {

struct Picture {
    int size;                   // width and height, in pixels
    const std::uint32_t* argb;  // size * size pixels
};

// The pictures of the icon `name` ("keelsight", "connection"), smallest first; none for another name.
std::span<const Picture> PicturesOf(std::string_view name);

}  // namespace icon_pixels
