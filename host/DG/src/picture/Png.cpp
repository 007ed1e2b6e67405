// The picture rasterised by librsvg onto a cairo image, and written to files.
#include <DG/Picture.hpp>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

namespace DG::Driver {

namespace {

// One deleter for the C objects used here, with the overload chosen by pointer type. unique_ptr
// doesn't call it for a null pointer, so a failed creation needs no special case.
struct Release {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_t* context) const { cairo_destroy(context); }
    void operator()(GError* error) const { g_error_free(error); }
};
template <class T>
using Owned = std::unique_ptr<T, Release>;

// Takes over the error and frees it on return, after the message has been copied into the result;
// the caller must not use the pointer again. A null error gives "unknown error".
std::string Reason(GError* error) {
    const Owned<GError> owned(error);
    return owned && owned->message != nullptr ? owned->message : "unknown error";
}

// cairo calls this repeatedly with successive pieces of the PNG; `closure` is the vector that
// ToPng passes along.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY; // an exception must not cross cairo's C frames
    }
    return CAIRO_STATUS_SUCCESS;
}

std::string Lowercase(std::string text) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::vector<std::uint8_t> ToPng(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0)
        throw PictureError("cannot rasterise a picture of " + std::to_string(picture.width) + "x" +
                           std::to_string(picture.height) + " pixels");
    // Must start as null, as GLib requires; it stays null when reading succeeds and so can be
    // passed again to the rendering call.
    GError* error = nullptr;
    const Owned<RsvgHandle> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(picture.svg.data()), gsize(picture.svg.size()), &error));
    if (!handle)
        throw PictureError("cannot read the picture's SVG: " + Reason(error));
    const Owned<cairo_surface_t> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
    const Owned<cairo_t> context(cairo_create(surface.get()));
    // The viewport is the whole image, so librsvg fits the drawing to the rounded pixel size and
    // not to the SVG's own fractional one.
    const RsvgRectangle viewport{0, 0, double(picture.width), double(picture.height)};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error))
        throw PictureError("cannot rasterise the picture: " + Reason(error));
    std::vector<std::uint8_t> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png);
    // Turns the status that AppendBytes returns for a caught exception back into a C++ exception,
    // now that cairo's frames are left. cairo's own lack of memory ends here too.
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw std::bad_alloc();
    if (status != CAIRO_STATUS_SUCCESS)
        throw PictureError(std::string("cannot encode the picture as PNG: ") +
                           cairo_status_to_string(status));
    return png;
}

void WritePicture(const Picture& picture, const std::filesystem::path& file) {
    // Lowercased, so "Window.PNG" is accepted as well.
    const std::string extension = Lowercase(file.extension().string());
    if (extension != ".svg" && extension != ".png")
        throw PictureError("cannot write the picture to " + file.string() +
                           ": the file name must end in .svg or .png");
    // Rasterised before the file is opened: opening truncates it, so a failure in ToPng would
    // otherwise leave an existing picture empty.
    const std::vector<std::uint8_t> png = extension == ".png" ? ToPng(picture) : std::vector<std::uint8_t>();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (extension == ".png")
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    else
        out << picture.svg;
    // Closing flushes the buffered bytes, so the test below also catches a write that fails at the
    // very end, such as on a full disk. A failed open ends up in the same test.
    out.close();
    if (!out)
        throw PictureError("cannot write the picture to " + file.string() +
                           ": check that its folder exists and is writable");
}

} // namespace DG::Driver
