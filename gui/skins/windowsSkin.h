/* The "Windows" skin: grey raised frames with a gradient caption, drawn by the toolkit itself.
 *
 * WindowsSkin gives the skin's class properties and class-level operations (fonts, scroll-bar
 * sizes, decoration-button and cursor pictures). WindowsSkin_Window replaces Window's decoration
 * slots (size, minimum, client position, painting, zones, non-client children) once the skin is
 * applied; WindowsSkin_Button replaces Button's OnRedraw.
 */
#pragma once

#include "gui/core/skin.h"
#include "gui/core/window.h"

namespace zovra::gui::skins {

struct WindowsSkin : RuntimeClass<WindowsSkin> {
  static constexpr ClassDeclaration declaration{"zovra::gui::skins::WindowsSkin", "zovra::gui::Skin", normalClass,
                                                publicAccess};
  static void Describe(ClassBuilder<WindowsSkin> & c);
};

struct WindowsSkin_Window : RuntimeClass<WindowsSkin_Window> {
  static constexpr ClassDeclaration declaration{"zovra::gui::skins::WindowsSkin_Window", "zovra::gui::Window",
                                                normalClass, publicAccess};
  static void Describe(ClassBuilder<WindowsSkin_Window> & c);
};

struct WindowsSkin_Button : RuntimeClass<WindowsSkin_Button> {
  static constexpr ClassDeclaration declaration{"zovra::gui::skins::WindowsSkin_Button", "zovra::gui::controls::Button",
                                                normalClass, publicAccess};
  static void Describe(ClassBuilder<WindowsSkin_Button> & c);
};

/* The operating system draws the frame: native decorations on a root with a system handle. */
bool HasNativeFrame(Instance * self);
/* Maximized, with a menu bar on the window or up its chain of active clients. */
bool IsMergedWithMenuBar(Instance * self);

/* The decoration bodies of WindowsSkin_Window (windowsSkinFrame.cpp, windowsSkinPaint.cpp). */
void WindowsSkin_GetDecorationsSize(Instance * self, int * w, int * h);
void WindowsSkin_SetWindowMinimum(Instance * self, int * mw, int * mh);
void WindowsSkin_SetWindowArea(Instance * self, int * x, int * y, int * w, int * h, int * cw, int * ch);
bool WindowsSkin_IsMouseMoving(Instance * self, int x, int y, int w, int h);
bool WindowsSkin_IsMouseResizing(Instance * self, int x, int y, int w, int h, bool * resizeX, bool * resizeY,
                                 bool * resizeEndX, bool * resizeEndY);
void WindowsSkin_UpdateNonClient(Instance * self);
void WindowsSkin_ShowDecorations(Instance * self, Instance * captionFont, Instance * surface, const char * caption,
                                 bool active, bool moving);

/* WindowsSkin_Button's drawing (windowsSkinButton.cpp). */
void WindowsSkin_Button_OnRedraw(Instance * self, Instance * surface);

/* The decoration-button pictures, shared by GetBitmap and UpdateNonClient. */
extern const char * const decorationBitmapFiles[4]; /* by SkinBitmap */

/* Registers WindowsSkin, WindowsSkin_Window and WindowsSkin_Button into `module`. */
bool RegisterWindowsSkinModule(Module * module);

}  // namespace zovra::gui::skins
