/* What the window's own files (gui/core/window*.cpp) share: the properties' setters and getters
 * and the default bodies the declaration names (window.h), and the steps of creation, layout,
 * activation, scrolling and painting one file calls in another, each group under the file that
 * defines it. A control, a skin or a driver includes control.h instead (a test holds to that);
 * the core reaches the controls and dialogs it makes through windowControls.h.
 */
#pragma once

#include "gui/core/control.h"
#include "gui/core/scrollBarAction.h"
#include "gui/core/guiApplication.h"

namespace zovra::gui {

/* Properties (windowProperties.cpp). */
void Window_SetParent(Instance * self, Instance * value);
Instance * Window_GetParent(Instance * self);
void Window_SetMaster(Instance * self, Instance * value);
Instance * Window_GetMaster(Instance * self);
void Window_SetCaption(Instance * self, const char * value);
const char * Window_GetCaption(Instance * self);
void Window_SetHotKey(Instance * self, uint32 value);
uint32 Window_GetHotKey(Instance * self);
void Window_SetBackground(Instance * self, uint32 value);
uint32 Window_GetBackground(Instance * self);
void Window_SetDisabled(Instance * self, bool value);
bool Window_GetDisabled(Instance * self);
void Window_SetOpacity(Instance * self, float value);
float Window_GetOpacity(Instance * self);
void Window_SetBorderStyle(Instance * self, BorderStyle value);
BorderStyle Window_GetBorderStyle(Instance * self);
void Window_SetHasMaximize(Instance * self, bool value);
bool Window_GetHasMaximize(Instance * self);
void Window_SetHasMinimize(Instance * self, bool value);
bool Window_GetHasMinimize(Instance * self);
void Window_SetHasClose(Instance * self, bool value);
bool Window_GetHasClose(Instance * self);
void Window_SetNonClient(Instance * self, bool value);
void Window_SetStayOnTop(Instance * self, bool value);
bool Window_GetStayOnTop(Instance * self);
bool Window_GetNonClient(Instance * self);
void Window_SetInactive(Instance * self, bool value);
bool Window_GetInactive(Instance * self);
void Window_SetIsDefault(Instance * self, bool value);
bool Window_GetIsDefault(Instance * self);
void Window_SetHasMenuBar(Instance * self, bool value);
bool Window_GetHasMenuBar(Instance * self);
void Window_SetHasStatusBar(Instance * self, bool value);
bool Window_GetHasStatusBar(Instance * self);
void Window_SetMenu(Instance * self, Instance * value);
Instance * Window_GetMenu(Instance * self);
void Window_SetFont(Instance * self, Instance * value);
Instance * Window_GetFont(Instance * self);
bool Window_FontIsSet(Instance * self);
void Window_SetSizeAnchor(Instance * self, const SizeAnchor * value);
void Window_GetSizeAnchor(Instance * self, SizeAnchor * value);
bool Window_SizeAnchorIsSet(Instance * self);
void Window_SetSize(Instance * self, const Size * value);
void Window_GetSize(Instance * self, Size * value);
bool Window_SizeIsSet(Instance * self);
void Window_SetClientSize(Instance * self, const Size * value);
void Window_GetClientSize(Instance * self, Size * value);
bool Window_ClientSizeIsSet(Instance * self);
void Window_GetInitSize(Instance * self, Size * value);
void Window_SetAnchor(Instance * self, const Anchor * value);
void Window_GetAnchor(Instance * self, Anchor * value);
bool Window_AnchorIsSet(Instance * self);
void Window_SetPosition(Instance * self, const Point * value);
void Window_GetPosition(Instance * self, Point * value);
bool Window_GetIsEnabled(Instance * self);
void Window_SetState(Instance * self, WindowState value);
WindowState Window_GetState(Instance * self);
void Window_SetVisible(Instance * self, bool value);
bool Window_GetVisible(Instance * self);
void Window_SetHasHorzScroll(Instance * self, bool value);
bool Window_GetHasHorzScroll(Instance * self);
void Window_SetHasVertScroll(Instance * self, bool value);
bool Window_GetHasVertScroll(Instance * self);
void Window_SetDontHideScroll(Instance * self, bool value);
bool Window_GetDontHideScroll(Instance * self);
void Window_SetSnapVertScroll(Instance * self, bool value);
bool Window_GetSnapVertScroll(Instance * self);
void Window_SetSnapHorzScroll(Instance * self, bool value);
bool Window_GetSnapHorzScroll(Instance * self);
void Window_SetScroll(Instance * self, const Point * value);
void Window_GetScroll(Instance * self, Point * value);
void Window_SetFileName(Instance * self, const char * value);
const char * Window_GetFileName(Instance * self);
void Window_SetSaveDialog(Instance * self, Instance * value);
void Window_SetName(Instance * self, const char * value);
const char * Window_GetName(Instance * self);
void Window_SetDisplayDriver(Instance * self, const char * value);
const char * Window_GetDisplayDriver(Instance * self);
void Window_SetScrollArea(Instance * self, const Size * value);
void Window_GetScrollArea(Instance * self, Size * value);
bool Window_ScrollAreaIsSet(Instance * self);
void * Window_GetFontObject(Instance * self);
Instance * Window_GetFirstSlave(Instance * self);
Instance * Window_GetFirstChild(Instance * self);
Instance * Window_GetLastChild(Instance * self);
Instance * Window_GetDisplay(Instance * self);
Instance * Window_GetDisplaySystem(Instance * self);
Instance * Window_GetHorzScroll(Instance * self);
Instance * Window_GetVertScroll(Instance * self);
Instance * Window_GetNextSlave(Instance * self);
void Window_SetIcon(Instance * self, Instance * value);
Instance * Window_GetIcon(Instance * self);
void Window_SetText(Instance * self, const char * value);
const char * Window_GetText(Instance * self);
bool Window_GetPrivateIsModal(Instance * self);
Class * Window_GetPrivateDisplayDriver(Instance * self);
void Window_SetController(Instance * self, Instance * value);
Instance * Window_GetController(Instance * self);

/* Default bodies of slots (windowSlots.cpp). */
void Window_SetWindowArea(Instance * self, int * x, int * y, int * w, int * h, int * cw, int * ch);
bool Window_IsMouseMoving(Instance * self, int x, int y, int w, int h);
bool Window_IsMouseResizing(Instance * self, int x, int y, int w, int h, bool * resizeX, bool * resizeY,
                            bool * resizeEndX, bool * resizeEndY);
bool Window_IsInside(Instance * self, int x, int y);
bool Window_IsOpaque(Instance * self);
/* "(Desktop)" for the active designer, else the window's name or "". */
const char * Window_OnGetString(Class * cls, Instance * self, char * tempString, void * fieldData, bool * needClass);

/* Creation and destruction (windowCreation.cpp). */
int NextUntitledNumber(Instance * parent);
bool CloseConfirmation(Instance * self, bool parentClosing);

/* Roots, displays, graphics and resources (windowRoots.cpp). */
bool SetupDisplay(Instance * self);
void UnloadGraphics(Instance * self, bool destroyRootWindows);
bool LoadGraphics(Instance * self, bool thisOnly, bool resetAnchors);
/* A window that is not created, moved where no root draws: what it loaded goes back to the old
   root's display system, and it forgets that root and its clip limit (both its old tree's). */
void LeaveDrawnTree(Instance * self);
void AddResource(Instance * self, Instance * resource);
void RemoveResource(Instance * self, Instance * resource);
void SetScrollLineStep(Instance * self, int stepX, int stepY);
Instance * GetIcon(int iconID);

/* A window without a font of its own follows its parent's (windowRelations.cpp). */
void FollowParentFont(Instance * self);
void StopFollowingParentFont(Instance * self);

/* Relations and values whose setters do more than store (windowRelations.cpp). */
void SetWindowParent(Instance * self, Instance * parent);
/* Out of the parent's lists, with no parent; for the destructor. */
void LeaveParent(Instance * self);
void SetWindowInactive(Instance * self, bool inactive);
void SetWindowFont(Instance * self, Instance * font);
void SetAnchor(Instance * self, const Anchor & anchor);
void NotifyChildResized(Instance * self);
/* True when `ancestor` is `self` or lies on its parent chain. */
bool IsSelfOrAncestor(Instance * ancestor, Instance * self);
/* The controller's `window` property set through the window's `controller` (windowController.cpp). */
void SetWindowController(Instance * self, Instance * controller);

/* Layout (windowLayout.cpp; its placement steps are windowLayout.h's). */
void ResolveAnchors(Instance * self);
void Reposition(Instance * self, bool force, bool processAnchors, bool updateScrollBars, bool thisOnly,
                bool changeRootWindow);
/* States (windowStates.cpp). */
void ApplyStateLayout(Instance * self, WindowState state);
void SetWindowState(Instance * self, WindowState state, bool activate, uint32 mods);
/* Scrolling (windowScrolling.cpp). RefreshScrollBars sets the bars' amounts and visibility, the
   client size they leave and the scroll position kept inside the area; `reposition` lays the
   window out again when a bar appears or goes; the one-argument form resizes the bars and does not
   lay out again. ScrollBarNotify is the NotifyScrolling body of the window's own bars. */
void ShrinkParentArea(Instance * self);
void RefreshScrollBars(Instance * self);
void RefreshScrollBars(Instance * self, bool resizeBars, bool reposition);
void SetScrollPosition(Instance * self, int x, int y);
void SetScrollArea(Instance * self, int width, int height, bool snap);
void ScrollBarNotify(Instance * self, Instance * bar, controls::ScrollBarAction action, int position, uint32 key);
/* The children a window makes for itself (windowSystemChildren.cpp): decoration buttons and
   scroll bars as its flags ask. */
void SetupSystemChildren(Instance * self);
/* The window's menu bar for its `menu`, made and created when missing; destroyed and forgotten. */
void MakeMenuBar(Instance * self);
void DestroyMenuBar(Instance * self);
/* The bar work of the hasMenuBar and hasStatusBar setters. */
void SetWantsMenuBar(Instance * self, bool value);
void SetWantsStatusBar(Instance * self, bool value);
/* Merges the active document's menu into the window's own and lists the documents in its
   "Window" menu, after the active client changed from `previousClient` (windowMenuMerge.cpp). */
void MergeMenus(Instance * self, Instance * previousClient);
/* Moves the focus to (or away from) the window; false when a window vetoed (windowActivation.cpp). */
bool ChangeActivation(Instance * self, bool active, bool activateParents, bool raiseInactive, bool activateSystemWindow,
                      Instance * skipSystemWindow, Instance * previous);
/* Tells the window (and its chain of active children) it gains or loses activation. */
bool NotifyActivation(Instance * self, bool active, Instance * previous, bool * goOn, bool direct);
/* The visible setter's work and the stacking flag's (windowVisibility.cpp). NextClientIndex is the
   lowest clientIndex no other visible client of `parent` holds. */
void ShowWindow(Instance * self, bool visible);
void SetStayOnTop(Instance * self, bool value);
int NextClientIndex(Instance * parent, Instance * self);
/* Activates the client numbered `id` among the visible ones, counted in cycling order from the
   active client; nothing for a number past them (windowVisibility.cpp). */
void ActivateVisibleClient(Instance * self, uint64 id);
/* The arrangements (windowArrange.cpp): the visible clients tiled side by side (vTiled) or one
   above the other (hTiled), or cascaded, from the active child on (nothing without one); the
   minimized clients packed into the lowest slots. */
void TileClients(Instance * self, AnchorValueType type, uint32 mods);
void CascadeClients(Instance * self, uint32 mods);
void PackMinimizedClients(Instance * self, uint32 mods);
/* A changed caption shown: the root's system window and the frames showing it (windowCaption.cpp). */
void UpdateCaption(Instance * self);
/* Length of `text` (`length` bytes) cut to `limit` bytes without splitting a UTF-8 character: a
   cut inside a character (its lead at most three bytes back) drops that character
   (windowCaptionFormat.cpp). */
size_t CutOnCharacter(const char * text, size_t length, size_t limit);
/* Painting (windowPaint.cpp). UpdateDisplay repaints the window's root: the invalid boxes drawn
   front to back into the back buffer, only those copied to the screen. DisplayOffset is where the
   window's corner lies in its root's back buffer; without a system frame it is the offset from
   the root, with one the system client area's. */
void UpdateDisplay(Instance * self);
Point DisplayOffset(Instance * self);
Box WholeDisplay(Instance * display);
/* Paint areas of the tree (`restrict`, display coordinates: only that, no scrolling), then the
   drawing of them, collecting what was drawn in display coordinates when `rendered` is given. */
void ComputePaintAreas(Instance * root, const Extent * restrict);
void RenderWindowTree(Instance * self, Extent * rendered);
/* The window's pixels into `bitmap` (windowExpose.cpp). */
bool Grab(Instance * self, Instance * bitmap, const Box * box, bool decorations);
/* The shown flag down the tree (windowShown.cpp). */
void SetShown(Instance * self, bool shown);
/* The root's icon given to its system window (windowRoots.cpp). */
void SetRootIcon(Instance * self);
/* The pointer's routing (windowMouse.cpp). */
void ConsequentialMouseMove(Instance * self, bool keep);
void AcquireWindowInput(Instance * self, bool state);
void EndMoving(Instance * self);

/* What input routing asks of controls and of steps written elsewhere (windowInputControls.cpp). */
bool IsPopupMenu(Instance * window);
/* True when the menu bar holds the keyboard focus (its `focus` property). */
bool MenuBarHasFocus(Instance * menuBar);
/* One step of a scroll bar, down or up, by the wheel or a key; true when its position changed. */
bool ScrollBarStep(Instance * bar, bool down, bool wheel, Key key);
void ScrollBarSetPosition(Instance * bar, int position);
/* Lets a window moved, sized or scrolled by a drag follow the pointer (desktop coordinates)
   (windowDrag.cpp). */
void DragWindow(Instance * self, int x, int y, bool consequential);
/* Starts moving (or, with `resize`, sizing by the right and bottom edges) the window from the
   keyboard; `warp` puts the pointer on the dragged corner. */
void StartKeyboardMoveSize(Instance * self, bool resize, bool warp);

}  // namespace zovra::gui
