/* The picture control shown from a real image file: tests/gui/pictureFiles.py makes the source
 * with ImageMagick, runs these tests with SHEETRELAY_PICTURE_FOLDER naming its folder, and then
 * holds what they saved against ImageMagick's own resizing, sampling and cropping of the same
 * files. Run without that folder (as every test of this program is), they are skipped.
 *
 * Saved, each as the picture's client area: "ownSize" (160 x 120 at its own size), "box80x60"
 * (shrunk into 80 x 60), "sampled100x70" (that picture made 100 x 70, the source freed) and
 * "crop_SX_SY" (a 100 x 80 picture with both bars scrolled to SX, SY).
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "gui/controls/picture.h"
#include "gui/core/windowInternal.h"
#include "tests/gui/guiFixture.h"

#include <windows.h>

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::controls::Picture;
using zovra::sys::Box;

namespace {

class PictureFiles : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    const char * named = getenv("SHEETRELAY_PICTURE_FOLDER");
    if (!named || !*named) GTEST_SKIP() << "run by tests/gui/pictureFiles.py, which makes the files";
    folder = named;
    MakeGuiApplication();
    GuiApplication::Initialize(app, true);
    stage = Window::New();
    Window::SetState(stage, StateFlags::nativeDecorations, false);
    Window::borderStyle.Set(stage, BorderStyle::none);
    Window::size.Set(stage, {240, 180});
    ASSERT_TRUE(Window::Create(stage));
    source = zovra::gfx::Bitmap::New();
    eInstance_IncRef(source);
    ASSERT_TRUE(zovra::gfx::Bitmap_Load(source, (folder + "\\source.png").c_str(), nullptr, nullptr));
    ASSERT_EQ(zovra::gfx::Bitmap::Of(source)->width, 160);
    ASSERT_EQ(zovra::gfx::Bitmap::Of(source)->height, 120);
  }
  void TearDown() override {
    if (stage) Window::Destroy(stage, 0);
    if (source) eInstance_DecRef(source);
    GuiFixture::TearDown();
  }
  /* A picture of w x h at (10, 10) of the stage showing the source, created. */
  Instance * Shown(int w, int h, bool bars) {
    Instance * picture = Picture::New();
    Window::parent.Set(picture, stage);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {10}};
    Window::anchor.Set(picture, anchor);
    Window::size.Set(picture, {w, h});
    Window::hasHorzScroll.Set(picture, bars);
    Window::hasVertScroll.Set(picture, bars);
    Picture::bitmapImage.Set(picture, source);
    EXPECT_TRUE(Window::Create(picture));
    return picture;
  }
  /* The picture's client area, as the stage shows it, saved as `name`.png. */
  void Save(Instance * picture, const std::string & name) {
    Instance * display = Window::Of(stage)->display;
    zovra::gfx::Display_Lock(display, true);
    UpdateDisplay(stage);
    zovra::gfx::Display_Unlock(display);
    const auto * w = Window::Of(picture);
    const Box client{w->clientStart.x, w->clientStart.y, w->clientStart.x + w->clientSize.w - 1,
                     w->clientStart.y + w->clientSize.h - 1};
    Instance * bitmap = zovra::gfx::Bitmap::New();
    eInstance_IncRef(bitmap);
    EXPECT_TRUE(Grab(picture, bitmap, &client, true)) << name;
    const std::string file = folder + "\\" + name + ".png";
    DeleteFileA(file.c_str());
    EXPECT_TRUE(zovra::gfx::Bitmap_Save(bitmap, file.c_str(), "png", nullptr)) << name;
    eInstance_DecRef(bitmap);
  }
  std::string folder;
  Instance * stage = nullptr;
  Instance * source = nullptr;
};

TEST_F(PictureFiles, AtItsOwnSize) {
  Instance * picture = Shown(160, 120, false);
  ASSERT_EQ(Window::Of(picture)->clientSize.w, 160);
  ASSERT_EQ(Window::Of(picture)->clientSize.h, 120);
  Save(picture, "ownSize");
}

TEST_F(PictureFiles, ShrunkThenEnlarged) {
  Instance * picture = Shown(80, 60, false);
  Save(picture, "box80x60");
  eInstance_DecRef(source); /* the picture keeps its own copy */
  source = nullptr;
  Window::size.Set(picture, {100, 70});
  ASSERT_EQ(Window::Of(picture)->clientSize.w, 100);
  ASSERT_EQ(Window::Of(picture)->clientSize.h, 70);
  Save(picture, "sampled100x70");
}

TEST_F(PictureFiles, ScrolledWithBothBars) {
  Instance * picture = Shown(100, 80, true);
  for (Point scroll : {Point{0, 0}, Point{13, 7}, Point{1000, 1000}}) {
    Window::scroll.Set(picture, scroll);
    const Point at = Window::Of(picture)->scroll;
    Save(picture, "crop_" + std::to_string(at.x) + "_" + std::to_string(at.y));
  }
}

}  // namespace
