/* The display driver "TestDisplay": the frame-buffer driver's pixels with the capabilities the
 * frame-buffer driver lacks, and a log of what reaches the screen.
 *
 * A direct subclass of DisplayDriver, as the GDI driver is: every pixel operation is the
 * frame-buffer driver's slot, called through its class, so back buffers are the same 888 memory
 * pictures a test reads. On top of them its systems have the `alpha` and `scrolling` flags (a
 * translucent child is blended over what lies below it, scrolled content is moved in the back
 * buffer and only the uncovered strips come back dirty), texts are measured 7 pixels a byte and 10
 * high and are not drawn, and every WriteText, Scroll and Update is appended to the log.
 *
 * A root chooses it by its `displayDriver` ("TestDisplay"); everything else stays on the Test
 * interface driver's "LFB". The log is one per process; ClearTestDisplayLog empties it.
 */
#pragma once

#include <string>
#include <vector>

#include "graphics/displayDriver.h"

namespace zovra::gui::testing {

constexpr const char * testDisplayName = "TestDisplay";
constexpr int testGlyphWidth = 7, testGlyphHeight = 10;

struct TextCall {
  Instance * display;
  int x, y;                 /* as given, in the surface's coordinates */
  int displayX, displayY;   /* the same point in the display (the surface's offset added) */
  std::string text;         /* `len` bytes */
  zovra::gfx::ColorAlpha foreground;
  zovra::sys::Box clip;     /* the surface's clipping box, in its coordinates */
  zovra::gfx::ColorAlpha background; /* behind the text when it is opaque */
  bool opaque;
};
struct UpdateCall {
  Instance * display;
  zovra::sys::Box box;
};
struct ScrollCall {
  Instance * display;
  zovra::sys::Box box; /* display coordinates */
  int x, y;
};

struct TestDisplayLog {
  std::vector<TextCall> texts;
  std::vector<UpdateCall> updates;
  std::vector<ScrollCall> scrolls;
};

TestDisplayLog & TestDisplayCalls();
void ClearTestDisplayLog();

struct TestDisplayDriver : RuntimeClass<TestDisplayDriver> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::drivers::TestDisplayDriver", "zovra::gfx::DisplayDriver",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TestDisplayDriver> & c);
};

bool RegisterTestDisplayDriver(Module * module);

}  // namespace zovra::gui::testing
