// The picture view: each window in its main states against a reviewed SVG, and the PNG's size and pixels.
//
// The reviewed SVGs live in tests/dg/pictures. After a deliberate change of the drawing, run
//   QMR_UPDATE_PICTURES=1 build/dev/bin/dg_tests --gtest_filter='DGPicture*'
// look at the changed files (and their PNGs) and commit them.
#include "DGTestSupport.hpp"

#include <DG/Picture.hpp>
#include <DG/WindowModel.hpp>
#include <TestNames.hpp>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace DGTest {
namespace {

using DG::Driver::DrawScreen;
using DG::Driver::DrawWindow;
using DG::Driver::ItemModel;
using DG::Driver::WindowModel;
using DG::Driver::WindowRef;

// Shared by the palette and the dialogs; the umlauts also take text beyond ASCII through the
// drawing. Defined ahead of the table of cases, which uses it as a default.
const std::vector<std::string> Combinations = {"Alle Ebenen", "Ausführungsplanung", "Dachgeschoss",
                                               "Entwurf",     "Erdgeschoss",        "Möblierung"};

// The helpers are public because the states in the table are free lambdas that get the fixture as
// an argument and cannot reach its protected members.
class DGPicture : public ToolkitTest {
public:
    GSResModule Module() const { return module; }
    void Play(UserScript& script) { Use(script); }

    // A shown palette listing `rows` under the header, as the module fills it.
    std::unique_ptr<TestPalette> ShownPalette(const std::vector<std::string>& rows) {
        auto palette = std::make_unique<TestPalette>(module);
        DG::SingleSelListBox list(*palette, 2);
        list.SetHeaderItemText(1, "Ebenenkombination");
        list.SetHeaderItemSize(1, list.GetItemWidth());
        list.SetTabFieldProperties(1, 0, list.GetItemWidth(), DG::ListBox::Left, DG::ListBox::NoTruncate,
                                   false, true);
        FillRows(list, rows);
        palette->Show();
        return palette;
    }

    // The model of modal dialog `id` while it runs, after `arrange` set it up through the toolkit (before
    // Invoke) and `act` played the user (while it runs).
    WindowModel RunningDialog(Int16 id, const std::function<void(TestDialog&)>& arrange,
                              const std::function<void()>& act) {
        // Invoke does not return while the dialog is up, so the model has to be taken by a step:
        // first the user's act, then the copy, then the close. The copy stays valid after the
        // dialog is gone.
        WindowModel model;
        UserScript script;
        script.Then(act).Then([&] { model = WindowRef::Front().Model(); }).Then([] {
            WindowRef::Front().Close();
        });
        Use(script);
        TestDialog dialog(module, id);
        arrange(dialog);
        dialog.Invoke();
        // A refused act would leave the dialog in another state than the picture is named for, so
        // it fails here rather than as a puzzling difference in the drawing.
        EXPECT_TRUE(script.refusals.empty()) << script.refusals.front();
        return model;
    }

    // An alert holds the caller just as a dialog does, so one step copies the model and then
    // acknowledges it. Which button was answered does not matter for the picture.
    WindowModel ShownAlert(Int16 id, const char* parameter) {
        WindowModel model;
        UserScript script;
        script.Then([&] {
            model = WindowRef::Front().Model();
            WindowRef::Front().Acknowledge(1);
        });
        Use(script);
        DG::Alert(module, id, parameter, "", "", "");
        return model;
    }
};

// The list is item 3 in the dialog, where in the palette it is item 2.
void ArrangeList(TestDialog& dialog) {
    DG::SingleSelListBox list(dialog, 3);
    list.SetHeaderItemText(1, "Ebenenkombination");
    list.SetHeaderItemSize(1, list.GetItemWidth());
    FillRows(list, Combinations);
}

std::string GoldenPath(const std::string& name) {
    return std::string(QMR_DG_PICTURES) + "/" + name + ".svg";
}

// A file that cannot be opened gives an empty text, so a case without a reviewed picture fails in
// the comparison. Binary mode keeps the bytes as they are, line ends included.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares with the reviewed SVG; with QMR_UPDATE_PICTURES set, writes it (and a PNG beside it to look at).
void ExpectLikeReviewed(const std::string& name, const DG::Driver::Picture& picture) {
    const std::string path = GoldenPath(name);
    // Any value switches to writing, an empty one or "0" too. Such a run compares nothing and so
    // says nothing about the drawing.
    if (std::getenv("QMR_UPDATE_PICTURES") != nullptr) {
        DG::Driver::WritePicture(picture, path);
        // The PNG is made from the same SVG at twice the size; only the target width and height
        // change.
        DG::Driver::WritePicture(DG::Driver::Picture{picture.svg, picture.width * 2, picture.height * 2},
                                 std::string(QMR_DG_PICTURES_PNG) + "/" + name + ".png");
        return;
    }
    EXPECT_EQ(picture.svg, ReadFile(path))
        << name << ": the drawing differs from " << path << " (see the top of PictureTests.cpp)";
}

// The name does three jobs: it is the test's name, the file name of the reviewed SVG, and, if it
// begins with "screen-", the sign that the windows are drawn together as one screen.
struct PictureCase {
    const char* name;
    std::function<std::vector<WindowModel>(DGPicture&)> state; // one window, or a screen of several
};

// Three small factories turn a description into a state function that the test runs later: for a
// palette, a dialog and an alert. The screens with several windows or none are written out in
// full.
std::vector<PictureCase> PictureCases() {
    const auto palette = [](const std::function<void(TestPalette&, const WindowRef&)>& change,
                            const std::vector<std::string>& rows = Combinations) {
        // Copies the change and the rows: the parameters are references, possibly to temporaries,
        // that are gone when the test calls the function.
        return [change, rows](DGPicture& test) {
            const std::unique_ptr<TestPalette> window = test.ShownPalette(rows);
            const WindowRef ref = WindowRef::ById(PaletteId);
            change(*window, ref);
            // The model is a copy, so it can outlive the palette, which is destroyed on return.
            return std::vector<WindowModel>{ref.Model()};
        };
    };
    const auto dialog = [](Int16 id, const std::function<void(TestDialog&)>& arrange,
                           const std::function<void()>& act) {
        return
            [=](DGPicture& test) { return std::vector<WindowModel>{test.RunningDialog(id, arrange, act)}; };
    };
    const auto alert = [](Int16 id, const char* parameter) {
        // Copies the pointer, not the text, so `parameter` has to be a string literal or something
        // else that lives as long as the table.
        return [=](DGPicture& test) { return std::vector<WindowModel>{test.ShownAlert(id, parameter)}; };
    };
    const auto nothing = [] {};
    return {
        {"palette-selection", palette([](TestPalette&, const WindowRef& p) { p.List().Select(5); })},
        {"palette-empty", palette([](TestPalette&, const WindowRef&) {}, {})},
        {"palette-resized", palette([](TestPalette& window, const WindowRef& p) {
             p.List().Select(2);
             p.Resize(30, 40);
             // What the module's palette does on a resize: the list grows, the buttons keep to the bottom.
             window.BeginMoveResizeItems();
             // The same differences as the user's resize: the list gains 30 by 40, and both
             // buttons go down by 40. Taken as a pair, the three changes apply together at the
             // End.
             DG::SingleSelListBox(window, 2).Resize(30, 40);
             DG::Button(window, 1).Move(0, 40);
             DG::Button(window, 3).Move(0, 40);
             window.EndMoveResizeItems();
             // The header column does not follow the list by itself here; 160 + 30 = 190 makes it
             // as wide as the list.
             DG::SingleSelListBox(window, 2).SetHeaderItemSize(1, 190);
         })},
        {"palette-scrolled",
         palette(
             [](TestPalette&, const WindowRef& p) {
                 // Row 6 of 15 is selected with the list scrolled to row 4, so the picture shows a
                 // selection in a list that does not start at its first row.
                 p.List().ScrollTo(4);
                 p.List().Select(6);
             },
             {"Alle Ebenen", "Ansichten", "Ausführungsplanung", "Bauantrag", "Dachgeschoss", "Elektroplanung",
              "Entwurf", "Erdgeschoss", "Fassaden", "Kellergeschoss", "Möblierung", "Obergeschoss",
              "Schnitte", "Tragwerk", "Übersicht"})},
        {"palette-disabled", palette([](TestPalette& window, const WindowRef& p) {
             p.List().Select(1);
             window.DisableItems();
         })},
        {"palette-hidden", palette([](TestPalette& window, const WindowRef&) { window.Hide(); })},
        {"dialog-enabled", dialog(DialogId, ArrangeList, [] { WindowRef::Front().List().Select(3); })},
        {"dialog-disabled", dialog(
                                DialogId,
                                [](TestDialog& d) {
                                    // Only the two buttons are disabled; the list keeps its rows
                                    // and stays enabled.
                                    ArrangeList(d);
                                    DG::Button(d, 1).Disable();
                                    DG::Button(d, 2).Disable();
                                },
                                nothing)},
        {"name-dialog-empty", dialog(
                                  NameDialogId, [](TestDialog&) {}, nothing)},
        {"name-dialog-typed", dialog(
                                  NameDialogId, [](TestDialog&) {},
                                  [] { WindowRef::Front().Item(4).TypeText("Fußböden Süd & Nord"); })},
        {"alert-error", alert(CodeAlertId, "-2130312910")},
        {"alert-error-plain", alert(PlainAlertId, "")},
        {"alert-error-long", alert(LongAlertId, "")},
        {"alert-warning", alert(WarningAlertId, "Erdgeschoss")},
        {"alert-information", alert(InformationAlertId, "")},
        {"screen-palette-behind-dialog",
         [](DGPicture& test) {
             const std::unique_ptr<TestPalette> window = test.ShownPalette(Combinations);
             WindowRef::ById(PaletteId).List().Select(2);
             std::vector<WindowModel> screen;
             UserScript script;
             // The accepting click makes the close handler open an alert over the dialog. The
             // second step thus runs with the palette, the dialog and the alert all present,
             // copies them, and only then acknowledges the alert. The third step cancels the
             // dialog.
             script.Then([&] { WindowRef::Front().Item(1).Click(); })
                 .Then([&] {
                     for (const WindowRef& shown : WindowRef::All())
                         screen.push_back(shown.Model());
                     WindowRef::Front().Acknowledge();
                 })
                 .Then([] { WindowRef::Front().Item(2).Click(); });
             TestDialog modal(test.Module(), DialogId);
             ArrangeList(modal);
             modal.onClose = [&](const DG::PanelCloseRequestEvent& ev) {
                 if (ev.IsAccepted())
                     DG::Alert(test.Module(), PlainAlertId, "", "", "", "");
                 // Refuses the accepting request once the alert is answered, so the dialog stays
                 // open, and grants the cancelling one, so the script can end it.
                 return !ev.IsAccepted();
             };
             test.Play(script);
             modal.Invoke();
             return screen;
         }},
        {"screen-empty", [](DGPicture&) { return std::vector<WindowModel>{}; }},
    };
}

class DGPictureState : public DGPicture, public testing::WithParamInterface<PictureCase> {};

TEST_P(DGPictureState, EachWindowInItsMainStatesLooksAsReviewed) {
    const PictureCase& c = GetParam();
    const std::vector<WindowModel> windows = c.state(*this);
    // rfind with start 0 can match at the beginning only, which makes it a test for the prefix.
    const bool screen = std::string(c.name).rfind("screen-", 0) == 0;
    // front() below needs a window. Only a screen may come with none, and it is drawn by the other
    // function.
    ASSERT_TRUE(screen || windows.size() == 1);
    ExpectLikeReviewed(c.name, screen ? DrawScreen(windows) : DrawWindow(windows.front()));
}

INSTANTIATE_TEST_SUITE_P(, DGPictureState, testing::ValuesIn(PictureCases()),
                         TestNames::ByMember<&PictureCase::name>());

// The PNG's pixels, read back by cairo.
class Pixels {
public:
    // The whole PNG is decoded here. `bytes` is only a reference and is read by nothing but Read
    // during this call, so the caller may pass a temporary; a method that used it later could not
    // rely on it. `offset` is already 0, as members are initialised before the body.
    explicit Pixels(const std::vector<std::uint8_t>& png) : bytes(png) {
        image.reset(cairo_image_surface_create_from_png_stream(&Pixels::Read, this));
    }
    int Width() const { return cairo_image_surface_get_width(image.get()); }
    int Height() const { return cairo_image_surface_get_height(image.get()); }
    // cairo returns a surface in an error state rather than null, so this has to be checked before
    // any pixel is read.
    bool Decoded() const { return cairo_surface_status(image.get()) == CAIRO_STATUS_SUCCESS; }
    // "#rrggbb" of the pixel at (x, y); the pictures are opaque.
    std::string At(int x, int y) const {
        // Does not check x and y: they must lie within Width() and Height().
        const unsigned char* data = cairo_image_surface_get_data(image.get());
        const int stride = cairo_image_surface_get_stride(image.get());
        std::uint32_t argb = 0;
        // A pixel takes 4 bytes and holds the colour as one number in the machine's byte order.
        // Rows are `stride` bytes apart, which may be more than 4 times the width. The copy avoids
        // reading the bytes through a pointer of another type.
        std::memcpy(&argb, data + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 4);
        char text[8];
        // The mask drops the top byte, leaving six hex digits; with "#" and the closing zero they
        // fill the 8 characters exactly.
        std::snprintf(text, sizeof text, "#%06x", argb & 0xFFFFFFu);
        return text;
    }
    // The darkest grey level (0 black .. 255 white) in the rectangle.
    int Darkest(int x, int y, int width, int height) const {
        // Starts at white, which is also the answer for an empty rectangle. Characters 3 and 4 of
        // "#rrggbb" are the green part, taken as the grey level: "#3c82e6" counts as 0x82 = 130.
        int darkest = 255;
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                darkest = std::min(darkest, std::stoi(At(column, row).substr(3, 2), nullptr, 16));
        return darkest;
    }

private:
    // cairo calls this repeatedly and expects exactly `length` bytes each time. Asking for more
    // than is left is an error, so a truncated PNG ends up as Decoded() == false.
    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
        auto* self = static_cast<Pixels*>(closure);
        if (self->offset + length > self->bytes.size())
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, self->bytes.data() + self->offset, length);
        self->offset += length;
        return CAIRO_STATUS_SUCCESS;
    }
    struct Destroy {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    const std::vector<std::uint8_t>& bytes;
    std::size_t offset = 0;
    std::unique_ptr<cairo_surface_t, Destroy> image;
};

// The PNG is the window at the scale, and its pixels show the items where they are: a broken rasteriser (a
// blank or a wrongly sized image) cannot pass.
TEST_F(DGPicture, ThePngIsTheWindowAtTheScaleWithItsItemsWhereTheyAre) {
    const std::unique_ptr<TestPalette> palette = ShownPalette(Combinations);
    const WindowRef ref = WindowRef::ById(PaletteId);
    ref.List().Select(2);
    const WindowModel model = ref.Model();
    // 160 + 2 * 1 = 162 wide, and 250 + 2 * 1 + 16 = 268 high.
    const DG::Driver::Extent outer = DG::Driver::FramedSize(model);
    EXPECT_EQ(outer, (DG::Driver::Extent{162, 268})) << "a border of 1 and a palette title bar of 16";

    // 162 * 2.5 = 405 and 268 * 2.5 = 670 are whole numbers, so the expected size involves no
    // rounding.
    const double scale = 2.5;
    const Pixels pixels(DG::Driver::ToPng(DrawWindow(model, {scale})));
    ASSERT_TRUE(pixels.Decoded());
    EXPECT_EQ(pixels.Width(), 405);
    EXPECT_EQ(pixels.Height(), 670);
    // A point of the window in dialog units, from the client area's top left corner, to pixels.
    const auto at = [&](double x, double y) {
        // The client area begins 1 to the right, for the border, and 17 down, for border and title
        // bar. The point (5, 5) becomes int(6 * 2.5) = 15 and int(22 * 2.5) = 55.
        return pixels.At(int((x + 1) * scale), int((y + 17) * scale));
    };
    EXPECT_EQ(pixels.At(int(80 * scale), int(2 * scale)), "#51565d") << "the palette's title bar";
    EXPECT_EQ(at(5, 5), "#ececec") << "the window's background";
    EXPECT_EQ(at(150, 15), "#e4e4e4") << "the list's header";
    // The list begins at 10, its header and each row are 21 high, and another 10 goes to the
    // middle of the row: y = 62 for row 2 and 41 for row 1. x = 150 is near the right end of the
    // 160 wide list, beyond the texts.
    EXPECT_EQ(at(150, 10 + 21 + 21 + 10), "#3c82e6") << "the selected row 2";
    EXPECT_EQ(at(150, 10 + 21 + 10), "#ffffff") << "row 1";
    EXPECT_EQ(at(72, 222), "#fbfbfb") << "the button \"Speichern\"";
    // The button's face is at 251 and must hold something darker than 80. Exact pixels are not
    // asked for, as those of a text depend on the font. The rectangle starts at 71 because the
    // button's left edge is 70 and the border adds 1.
    EXPECT_LT(pixels.Darkest(int(71 * scale), int((17 + 220) * scale), int(78 * scale), int(20 * scale)), 80)
        << "the label of \"Speichern\"";
    EXPECT_LT(pixels.Darkest(int(1 * scale), int((17 + 10 + 21) * scale), int(160 * scale), int(21 * scale)),
              80)
        << "the text of row 1";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // Goes on behind the inserted text. `to` may contain `from`, as it does for the prefixes
    // below, and searching it again would never end. `from` must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Several pictures in one page need ids of their own: the prefix goes before every id and every reference
// to one, and changes nothing else.
TEST_F(DGPicture, AnIdPrefixGoesBeforeEveryIdAndEveryReferenceToOne) {
    const std::unique_ptr<TestPalette> palette = ShownPalette(Combinations);
    const WindowModel model = WindowRef::ById(PaletteId).Model();
    const std::string plain = DrawWindow(model).svg;
    // Makes sure that there is an id to put a prefix on; otherwise the comparisons could pass
    // without testing anything.
    ASSERT_NE(plain.find("<clipPath id=\"clip1\""), std::string::npos) << plain;
    // Builds the expected drawing from the plain one by text replacement: first the ids, then the
    // references to them. Comparing the whole SVG shows that nothing else changed.
    const auto prefixed = [](std::string svg, const std::string& prefix) {
        return ReplaceAll(ReplaceAll(std::move(svg), "id=\"", "id=\"" + prefix), "url(#", "url(#" + prefix);
    };
    EXPECT_EQ(DrawWindow(model, {1.0, "w2-"}).svg, prefixed(plain, "w2-"));
    // The same window twice on one screen, with a prefix that begins with "_" and contains a dot,
    // a digit and a hyphen, all of which are allowed.
    EXPECT_EQ(DrawScreen({model, model}, {1.0, "_p.1-"}).svg,
              prefixed(DrawScreen({model, model}).svg, "_p.1-"));

    // The first begins with a digit. The others begin with a letter and contain a character that
    // is not accepted: a space, a quote, a bracket, a hash sign or a letter beyond ASCII.
    for (const char* bad : {"2w-", "w 2", "w\"2", "w)", "w#", "wä"}) {
        try {
            DrawWindow(model, {1.0, bad});
            // Reached only if the drawing did not throw. The try block is used instead of
            // EXPECT_THROW because the message is checked too.
            ADD_FAILURE() << "drew with the id prefix " << bad;
        } catch (const DG::Driver::PictureError& error) {
            EXPECT_NE(std::string(error.what()).find("must begin with a letter or \"_\""), std::string::npos)
                << error.what();
        }
    }
}

// The largest window the toolkit lays out, with its frame, is drawn at its size at every scale.
TEST_F(DGPicture, TheLargestWindowIsDrawnAtItsSize) {
    const std::unique_ptr<TestPalette> palette = ShownPalette(Combinations);
    const WindowRef ref = WindowRef::ById(PaletteId);
    const DG::Driver::Size size = ref.Model().size;
    // Resize takes the change, so the present size is subtracted from the limit to land on it
    // exactly.
    ref.Resize(Int16(DG::Driver::MaxWindowSide - size.width), Int16(DG::Driver::MaxWindowSide - size.height));
    const WindowModel model = ref.Model();
    // The limit holds for the window without its frame: 4000 + 2 = 4002 and 4000 + 2 + 16 = 4018.
    EXPECT_EQ(DG::Driver::FramedSize(model), (DG::Driver::Extent{4002, 4018}));
    const DG::Driver::Picture picture = DrawWindow(model, {DG::Driver::MaxScale});
    // 8 * 4002 = 32016 and 8 * 4018 = 32144. The scale goes into the picture's width and height
    // alone; the viewBox and the coordinates in it stay in dialog units.
    EXPECT_EQ(picture.width, 32016);
    EXPECT_EQ(picture.height, 32144);
    EXPECT_NE(picture.svg.find("viewBox=\"0 0 4002 4018\""), std::string::npos);
    EXPECT_NE(picture.svg.find("<rect x=\"0\" y=\"0\" width=\"4002\" height=\"4018\""), std::string::npos);
}

TEST_F(DGPicture, RefusesAScaleOutOfRangeAndAFileItCannotWrite) {
    const std::unique_ptr<TestPalette> palette = ShownPalette({});
    const WindowModel model = WindowRef::ById(PaletteId).Model();
    // 0.2 and 8.5 lie just outside the two ends of the range; zero and a negative scale have to be
    // refused with the same message.
    for (const double scale : {0.0, 0.2, 8.5, -1.0}) {
        try {
            DrawWindow(model, {scale});
            ADD_FAILURE() << "drew at scale " << scale;
        } catch (const DG::Driver::PictureError& error) {
            EXPECT_NE(std::string(error.what()).find("must be from 0.25 to 8"), std::string::npos)
                << error.what();
        }
    }
    const DG::Driver::Picture picture = DrawWindow(model);
    // Two different reasons to refuse: here the format is known but the folder does not exist, and
    // below the ending is of a format that is not written.
    EXPECT_THROW(DG::Driver::WritePicture(picture, "/nonexistent-folder/palette.png"),
                 DG::Driver::PictureError);
    EXPECT_THROW(DG::Driver::WritePicture(picture, "palette.gif"), DG::Driver::PictureError);
}

} // namespace
} // namespace DGTest
