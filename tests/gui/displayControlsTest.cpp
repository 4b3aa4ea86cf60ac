/* The display controls: the progress bar's fill and percentage (any progress and range of the
   uint range), the label's caption source, size, group frame, click and the release of a parent it
   names, and the picture's images: unscaled at its own size, filtered and stretched to another,
   scrolled at full size, and the caller's bitmap read only when set. Pixels are read from the back
   buffer of a root on the "TestDisplay" driver, whose log holds the texts. */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/label.h"
#include "gui/controls/picture.h"
#include "gui/controls/progressBar.h"
#include "tests/gui/paintFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::gfx::Bitmap;

namespace {

constexpr uint rootBackground = 0x123456;

class DisplayControlsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    root = BorderlessRoot(320, 240, rootBackground);
    ASSERT_TRUE(Window::State(root, StateFlags::created));
  }
  void TearDown() override {
    if (root && !Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  /* A control of `cls` at (x, y) of the root, w x h (0: left to the control), created. */
  Instance * Make(Class * cls, int x, int y, int w, int h, bool create = true) {
    Instance * c = eInstance_New(cls);
    Window::parent.Set(c, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(c, anchor);
    if (w || h) Window::size.Set(c, {w, h});
    if (create) {
      EXPECT_TRUE(Window::Create(c));
    }
    return c;
  }
  /* The pixel (x, y) of `w`'s client area as the root's back buffer holds it (alpha dropped). */
  uint ClientPixel(const std::vector<uint> & back, Instance * w, int x, int y) {
    auto * d = Window::Of(w);
    auto * r = Window::Of(root);
    const int bx = d->absPosition.x - r->absPosition.x + d->clientStart.x + x;
    const int by = d->absPosition.y - r->absPosition.y + d->clientStart.y + y;
    return back[(size_t)by * r->size.w + bx] & 0xFFFFFF;
  }
  std::vector<uint> Shown() {
    FullRepaint(root);
    return BackBufferOf(root);
  }
  std::vector<TextCall> TextsOf(Instance * w) {
    std::vector<TextCall> texts;
    for (const TextCall & t : TestDisplayCalls().texts)
      if (!t.text.empty()) texts.push_back(t);
    (void)w;
    return texts;
  }
  Instance * root = nullptr;
};

/* ---- ProgressBar ---- */

/* barEnd = cw * progress / range truncated, at most cw (a full bar past the range); the fill covers
   columns 0..barEnd; "p%" of progress * 100 / range, truncated and saturated, ends at the bar's
   end, in white, centred in height (10 high). Progress 0 still fills one column; range 0 draws
   nothing. */
TEST_F(DisplayControlsTest, TheProgressBarFillsToItsEndAndWritesThePercentThere) {
  Instance * bar = Make(ProgressBar::_class, 10, 10, 204, 24);
  const int cw = Window::Of(bar)->clientSize.w, ch = Window::Of(bar)->clientSize.h;
  ASSERT_EQ(cw, 200); /* the deep border's two pixels each side */
  const struct {
    uint32 progress, range;
    int barEnd;
    const char * text;
  } cases[] = {
      {0, 100, 0, "0%"},
      {50, 100, 100, "50%"},
      {100, 100, 200, "100%"},
      {1, 3, 66, "33%"},
      {150, 100, 200, "150%"},
      {UINT_MAX, 1, 200, "2147483647%"},
      {UINT_MAX, 100, 200, "2147483647%"},
      {UINT_MAX, UINT_MAX, 200, "100%"},
      {1, UINT_MAX, 0, "0%"},
      {UINT_MAX - 1, UINT_MAX, 199, "99%"},
      {42949672, UINT_MAX, 1, "0%"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::to_string(c.progress) + " of " + std::to_string(c.range));
    ProgressBar::range.Set(bar, c.range);
    ProgressBar::progress.Set(bar, c.progress);
    EXPECT_EQ(ProgressBar::progress.Get(bar), c.progress);
    EXPECT_EQ(ProgressBar::range.Get(bar), c.range);
    std::vector<uint> back = Shown();
    for (int x : {0, c.barEnd, c.barEnd + 1, cw - 1})
      if (x < cw) {
        EXPECT_EQ(ClientPixel(back, bar, x, ch / 2), x <= c.barEnd ? 0x0000AAu : 0xE5EAF5u) << "column " << x;
      }
    std::vector<TextCall> texts = TextsOf(bar);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    const int tw = (int)strlen(c.text) * testGlyphWidth;
    EXPECT_EQ(texts[0].x, std::max(0, c.barEnd - tw));
    EXPECT_EQ(texts[0].y, (ch - testGlyphHeight) / 2);
    EXPECT_EQ(texts[0].foreground, 0xFFFFFFFFu);
  }
  ProgressBar::range.Set(bar, 0);
  std::vector<uint> back = Shown();
  EXPECT_EQ(ClientPixel(back, bar, 0, ch / 2), 0xE5EAF5u);
  EXPECT_TRUE(TextsOf(bar).empty());
}

TEST_F(DisplayControlsTest, AProgressBarNotGivenASizeIs80By20) {
  Instance * bar = Make(ProgressBar::_class, 0, 0, 0, 0);
  EXPECT_EQ(Window::Of(bar)->clientSize.w, 80);
  EXPECT_EQ(Window::Of(bar)->clientSize.h, 20);
  EXPECT_EQ(Window::borderStyle.Get(bar), BorderStyle::deep);
  EXPECT_EQ(Window::background.Get(bar), 0xE5EAF5u);
}

TEST_F(DisplayControlsTest, TheBarsEndAndPercentStayInRangeOverTheWholeUintRange) {
  fuzz::Rng rng(fuzz::Seed("ProgressBarValues"));
  const uint32 edges[] = {0, 1, 2, 99, 100, 101, INT_MAX, (uint32)INT_MAX + 1, UINT_MAX - 1, UINT_MAX};
  for (uint64_t i = 0; i < fuzz::Iterations(20000); i++) {
    const uint32 p = rng.OneIn(3) ? edges[rng.Below(10)] : (uint32)rng.Next();
    const uint32 r = rng.OneIn(3) ? edges[rng.Below(10)] : (uint32)rng.Next();
    const int width = (int)rng.Below(5000);
    const int end = ProgressBarEnd(width, p, r);
    const int percent = ProgressBarPercent(p, r);
    ASSERT_GE(end, 0) << p << "/" << r;
    ASSERT_LE(end, width) << p << "/" << r;
    ASSERT_GE(percent, 0) << p << "/" << r;
    if (r && p <= r) {
      ASSERT_LE(percent, 100) << p << "/" << r;
      ASSERT_EQ(end, (int)((double)width * p / r)) << p << "/" << r;
    }
    if (r && p >= r) {
      ASSERT_EQ(end, width) << p << "/" << r;
    }
  }
}

/* ---- Label ---- */

TEST_F(DisplayControlsTest, ALabelWithoutTextShowsTheNamedWindowsCaptionAndFollowsIt) {
  Instance * field = Make(Window::_class, 100, 10, 120, 20);
  Window::caption.Set(field, "Patient name");
  Instance * label = Make(Label::_class, 10, 10, 0, 0, false);
  Label::labeledWindow.Set(label, field);
  ASSERT_TRUE(Window::Create(label));
  EXPECT_EQ(Window::Of(label)->clientSize.w, 12 * testGlyphWidth);
  EXPECT_EQ(Window::Of(label)->clientSize.h, testGlyphHeight);

  Shown();
  std::vector<TextCall> texts = TextsOf(label);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, "Patient name");
  EXPECT_EQ(texts[0].x, 0);
  EXPECT_EQ(texts[0].y, 0);
  const uint enabledColour = texts[0].foreground;

  Window::disabled.Set(field, true);
  Shown();
  texts = TextsOf(label);
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts[0].foreground, enabledColour) << "greyed with the field";
  Window::disabled.Set(field, false);

  Window::text.Set(field, "Name");
  EXPECT_EQ(Window::Of(label)->clientSize.w, 4 * testGlyphWidth);
  Window::caption.Set(label, "Own text");
  EXPECT_EQ(Window::Of(label)->clientSize.w, 8 * testGlyphWidth);
}

TEST_F(DisplayControlsTest, ALabelsAutomaticSize) {
  const struct {
    const char * name;
    const char * text;
    bool named;
    int w, h;         /* asked */
    int wantW, wantH; /* given */
  } cases[] = {
      {"neither text nor named window", nullptr, false, 0, 0, 80, testGlyphHeight},
      {"own text", "Study", false, 0, 0, 5 * testGlyphWidth, testGlyphHeight},
      {"long own text", "Referring physician's name", false, 0, 0, 26 * testGlyphWidth, testGlyphHeight},
      {"named window without a caption", nullptr, true, 0, 0, 80, testGlyphHeight},
      {"both asked", "Study", false, 150, 30, 150, 30},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * label = Make(Label::_class, 0, 0, c.w, c.h, false);
    if (c.text) Window::caption.Set(label, c.text);
    if (c.named) Label::labeledWindow.Set(label, Make(Window::_class, 0, 100, 50, 20));
    ASSERT_TRUE(Window::Create(label));
    EXPECT_EQ(Window::Of(label)->clientSize.w, c.wantW);
    EXPECT_EQ(Window::Of(label)->clientSize.h, c.wantH);
  }
}

/* The group frame: the outer look at (0, 6) (0xE5EAF5 top line), the inner at (1, 7) (0x808080);
   a caption tw wide leaves the top lines open from x + 7 to x + tw + 7. */
TEST_F(DisplayControlsTest, AGroupBoxLeavesAGapForItsCaption) {
  Instance * box = Make(Label::_class, 20, 20, 200, 100, false);
  Label::isGroupBox.Set(box, true);
  Window::caption.Set(box, "Study");
  ASSERT_TRUE(Window::Create(box));
  EXPECT_FALSE(Window::inactive.Get(box));
  const int tw = 5 * testGlyphWidth;
  std::vector<uint> back = Shown();
  EXPECT_EQ(ClientPixel(back, box, 6, 6), 0xE5EAF5u);
  EXPECT_EQ(ClientPixel(back, box, 7, 6), rootBackground);
  EXPECT_EQ(ClientPixel(back, box, tw + 7, 6), rootBackground);
  EXPECT_EQ(ClientPixel(back, box, tw + 8, 6), 0xE5EAF5u);
  /* The inner look's top line at y 7 from x 1, under the outer look's second line from x 1 to 5
     and from its own gap's end on: grey at 6 and 7, open from 8 to tw + 8, white after. */
  EXPECT_EQ(ClientPixel(back, box, 5, 7), 0xFFFFFFu);
  EXPECT_EQ(ClientPixel(back, box, 6, 7), 0x808080u);
  EXPECT_EQ(ClientPixel(back, box, 1 + 6, 7), 0x808080u);
  EXPECT_EQ(ClientPixel(back, box, 1 + 7, 7), rootBackground);
  EXPECT_EQ(ClientPixel(back, box, 1 + tw + 7, 7), rootBackground);
  EXPECT_EQ(ClientPixel(back, box, 1 + tw + 8, 7), 0xFFFFFFu);
  EXPECT_EQ(ClientPixel(back, box, 199, 99), 0x404040u); /* the outer look's last line */
  std::vector<TextCall> texts = TextsOf(box);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, "Study");
  EXPECT_EQ(texts[0].x, 8);

  Window::caption.Set(box, nullptr);
  back = Shown();
  EXPECT_EQ(ClientPixel(back, box, 100, 6), 0xE5EAF5u) << "no caption, no gap";
}

