// The parts of stb the program uses beyond its own image reader, compiled here: the PNG writer
// (screenshots), the font rasteriser and rectangle packer (the glyph atlases of every text).
// Debian ships them as a shared library, one more for the dynamic loader at every start.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
// The rasteriser's checks stop a debug build on an edge a little outside its bitmap, which shipped
// fonts have (parts of composite glyphs placed past their box); it draws such edges clipped.
#define STBTT_assert(x) ((void)0)
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop
