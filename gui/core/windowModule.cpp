/* The window module: its registration in the fixed order, Window's declaration walk, and the
 * constructor and destructor of the window record.
 *
 * The order is the module's own (ORDER window module): defines, DialogResult, MouseButtons,
 * SizeAnchor, BoxItem, Extent, ScrollFlags, BorderBits, WindowBits, BorderStyle,
 * CreationActivationOption, WindowState, ResPtr, HotKeySlot, Window, CommonControl, Percentage,
 * ApplySkin and UnapplySkin, ControllableWindow, WindowControllerInterface, WindowController.
 */
#include "gui/core/window.h"

#include "gui/core/commonControl.h"
#include "gui/core/windowController.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowSkin.h"

namespace zovra::gui {

// Describes Window to the class system in three runs: each data member bound to its Data field by
// pointer to member with its type given by name, then the virtual methods, then the published
// properties and the string hook.
void Window::Describe(ClassBuilder<Window> & c) {
  // The sibling links: WalkChildrenHeld takes next before each visit to step through a parent's
  // children; both are published only for reading further down.
  c.Member("previous", "zovra::gui::Window", &Data::previous);
  c.Member("next", "zovra::gui::Window", &Data::next);
  c.Member("windowFlags", "zovra::gui::WindowBits", &Data::windowFlags);
  c.Member("caption", "char *", &Data::caption);
  c.Member("parent", "zovra::gui::Window", &Data::parent);
  // The child list whose first entry starts WalkChildrenHeld's walk, which Save All and
  // CloseClients go through in this order.
  c.Member("children", "zovra::sys::OldList", &Data::children);
  c.Member("activeChild", "zovra::gui::Window", &Data::activeChild);
  // The client MergeMenus numbers the Window menu from, merges the menu of and hands to
  // OnActivateClient together with the previous client; published read-only.
  c.Member("activeClient", "zovra::gui::Window", &Data::activeClient);
  c.Member("savedActiveChild", "zovra::gui::Window", &Data::savedActiveChild);
  // The window AskToSaveChanges puts its question over; Window::MasterOf is used instead by the
  // save paths.
  c.Member("master", "zovra::gui::Window", &Data::master);
  c.Member("slaves", "zovra::sys::OldList", &Data::slaves);
  c.Member("display", "zovra::gfx::Display", &Data::display);
  c.Member("position", "zovra::sys::Point", &Data::position);
  c.Member("absPosition", "zovra::sys::Point", &Data::absPosition);
  c.Member("clientStart", "zovra::sys::Point", &Data::clientStart);
  c.Member("size", "zovra::sys::Size", &Data::size);
  c.Member("clientSize", "zovra::sys::Size", &Data::clientSize);
  c.Member("scrollArea", "zovra::sys::Size", &Data::scrollArea);
  c.Member("virtualArea", "zovra::sys::Size", &Data::virtualArea);
  c.Member("scroll", "zovra::sys::Point", &Data::scroll);
  c.Member("sbh", "zovra::gui::controls::ScrollBar", &Data::sbh);
  c.Member("sbv", "zovra::gui::controls::ScrollBar", &Data::sbv);
  c.Member("cursor", "zovra::gui::Cursor", &Data::cursor);
  c.Member("state", "zovra::gui::WindowState", &Data::state);
  c.Member("menuBar", "zovra::gui::controls::PopupMenu", &Data::menuBar);
  c.Member("statusBar", "zovra::gui::controls::StatusBar", &Data::statusBar);
  c.Member("minimizeButton", "zovra::gui::controls::Button", &Data::minimizeButton);
  c.Member("maximizeButton", "zovra::gui::controls::Button", &Data::maximizeButton);
  c.Member("closeButton", "zovra::gui::controls::Button", &Data::closeButton);
  // Null means no name: SaveDocument then goes straight to the save dialog, and
  // SetDocumentFileName stores an empty value as null.
  c.Member("fileName", "char *", &Data::fileName);
  c.Member("clientArea", "zovra::sys::Box", &Data::clientArea);
  c.Member("hotKeyValue", "zovra::gui::Key", &Data::hotKeyValue);
  c.Member("hotKeySlot", "zovra::gui::HotKeySlot", &Data::hotKeySlot);
  // MergeMenus enables the frame's Save All item only while this is above zero.
  c.Member("documentCount", "int", &Data::documentCount);
  c.Member("visibleClientCount", "int", &Data::visibleClientCount);
  // On a frame, MergeMenus cleans this menu and rebuilds it; a client's own menu here is merged
  // into it unless that client is minimized.
  c.Member("menu", "zovra::gui::controls::Menu", &Data::menu);
  c.Member("scrollFlags", "zovra::gui::ScrollFlags", &Data::scrollFlags);
  c.Member("id", "int64", &Data::id);
  // The number shown as "Untitled n" by the save dialog and in the close question when there is no
  // file name.
  c.Member("documentID", "int", &Data::documentID);
  c.Member("background", "zovra::gfx::ColorAlpha", &Data::background);
  c.Member("foreground", "zovra::gfx::Color", &Data::foreground);
  c.Member("driverClass", "subclass(zovra::gfx::DisplayDriver)", &Data::driverClass);
  // ListDocuments starts at the active client's cycleItem and follows the links at most
  // cycleList.count steps, stopping on return to the start, so the Window menu counts documents
  // from the active one.
  c.Member("cycleList", "zovra::sys::OldList", &Data::cycleList);
  c.Member("cycleItem", "zovra::sys::OldLink", &Data::cycleItem);
  c.Member("orderList", "zovra::sys::OldList", &Data::orderList);
  c.Member("orderItem", "zovra::sys::OldLink", &Data::orderItem);
  c.Member("modalSlave", "zovra::gui::Window", &Data::modalSlave);
  c.Member("rootWindow", "zovra::gui::Window", &Data::rootWindow);
  c.Member("systemHandle", "void *", &Data::systemHandle);
  // What Window_DoModalEnd answers once the modal loop has ended.
  c.Member("returnCode", "int64", &Data::returnCode);
  c.Member("scrollLineStep", "zovra::sys::Point", &Data::scrollLineStep);
  c.Member("effectiveAnchor", "zovra::gui::Anchor", &Data::effectiveAnchor);
  c.Member("effectiveSizeAnchor", "zovra::gui::SizeAnchor", &Data::effectiveSizeAnchor);
  c.Member("normalAnchor", "zovra::gui::Anchor", &Data::normalAnchor);
  c.Member("normalSizeAnchor", "zovra::gui::SizeAnchor", &Data::normalSizeAnchor);
  c.Member("decorationMinimum", "zovra::sys::Size", &Data::decorationMinimum);
  c.Member("scrolledPosition", "zovra::sys::Point", &Data::scrolledPosition);
  c.Member("windowArea", "zovra::sys::Box", &Data::windowArea);
  c.Member("clipLimit", "zovra::sys::Box *", &Data::clipLimit);
  c.Member("invalidArea", "zovra::gui::Extent", &Data::invalidArea);
  c.Member("paintArea", "zovra::gui::Extent", &Data::paintArea);
  c.Member("overPaintArea", "zovra::gui::Extent", &Data::overPaintArea);
  c.Member("visibleArea", "zovra::gui::Extent", &Data::visibleArea);
  c.Member("scrollBoxes", "zovra::gui::Extent", &Data::scrollBoxes);
  c.Member("pendingScroll", "zovra::sys::Point", &Data::pendingScroll);
  c.Member("staleBack", "zovra::gui::Extent", &Data::staleBack);
  c.Member("hotKeyList", "zovra::sys::OldList", &Data::hotKeyList);
  c.Member("defaultControl", "zovra::gui::Window", &Data::defaultControl);
  c.Member("minClientSize", "zovra::sys::Size", &Data::minClientSize);
  c.Member("maxClientSize", "zovra::sys::Size", &Data::maxClientSize);
  c.Member("caretSize", "int", &Data::caretSize);
  c.Member("caretPosition", "zovra::sys::Point", &Data::caretPosition);
  c.Member("minimizedSlot", "int", &Data::minimizedSlot);
  c.Member("minimizedClientCount", "int", &Data::minimizedClientCount);
  c.Member("clientIndex", "int", &Data::clientIndex);
  c.Member("displayMutex", "zovra::sys::Mutex *", &Data::displayMutex);
  c.Member("previousState", "zovra::gui::WindowState", &Data::previousState);
  // Watch points it at nothing while a save is under way and at fileName again on every way out; a
  // window without one is skipped by Watch.
  c.Member("fileMonitor", "zovra::sys::FileMonitor", &Data::fileMonitor);
  c.Member("assignedFont", "zovra::gfx::FontResource", &Data::assignedFont);
  c.Member("systemFont", "zovra::gfx::FontResource", &Data::systemFont);
  c.Member("usedFont", "zovra::gfx::FontResource", &Data::usedFont);
  c.Member("captionFont", "zovra::gfx::FontResource", &Data::captionFont);
  c.Member("resources", "zovra::sys::OldList", &Data::resources);
  // When set, SaveDocumentAs uses this dialog instead of asking for a new one, holding a reference
  // only while its loop runs.
  c.Member("saveDialog", "zovra::gui::dialogs::FileDialog", &Data::saveDialog);
  c.Member("anchor", "zovra::gui::Anchor", &Data::anchor);
  c.Member("sizeAnchor", "zovra::gui::SizeAnchor", &Data::sizeAnchor);
  c.Member("designerObject", "zovra::com::ObjectInfo *", &Data::designerObject);
  c.Member("scratchExtents", "zovra::gui::Extent *", &Data::scratchExtents);
  c.Member("icon", "zovra::gfx::BitmapResource", &Data::icon);
  c.Member("creationActivation", "zovra::gui::CreationActivationOption", &Data::creationActivation);
  // A plain uint carrying the state bits that are published below one by one, such as mergeMenus,
  // modifiedDocument, created and destroyed.
  c.Member("stateFlags", "uint", &Data::stateFlags);
  c.Member("controller", "zovra::gui::WindowController", &Data::controller);

  // The icon kept in each class's data rather than in the instance.
  c.ClassDataProperty<&ClassData::icon>(classIcon);
  /* Each class's copy of its table without the skin is its own, freed when the skin comes off. */
  c.OwnClassData<&ClassData::unskinned>();

  // The virtual methods; the ones given a second argument (SetWindowArea, IsMouseMoving,
  // IsMouseResizing, IsInside, IsOpaque) carry the body named there.
  c.Virtual(OnCreate);
  c.Virtual(OnDestroy);
  c.Virtual(OnDestroyed);
  c.Virtual(OnClose);
  c.Virtual(OnStateChange);
  c.Virtual(OnPostCreate);
  c.Virtual(OnMoving);
  c.Virtual(OnResizing);
  c.Virtual(OnResize);
  c.Virtual(OnPosition);
  c.Virtual(OnLoadGraphics);
  c.Virtual(OnApplyGraphics);
  c.Virtual(OnUnloadGraphics);
  c.Virtual(OnRedraw);
  c.Virtual(OnActivate);
  // MergeMenus calls this at its end with the new active client and the previous one, on every
  // merge.
  c.Virtual(OnActivateClient);
  c.Virtual(OnKeyDown);
  c.Virtual(OnKeyUp);
  c.Virtual(OnKeyHit);
  c.Virtual(OnSysKeyDown);
  c.Virtual(OnSysKeyUp);
  c.Virtual(OnSysKeyHit);
  c.Virtual(OnMouseOver);
  c.Virtual(OnMouseLeave);
  c.Virtual(OnMouseMove);
  c.Virtual(OnLeftButtonDown);
  c.Virtual(OnLeftButtonUp);
  c.Virtual(OnLeftDoubleClick);
  c.Virtual(OnRightButtonDown);
  c.Virtual(OnRightButtonUp);
  c.Virtual(OnRightDoubleClick);
  c.Virtual(OnMiddleButtonDown);
  c.Virtual(OnMiddleButtonUp);
  c.Virtual(OnMiddleDoubleClick);
  c.Virtual(OnMouseCaptureLost);
  c.Virtual(OnHScroll);
  c.Virtual(OnVScroll);
  c.Virtual(OnDrawOverChildren);
  c.Virtual(OnFileModified);
  // Both save paths call it with the saving state set and take a false answer as a failed write,
  // which leads to the "Save as a different file?" question.
  c.Virtual(OnSaveFile);
  c.Virtual(OnChildAddedOrRemoved);
  c.Virtual(OnChildVisibilityToggled);
  c.Virtual(OnChildResized);
  c.Virtual(GetDecorationsSize);
  c.Virtual(SetWindowMinimum);
  c.Virtual(SetWindowArea, Window_SetWindowArea);
  c.Virtual(ShowDecorations);
  c.Virtual(PreShowDecorations);
  c.Virtual(IsMouseMoving, Window_IsMouseMoving);
  c.Virtual(IsMouseResizing, Window_IsMouseResizing);
  c.Virtual(UpdateNonClient);
  c.Virtual(SetBox);
  c.Virtual(IsInside, Window_IsInside);
  c.Virtual(IsOpaque, Window_IsOpaque);
  c.Virtual(NotifyActivate);
  c.Virtual(NotifyDestroyed);
  // Sent through the master after a successful write from the save dialog, with the new path.
  c.Virtual(NotifySaved);

  // Each property is a setter and getter pair, a Data field stored directly, or a field and one
  // bit for flags; nullptr as the setter makes it readable only, nullptr as the getter
  // (saveDialog) writable only.
  c.Property<Window_SetParent, Window_GetParent>(parent).Category("Layout");
  c.Property<Window_SetMaster, Window_GetMaster>(master).Category("Behavior");
  c.Property<Window_SetCaption, Window_GetCaption>(caption).Category("Appearance").Watchable();
  c.Property<Window_SetHotKey, Window_GetHotKey>(hotKey).Category("Behavior");
  c.Property<Window_SetBackground, Window_GetBackground>(background).Category("Appearance");
  c.Property<Window_SetOpacity, Window_GetOpacity>(opacity).Category("Appearance");
  c.Property<&Data::foreground>(foreground).Category("Appearance");
  c.Property<Window_SetBorderStyle, Window_GetBorderStyle>(borderStyle).Category("Appearance");
  c.Property<&Data::minClientSize>(minClientSize).Category("Layout");
  c.Property<&Data::maxClientSize>(maxClientSize).Category("Layout");
  c.Property<Window_SetHasMaximize, Window_GetHasMaximize>(hasMaximize).Category("Window Style");
  c.Property<Window_SetHasMinimize, Window_GetHasMinimize>(hasMinimize).Category("Window Style");
  // MergeMenus enables the frame's File Close item only when the active client has the hasClose
  // bit.
  c.Property<Window_SetHasClose, Window_GetHasClose>(hasClose).Category("Window Style");
  // Windows with the nonClient bit are never listed in the Window menu.
  c.Property<Window_SetNonClient, Window_GetNonClient>(nonClient).Category("Layout");
  c.Property<Window_SetInactive, Window_GetInactive>(inactive).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::clickThrough>(clickThrough).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::isRemote>(isRemote).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::noCycle>(noCycle).Category("Behavior");
  // The windowFlags modal bit, which Window_Modal and Window_DoModalStart set before running the
  // loop.
  c.Property<&Data::windowFlags, WindowBits::modal>(isModal).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::interim>(interim).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::tabCycle>(tabCycle).Category("Behavior");
  c.Property<Window_SetIsDefault, Window_GetIsDefault>(isDefault).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::drawBehind>(drawBehind).Category("Window Style");
  c.Property<Window_SetHasMenuBar, Window_GetHasMenuBar>(hasMenuBar).Category("Window Style");
  c.Property<Window_SetHasStatusBar, Window_GetHasStatusBar>(hasStatusBar).Category("Window Style");
  c.Property<Window_SetStayOnTop, Window_GetStayOnTop>(stayOnTop).Category("Window Style");
  c.Property<Window_SetMenu, Window_GetMenu>(menu).Category("Window Style");
  c.Property<Window_SetFont, Window_GetFont>(font).Category("Appearance").Watchable().IsSet(Window_FontIsSet);
  c.Property<Window_SetSizeAnchor, Window_GetSizeAnchor>(sizeAnchor).Category("Layout").IsSet(Window_SizeAnchorIsSet);
  c.Property<Window_SetSize, Window_GetSize>(size).Category("Layout").IsSet(Window_SizeIsSet);
  c.Property<Window_SetClientSize, Window_GetClientSize>(clientSize).Category("Layout").IsSet(Window_ClientSizeIsSet);
  c.Property<nullptr, Window_GetInitSize>(initSize);
  c.Property<Window_SetAnchor, Window_GetAnchor>(anchor).Category("Layout").IsSet(Window_AnchorIsSet);
  c.Property<Window_SetPosition, Window_GetPosition>(position).Category("Layout");
  c.Property<Window_SetDisabled, Window_GetDisabled>(disabled).Category("Behavior");
  c.Property<nullptr, Window_GetIsEnabled>(isEnabled);
  c.Property<Window_SetState, Window_GetState>(state).Category("Behavior");
  c.Property<Window_SetVisible, Window_GetVisible>(visible).Category("Behavior");
  // Save All writes children having this bit or a file name, skipping any already destroyed.
  c.Property<&Data::windowFlags, WindowBits::isDocument>(isDocument).Category("Document");
  // Kept in stateFlags rather than windowFlags; MergeMenus merges the active client's and active
  // child's menus into the frame only while the frame has it.
  c.Property<&Data::stateFlags, StateFlags::mergeMenus>(mergeMenus).Category("Window Style");
  c.Property<Window_SetHasHorzScroll, Window_GetHasHorzScroll>(hasHorzScroll).Category("Window Style");
  c.Property<Window_SetHasVertScroll, Window_GetHasVertScroll>(hasVertScroll).Category("Window Style");
  c.Property<Window_SetDontHideScroll, Window_GetDontHideScroll>(dontHideScroll).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::dontScrollVert>(dontScrollVert).Category("Behavior");
  c.Property<&Data::windowFlags, WindowBits::dontScrollHorz>(dontScrollHorz).Category("Behavior");
  c.Property<Window_SetSnapVertScroll, Window_GetSnapVertScroll>(snapVertScroll).Category("Behavior");
  c.Property<Window_SetSnapHorzScroll, Window_GetSnapHorzScroll>(snapHorzScroll).Category("Behavior");
  c.Property<Window_SetScroll, Window_GetScroll>(scroll).Category("Behavior");
  c.Property<&Data::stateFlags, StateFlags::modifyVirtualArea>(modifyVirtualArea).Category("Behavior");
  c.Property<&Data::stateFlags, StateFlags::dontAutoScrollArea>(dontAutoScrollArea).Category("Behavior");
  // The document's file name, read by both save paths, the close question and the file monitor.
  c.Property<Window_SetFileName, Window_GetFileName>(fileName).Category("Document");
  c.Property<&Data::id>(id).Category("Data");
  // When a window gains or loses its name, SetDocumentFileName disables Save for a named window
  // unless this bit is set, and enables it for one left without a name.
  c.Property<&Data::stateFlags, StateFlags::modifiedDocument>(modifiedDocument).Category("Document");
  c.Property<&Data::windowFlags, WindowBits::showInTaskBar>(showInTaskBar).Category("Window Style");
  // Writable only: the dialog SaveDocumentAs prefers over a new one.
  c.Property<Window_SetSaveDialog, nullptr>(saveDialog);
  // IsListed and CloseClients choose clients by this bit; a child without it is never numbered in
  // the Window menu and is passed over by CloseClients.
  c.Property<&Data::windowFlags, WindowBits::isActiveClient>(isActiveClient).Category("Behavior");
  c.Property<&Data::cursor>(cursor).Category("Appearance");
  c.Property<Window_SetName, Window_GetName>(name).Category("Design");
  c.Property<Window_SetDisplayDriver, Window_GetDisplayDriver>(displayDriver).Category("Behavior");
  c.Property<&Data::stateFlags, StateFlags::autoCreate>(autoCreate);
  c.Property<Window_SetScrollArea, Window_GetScrollArea>(scrollArea).Category("Behavior").IsSet(Window_ScrollAreaIsSet);
  c.Property<&Data::stateFlags, StateFlags::is3D>(is3D).Category("Layout");
  c.Property<nullptr, Window_GetFontObject>(fontObject);
  // Fields exposed for reading only, straight from Data or from one bit of stateFlags.
  c.ReadOnly<&Data::clientStart>(clientStart);
  c.ReadOnly<&Data::absPosition>(absPosition);
  c.ReadOnly<&Data::normalAnchor>(normalAnchor);
  c.ReadOnly<&Data::stateFlags, StateFlags::active>(active);
  // A modal loop runs only while created is set and destroyed is not, so a window whose creation
  // failed never enters the loop.
  c.ReadOnly<&Data::stateFlags, StateFlags::created>(created);
  // IsListed drops destroyed windows from the Window menu, and Save All skips them.
  c.ReadOnly<&Data::stateFlags, StateFlags::destroyed>(destroyed);
  c.Property<nullptr, Window_GetFirstSlave>(firstSlave);
  c.Property<nullptr, Window_GetFirstChild>(firstChild);
  c.Property<nullptr, Window_GetLastChild>(lastChild);
  c.ReadOnly<&Data::activeClient>(activeClient);
  c.ReadOnly<&Data::activeChild>(activeChild);
  c.Property<nullptr, Window_GetDisplay>(display);
  c.Property<nullptr, Window_GetDisplaySystem>(displaySystem);
  c.Property<nullptr, Window_GetHorzScroll>(horzScroll);
  c.Property<nullptr, Window_GetVertScroll>(vertScroll);
  c.ReadOnly<&Data::statusBar>(statusBar);
  c.ReadOnly<&Data::rootWindow>(rootWindow);
  // A stateFlags bit that can also be written, unlike the read-only bits above it.
  c.Property<&Data::stateFlags, StateFlags::closing>(closing);
  // Readable only; it is the number "Untitled n" shows.
  c.ReadOnly<&Data::documentID>(documentID);
  c.ReadOnly<&Data::previous>(previous);
  c.ReadOnly<&Data::next>(next);
  c.Property<nullptr, Window_GetNextSlave>(nextSlave);
  c.ReadOnly<&Data::menuBar>(menuBar);
  c.ReadOnly<&Data::sbv>(sbv);
  c.ReadOnly<&Data::sbh>(sbh);
  c.Property<&Data::stateFlags, StateFlags::fullRender>(fullRender);
  c.ReadOnly<&Data::systemHandle>(systemHandle);
  c.ReadOnly<&Data::minimizeButton>(minimizeButton);
  c.ReadOnly<&Data::maximizeButton>(maximizeButton);
  c.ReadOnly<&Data::closeButton>(closeButton);
  c.Property<Window_SetIcon, Window_GetIcon>(icon);
  c.Property<&Data::stateFlags, StateFlags::moveable>(moveable);
  c.Property<&Data::stateFlags, StateFlags::alphaBlend>(alphaBlend);
  c.Property<&Data::stateFlags, StateFlags::useSharedMemory>(useSharedMemory);
  c.Property<&Data::creationActivation>(creationActivation);
  c.Property<&Data::stateFlags, StateFlags::nativeDecorations>(nativeDecorations);
  c.Property<&Data::stateFlags, StateFlags::manageDisplay>(manageDisplay);
  // Kept under the "Deprecated" category and, like caption, marked watchable.
  c.Property<Window_SetText, Window_GetText>(text).Category("Deprecated").Watchable();
  // Getter-only properties opened with privateAccess.
  c.Property<nullptr, Window_GetPrivateIsModal>(_isModal, privateAccess);
  c.Property<nullptr, Window_GetPrivateDisplayDriver>(_displayDriver, privateAccess);
  c.Property<Window_SetController, Window_GetController>(controller);

  // Registers Window_OnGetString as the class's string conversion.
  c.OnGetString(Window_OnGetString);
}

// ok gathers the steps with &=, which does not short-circuit: every step runs even after an
// earlier one failed, and the answer is false when any step failed.
bool RegisterWindowModule(Module * module) {
  // The defines come first, as the order in the opening comment puts them.
  bool ok = PublishWindowDefines(module);
  // DialogResult, MouseButtons and SizeAnchor, in that order.
  ok &= RegisterRuntimeClasses<DialogResultClass, MouseButtonsClass, SizeAnchorClass>(module);
  // Placed between SizeAnchor and ScrollFlags, where the order in the opening comment lists
  // BoxItem and Extent.
  ok &= RegisterExtentClasses(module);
  // Window is registered in this call after the bit and enum types its members and properties
  // name, such as WindowBits, BorderStyle and WindowState, and before CommonControl and
  // Percentage.
  ok &= RegisterRuntimeClasses<ScrollFlagsClass, BorderBitsClass, WindowBits, BorderStyleClass,
                               CreationActivationOptionClass, WindowStateClass, ResPtrClass, HotKeySlotClass, Window,
                               CommonControl, Percentage>(module);
  // The skin functions follow Percentage and come before the controller types, as the order in the
  // opening comment lists ApplySkin and UnapplySkin.
  ok &= PublishSkinFunctions(module);
  // The controller types come last, in this order.
  ok &= RegisterRuntimeClasses<ControllableWindow, WindowControllerInterface, WindowController>(module);
  return ok;
}

}  // namespace zovra::gui