TEST_F(DisplayControlsTest, AClickOnALabelActivatesTheNamedWindow) {
  Instance * field = Make(Window::_class, 100, 10, 120, 20);
  Instance * other = Make(Window::_class, 100, 40, 120, 20);
  Instance * label = Make(Label::_class, 10, 10, 0, 0, false);
  Window::caption.Set(label, "Name");
  Label::labeledWindow.Set(label, field);
  ASSERT_TRUE(Window::Create(label));
  Window_Activate(other);
  ASSERT_TRUE(Window::State(other, StateFlags::active));
  EXPECT_FALSE(Window::OnLeftButtonDown(label, 1, 1, 0));
  EXPECT_TRUE(Window::State(field, StateFlags::active));

  Window_Activate(other);
  Window::disabled.Set(field, true);
  Window::OnLeftButtonDown(label, 1, 1, 0);
  EXPECT_FALSE(Window::State(field, StateFlags::active)) << "a disabled field is not activated";
}

/* A label naming its parent lets it go when destroyed, even while someone else still holds the
   label; one naming a window elsewhere holds it until the label goes. Everything is freed. */
TEST_F(DisplayControlsTest, ALabelNamingItsParentLetsItGo) {
  for (int round = 0; round < 3; round++) {
    const bool parentNamed = round < 2; /* the first round makes the records a first window keeps */
    SCOPED_TRACE(parentNamed ? "parent named" : "sibling named");
    const int before = LivePooledBlocks();
    Instance * group = Make(Window::_class, 0, 0, 200, 100);
    Instance * sibling = Make(Window::_class, 0, 120, 200, 20);
    Instance * label = eInstance_New(Label::_class);
    Window::parent.Set(label, group);
    Label::labeledWindow.Set(label, parentNamed ? group : sibling);
    ASSERT_TRUE(Window::Create(label));
    eInstance_IncRef(label); /* held elsewhere, as a form holds its field captions */
    Window::Destroy(group, 0);
    EXPECT_EQ(Label::Of(label)->labeledWindow, parentNamed ? nullptr : sibling);
    eInstance_DecRef(label);
    Window::Destroy(sibling, 0);
    FullRepaint(root);
    if (round) {
      EXPECT_EQ(LivePooledBlocks(), before);
    }
  }
}

/* ---- Picture ---- */

/* An opaque 888 bitmap w x h whose pixels tell their place. */
Instance * PatternBitmap(int w, int h, uint salt = 0) {
  Instance * b = Bitmap::New();
  EXPECT_TRUE(zovra::gfx::Bitmap_Allocate(b, nullptr, w, h, 0, zovra::gfx::PixelFormat::pixelFormat888, false));
  auto * d = Bitmap::Of(b);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      reinterpret_cast<uint *>(d->picture)[y * d->stride + x] = 0xFF000000u | ((uint)(x * 37 + salt) & 0xFF) << 16 |
                                                                ((uint)(y * 53) & 0xFF) << 8 |
                                                                ((uint)(x * y + 11) & 0xFF);
  eInstance_IncRef(b);
  return b;
}
uint SourcePixel(Instance * b, int x, int y) {
  auto * d = Bitmap::Of(b);
  return reinterpret_cast<uint *>(d->picture)[y * d->stride + x] & 0xFFFFFF;
}
int Channel(uint c, int shift) { return (int)(c >> shift) & 0xFF; }

TEST_F(DisplayControlsTest, APictureAtItsOwnSizeShowsTheBitmapUnscaled) {
  Instance * source = PatternBitmap(90, 70);
  Instance * picture = Make(Picture::_class, 15, 25, 90, 70, false);
  Picture::bitmapImage.Set(picture, source);
  ASSERT_TRUE(Window::Create(picture));
  ASSERT_EQ(Window::Of(picture)->clientSize.w, 90);
  ASSERT_EQ(Window::Of(picture)->clientSize.h, 70);
  std::vector<uint> kept;
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 90; x++) kept.push_back(SourcePixel(source, x, y));
  memset(Bitmap::Of(source)->picture, 0, Bitmap::Of(source)->sizeBytes); /* the caller's bitmap overwritten */
  std::vector<uint> back = Shown();
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 90; x++) ASSERT_EQ(ClientPixel(back, picture, x, y), kept[(size_t)y * 90 + x]) << x << "," << y;
  eInstance_DecRef(source);
}

/* 160 x 120 in an 80 x 60 picture: each pixel the average of its 2 x 2 block (within 1: a box
   filter rounds where ours may truncate). Resized to 100 x 70 that copy is sampled at the end of
   each cell: column i shows ((i + 1) * 80 - 1) / 100 of it. */
TEST_F(DisplayControlsTest, APictureScalesItsBitmapToItsSize) {
  Instance * source = PatternBitmap(160, 120);
  Instance * picture = Make(Picture::_class, 10, 10, 80, 60, false);
  Picture::bitmapImage.Set(picture, source);
  ASSERT_TRUE(Window::Create(picture));
  std::vector<uint> back = Shown();
  std::vector<uint> copy;
  int worst = 0;
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 80; x++) {
      const uint shown = ClientPixel(back, picture, x, y);
      copy.push_back(shown);
      for (int shift : {0, 8, 16}) {
        int sum = 0;
        for (int dy = 0; dy < 2; dy++)
          for (int dx = 0; dx < 2; dx++) sum += Channel(SourcePixel(source, 2 * x + dx, 2 * y + dy), shift);
        worst = std::max(worst, std::abs(Channel(shown, shift) * 4 - sum) / 4 +
                                    (std::abs(Channel(shown, shift) * 4 - sum) % 4 ? 1 : 0));
      }
    }
  EXPECT_LE(worst, 1);

  eInstance_DecRef(source); /* the picture drew its own copy */
  Window::size.Set(picture, {100, 70});
  back = Shown();
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 100; x++) {
      const int sx = ((x + 1) * 80 - 1) / 100, sy = ((y + 1) * 60 - 1) / 70;
      ASSERT_EQ(ClientPixel(back, picture, x, y), copy[(size_t)sy * 80 + sx]) << x << "," << y;
    }
}

/* With both scroll bars the picture shows the bitmap at full size from the scroll position on;
   changing or freeing the caller's bitmap afterwards changes nothing shown. */
TEST_F(DisplayControlsTest, AScrolledPictureShowsACropOfTheBitmap) {
  Instance * source = PatternBitmap(160, 120);
  Instance * picture = Make(Picture::_class, 10, 10, 100, 80, false);
  Window::hasHorzScroll.Set(picture, true);
  Window::hasVertScroll.Set(picture, true);
  Picture::bitmapImage.Set(picture, source);
  ASSERT_TRUE(Window::Create(picture));
  std::vector<uint> kept(160 * 120);
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 160; x++) kept[(size_t)y * 160 + x] = SourcePixel(source, x, y);
  EXPECT_EQ(Window::Of(picture)->scrollArea.w, 160);
  EXPECT_EQ(Window::Of(picture)->scrollArea.h, 120);
  memset(Bitmap::Of(source)->picture, 0, Bitmap::Of(source)->sizeBytes); /* overwritten */
  bool freed = false;
  for (Point scroll : {Point{0, 0}, Point{13, 7}, Point{40, 30}, Point{1000, 1000}}) {
    Window::scroll.Set(picture, scroll);
    const Size client = Window::Of(picture)->clientSize;
    const Point at = Window::Of(picture)->scroll;
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    ASSERT_LE(at.x + client.w, 160);
    ASSERT_LE(at.y + client.h, 120);
    std::vector<uint> back = Shown();
    for (int y = 0; y < client.h; y++)
      for (int x = 0; x < client.w; x++)
        ASSERT_EQ(ClientPixel(back, picture, x, y), kept[(size_t)(at.y + y) * 160 + at.x + x]) << x << "," << y;
    if (!freed) {
      eInstance_DecRef(source);
      freed = true;
    }
  }
}

/* Without any image the picture installs the placeholder, which `image` reads as none; an image
   set shows that image's bitmap. */
TEST_F(DisplayControlsTest, APictureWithoutImageShowsThePlaceholder) {
  Instance * picture = Make(Picture::_class, 10, 10, 0, 0);
  EXPECT_EQ(Picture::image.Get(picture), nullptr);
  auto * d = Picture::Of(picture);
  ASSERT_NE(d->image, nullptr);
  EXPECT_TRUE(d->defaultImage);
  EXPECT_STREQ(zovra::gfx::BitmapResource::Of(d->image)->fileName, picturePlaceholderName);
  Picture::image.Set(picture, nullptr);
  EXPECT_EQ(Picture::image.Get(picture), nullptr);
  EXPECT_EQ(d->drawnBitmap, nullptr) << "nothing shown at first";
  Window::Destroy(picture, 0);
}

/* ---- Reflection ---- */

std::string Text(const char * s) { return s ? s : "(null)"; }

/* Each class's properties in order (name, type, category, accessors), and its
   icon. */
TEST_F(DisplayControlsTest, TheClassesRecordsPropertiesAndIcons) {
  const struct {
    Class * cls;
    const char * icon;
    std::vector<std::string> properties;
  } classes[] = {
      {Label::_class,
       "<:zovra>controls/label.png",
       {"labeledWindow | zovra::gui::Window | Behavior | get set", "isGroupBox | bool | Appearance | get set"}},
      {Picture::_class,
       "<:zovra>mimeTypes/image.png",
       {"image | zovra::gfx::BitmapResource | Appearance | get set", "bitmapImage | zovra::gfx::Bitmap | (null) | set",
        "filter | bool | Appearance | get set", "tint | zovra::gfx::Color | (null) | set"}},
      {ProgressBar::_class,
       "<:zovra>controls/progressBar.png",
       {"progress | uint | Data | get set", "range | uint | Data | get set"}},
  };
  for (const auto & c : classes) {
    ASSERT_NE(c.cls, nullptr);
    SCOPED_TRACE(c.cls->name);
    EXPECT_EQ(c.cls->base, CommonControl::_class);
    EXPECT_STREQ(Window::classIcon.Get(c.cls), c.icon);
    std::vector<std::string> properties;
    for (auto * p = static_cast<Property *>(c.cls->membersAndProperties.first); p; p = p->next) {
      if (!p->isProperty || (!p->Get && !p->Set)) continue;
      std::string accessors = std::string(p->Get ? "get" : "") + (p->Get && p->Set ? " " : "") + (p->Set ? "set" : "");
      properties.push_back(Text(p->name) + " | " + Text(p->dataTypeString) + " | " + Text(p->category) + " | " +
                           accessors);
    }
    EXPECT_EQ(properties, c.properties);
  }
}

/* Construction values the other classes rely on. */
TEST_F(DisplayControlsTest, ConstructionValues) {
  Instance * label = eInstance_New(Label::_class);
  EXPECT_TRUE(Window::inactive.Get(label));
  EXPECT_TRUE(Window::clickThrough.Get(label));
  EXPECT_TRUE(Window::drawBehind.Get(label));
  EXPECT_EQ(Window::opacity.Get(label), 0.0f);
  Instance * picture = eInstance_New(Picture::_class);
  EXPECT_EQ(Picture::Of(picture)->tint, 0xFFFFFFu);
  EXPECT_TRUE(Window::inactive.Get(picture));
  EXPECT_TRUE(Window::drawBehind.Get(picture));
  EXPECT_EQ(Window::background.Get(picture), 0u);
  EXPECT_TRUE(Window::OnKeyHit(picture, 0, 0)) << "the picture handles no keys";
  eInstance_Delete(label);
  eInstance_Delete(picture);
}

}  // namespace
