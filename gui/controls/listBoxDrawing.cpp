/* The list box's painting: the grid, tree lines, rows with their cells, collapse boxes and focus,
 * the drop indicator, and over the header buttons the column-move indicator and the sort arrow.
 * Cells are drawn by their column type's display hook; a type without one shows its text.
 */
#include <algorithm>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/listBoxInternal.h"
#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
#include "object/registry/registry.h"
#include "object/types/dataTypes.h"

namespace zovra::gui::controls {

using namespace listbox;
using namespace zovra::gfx;
using zovra::com::Function;
using zovra::sys::MAX_F_STRING;

namespace {

// Colours carry an opaque alpha in their top byte; headerFills leave it out, so the header-row
// fill ORs 0xFF000000 in before use.
constexpr uint32 paleBlue = 0xFFE5EAF5u, darkGrey = 0xFF555555u, boxGrey = 0xFF878787u, blue = 0xFF5555FFu;
// A header row takes its fill by its depth modulo 8, so deeper nesting cycles: a header row with
// nine ancestors uses the second entry.
constexpr uint32 headerFills[8] = {0xE5EAF5, 0xF0FFFF, 0xFFE4E1, 0xFAF0E6, 0xFFFAF0, 0xE6E6FA, 0xFFF0F5, 0xFFFACD};

// The shape Display casts a type's onDisplay slot to before calling it with the cell's value,
// area, alignment and display flags.
typedef void (*OnDisplayFunction)(Class * _class, const void * data, Instance * surface, int x, int y, int width,
                                  void * fieldData, Alignment alignment, uint32 displayFlags);

// False when there is no application object, so drawing then takes the graphical path.
bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }

bool Has(Instance * list, const BitField & bit) { return ListBox::Bit(list, bit); }
// With collapse on and no tree branches, a 15-pixel gutter on the left holds the collapse boxes;
// tree-branch lists draw them inside the indent instead.
bool Gutter(Instance * list) { return Has(list, ListBoxBits::collapse) && !Has(list, ListBoxBits::treeBranch); }

/* A row's indent as drawn: header-row ancestors count only for a header row. */
int DrawnIndent(Instance * list, Instance * row) {
  // Each counted ancestor adds 20 with tree branches, else 15; a data row whose parent is a header
  // row therefore gets no indent from that parent, while a header row under a header row does.
  const int step = Has(list, ListBoxBits::treeBranch) ? 20 : 15;
  int indent = 0, depth = 0;
  // The walk stops after maxChainSteps ancestors, so a parent chain that loops cannot stall
  // painting.
  for (Instance * p = R(row)->parent; p && depth < maxChainSteps; p = R(p)->parent, depth++)
    if (!R(p)->isHeader || R(row)->isHeader) indent += step;
  // The extra 20 leaves room for the top-level rows' collapse boxes and root line.
  if (Has(list, ListBoxBits::rootCollapse)) indent += 20;
  return indent;
}

// Counts every ancestor, header or not, with the same cap; it only picks a header row's fill
// colour.
int Depth(Instance * row) {
  int depth = 0;
  for (Instance * p = R(row)->parent; p && depth < maxChainSteps; p = R(p)->parent) depth++;
  return depth;
}

/* The width a column takes on screen: its width + 8, the last reaching the right edge with
   fillLastField when that fits or there is no horizontal bar. */
int DrawnWidth(Instance * list, Instance * field) {
  // Example: client width 300, last column at x 100 with width 92 gives 100, widened to 200; with
  // a horizontal bar and width 250, 258 exceeds 200 and is kept so the bar can still reach it.
  const int clientW = Window::Of(list)->clientSize.w;
  int w = F(field)->width + 8;
  if (!F(field)->next && Has(list, ListBoxBits::fillLastField) &&
      (!Window::Of(list)->sbh || w <= clientW - F(field)->x))
    w = clientW - F(field)->x;
  return w;
}

// A temporarily selected row (tempSelected) paints exactly like a selected one.
bool RowSelected(Instance * row) {
  return R(row)->selectedFlag == SelectedFlag::selected || R(row)->selectedFlag == SelectedFlag::tempSelected;
}

/* The value through the type's display hook; without one, its text in the box. */
void Display(Class * type, const void * data, Instance * surface, int x, int y, int width, void * fieldData,
             Alignment alignment, uint32 flags) {
  using zovra::com::onDisplaySlot;
  // A slot still holding the default function counts as no hook, so such types fall back to their
  // text.
  Function hook = zovra::com::StandardBody(type, onDisplaySlot);
  if (hook && hook != reinterpret_cast<Function>(&zovra::com::DefaultFunction)) {
    reinterpret_cast<OnDisplayFunction>(hook)(type, data, surface, x, y, width, fieldData, alignment, flags);
    return;
  }
  // The buffer is cleared first, so a converter that writes nothing yields an empty string and
  // nothing is drawn; strnlen keeps the length within the buffer size.
  char buffer[MAX_F_STRING];
  buffer[0] = '\0';
  bool needClass = false;
  const char * text = zovra::com::CallOnGetString(type, data, buffer, fieldData, &needClass);
  if (text && text[0]) Surface_WriteTextDots(surface, alignment, x, y + 1, width, text, (int)strnlen(text, MAX_F_STRING));
}

// A null resource leaves the surface's current font in place.
void SetFont(Instance * surface, Instance * resource) {
  if (resource) Surface_TextFont(surface, FontResource::Of(resource)->font);
}

// Intersecting with the outer box keeps a cell's clip inside the region the surface allows; a cell
// partly off-screen just clips smaller.
void Clip(Instance * surface, const Box & outer, int left, int top, int right, int bottom) {
  Box box{std::max(left, outer.left), std::max(top, outer.top), std::min(right, outer.right),
          std::min(bottom, outer.bottom)};
  Surface_Clip(surface, &box);
}

// Starting one pixel left of the scrolled origin puts each vertical line on the last pixel before
// a column; with the gutter, x becomes 14 at no scroll.
void Grid(Instance * list, Instance * surface) {
  auto * d = L(list);
  auto * w = Window::Of(list);
  const int cw = w->clientSize.w, ch = w->clientSize.h;
  int x = -w->scroll.x - 1;
  // The pale gutter is filled only when something is shown: a header or at least one row.
  if (Gutter(list) && (Has(list, ListBoxBits::header) || d->rows.first)) {
    x += 15;
    Surface_SetBackground(surface, paleBlue);
    Surface_Area(surface, -w->scroll.x, 0, x, ch - 1);
  }
  Surface_SetForeground(surface, paleBlue);
  int y = HeaderHeight(list);
  // The rowHeight check keeps y advancing, so the loop ends at the client's bottom; each row gets
  // a line on its last pixel.
  for (Instance * row = d->firstRowShown; row && y < ch && d->rowHeight > 0; row = DataRow::GetNextRow(row)) {
    y += d->rowHeight;
    Surface_HLine(surface, x + 1, cw - 1, y - 1);
  }
  bool first = true;
  // No line precedes the first column; each later column gets one at its left edge, down to the
  // last row drawn. Example: gutter, first column width 92 puts the second line at 14 + 100 = 114.
  for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next) {
    if (!first) Surface_VLine(surface, 0, y - 1, x);
    first = false;
    x += DrawnWidth(list, f);
  }
}

// Rows come from the first top-level row on, placed by their index, so rows above the view are
// still walked.
void TreeLines(Instance * list, Instance * surface) {
  auto * d = L(list);
  auto * w = Window::Of(list);
  const int ch = w->clientSize.h, headerH = HeaderHeight(list);
  // A dotted pattern for the branches, reset to solid before returning so later drawing is
  // unaffected.
  Surface_LineStipple(surface, 0x5555);
  Surface_SetForeground(surface, darkGrey);
  for (Instance * row = static_cast<Instance *>(d->rows.first); row; row = DataRow::GetNextRow(row)) {
    const int y = headerH - w->scroll.y + R(row)->index * d->rowHeight;
    // Later rows sit lower, so the first row below the client ends the walk.
    if (y >= ch) break;
    // Rows above the view are skipped unless they have children, whose vertical line may still
    // reach into view.
    if (y + d->rowHeight < 0 && !R(row)->subRows.first) continue;
    const int indent = DrawnIndent(list, row);
    Surface_HLine(surface, indent - 9 - w->scroll.x, indent - w->scroll.x, y + 8);
    // Collapsed or childless rows get only their horizontal stub; an expanded row's line runs down
    // to its last child's visible index.
    if (!R(row)->subRows.first || R(row)->collapsed) continue;
    const int last = DataRow::VisibleIndex(static_cast<Instance *>(R(row)->subRows.last));
    if (last > R(row)->index)
      Surface_VLine(surface, y + 8, y + 8 + (last - R(row)->index) * d->rowHeight, indent + 11 - w->scroll.x);
  }
  // With rootCollapse, one line at x 11 joins the first and last top-level rows.
  if (Has(list, ListBoxBits::rootCollapse) && d->rows.first) {
    const int top = R(static_cast<Instance *>(d->rows.first))->index, bottom = R(static_cast<Instance *>(d->rows.last))->index;
    Surface_VLine(surface, headerH - w->scroll.y + top * d->rowHeight + 8,
                  headerH - w->scroll.y + bottom * d->rowHeight + 8, 11 - w->scroll.x);
  }
  Surface_LineStipple(surface, 0);
}

// A 9-by-9 box, left 16 on tree-branch lists so it sits on the branch line; a horizontal stroke
// makes a minus, and a collapsed row adds the vertical one for a plus.
void CollapseBox(Instance * list, Instance * surface, Instance * row, int y) {
  auto * w = Window::Of(list);
  const int bx = -w->scroll.x + DrawnIndent(list, row) - (Has(list, ListBoxBits::treeBranch) ? 16 : 0);
  const bool header = R(row)->isHeader;
  Surface_SetForeground(surface, header ? boxGrey : 0xFF000000u | w->foreground);
  Surface_SetBackground(surface, header ? paleBlue : 0xFF000000u | w->background);
  Surface_Rectangle(surface, bx + 3, y + 4, bx + 11, y + 12);
  Surface_Area(surface, bx + 4, y + 5, bx + 10, y + 11);
  Surface_HLine(surface, bx + 5, bx + 9, y + 8);
  if (R(row)->collapsed) Surface_VLine(surface, y + 6, y + 10, bx + 7);
}

void Rows(Instance * list, Instance * surface, const Box & outer) {
  auto * d = L(list);
  auto * w = Window::Of(list);
  const int cw = w->clientSize.w, ch = w->clientSize.h, rh = d->rowHeight;
  const bool gutter = Gutter(list), fullRow = Has(list, ListBoxBits::fullRowSelect);
  const bool alwaysEdit = Has(list, ListBoxBits::alwaysEdit), active = Window::State(list, StateFlags::active);
  // With zero opacity the editable-cell fill for an inactive alwaysEdit row is skipped.
  const bool seeThrough = Window::opacity.Get(list) == 0;
  const uint32 windowFg = 0xFF000000u | w->foreground, windowBg = 0xFF000000u | w->background;
  // The list's own selection colours win when nonzero; otherwise the skin's, with the defaults
  // given here.
  const uint32 selectionBg =
      d->selectionColor ? d->selectionColor : 0xFF000000u | CurrentSkinColor(Skin::selectionColor, 0x0A246A);
  const uint32 selectionFg =
      d->selectionText ? d->selectionText : 0xFF000000u | CurrentSkinColor(Skin::selectionText, 0xFFFFFF);
  Instance * font = w->usedFont;
  Instance * bold = d->boldFont ? d->boldFont : font;
  int y = HeaderHeight(list);
  // y advances by one row height per row; rows stop once below the client area.
  for (Instance * row = d->firstRowShown; row && y < ch && rh > 0; row = DataRow::GetNextRow(row), y += rh) {
    auto * r = R(row);
    const int indent = DrawnIndent(list, row);
    // Text starts 3 pixels into the indent, past the gutter; example: gutter, indent 15, no scroll
    // gives 33.
    int textX = indent - w->scroll.x + 3 + (gutter ? 15 : 0);
    const int x0 = gutter ? 15 - w->scroll.x : -w->scroll.x;
    const bool selected = RowSelected(row);
    // With no current row, the first row shown is flagged current for the display hooks.
    const bool current = row == d->currentRow || (!d->currentRow && row == d->firstRowShown);
    uint32 flags = 0;
    flags = (uint32)DataDisplayFlags::header.Set(flags, r->isHeader);
    flags = (uint32)DataDisplayFlags::fullRow.Set(flags, fullRow);
    flags = (uint32)DataDisplayFlags::active.Set(flags, active);
    flags = (uint32)DataDisplayFlags::selected.Set(flags, selected);
    flags = (uint32)DataDisplayFlags::current.Set(flags, current);
    uint32 bg = windowBg, fg = windowFg;
    if (r->isHeader) {
      bg = 0xFF000000u | headerFills[Depth(row) % 8];
      fg = darkGrey;
      Surface_SetBackground(surface, bg);
      Surface_Area(surface, x0, y, cw, y + rh - 1);
    }
    bool highlighted = false;
    // An active list always shows selection colours; an inactive one only with alwaysHL or
    // alwaysEdit plus full-row select, the latter in pale blue and dark grey.
    if (selected) {
      if (active) {
        bg = selectionBg, fg = selectionFg, highlighted = true;
      } else if (Has(list, ListBoxBits::alwaysHL) || (alwaysEdit && fullRow)) {
        bg = alwaysEdit ? paleBlue : selectionBg;
        fg = alwaysEdit ? darkGrey : selectionFg;
        highlighted = true;
      }
    }
    if (highlighted && fullRow) {
      Surface_SetBackground(surface, bg);
      // alwaysEdit leaves the row's last pixel unfilled so the grid line stays visible.
      Surface_Area(surface, x0, y, cw, y + rh - (alwaysEdit ? 2 : 1));
    }
    // The icon is centred in a 20-pixel slot, and the text moves past that slot even when the
    // resource has no bitmap.
    if (r->icon) {
      if (Instance * bitmap = BitmapResource::Of(r->icon)->bitmap) {
        const int bw = Bitmap::Of(bitmap)->width, bh = Bitmap::Of(bitmap)->height;
        Surface_Blit(surface, bitmap, textX + (20 - bw) / 2, y + 2, 0, 0, bw, bh);
      }
      textX += 20;
    }
    // Centres the font in the row, one pixel up; rowHeight 18 and fontHeight 12 give y + 2.
    const int textY = y + (rh - d->fontHeight) / 2 - 1;
    // A none-row shows "(none)" through the String class's display; if that class is not found,
    // nothing is written.
    if (r->noneRow) {
      Clip(surface, outer, textX - 3, y, textX + cw - 4, y + rh - 1);
      SetFont(surface, font);
      Surface_SetForeground(surface, fg);
      Surface_SetBackground(surface, bg);
      if (Class * string = eSystem_FindClass(list->_class->module, "String"))
        Display(string, "(none)", surface, textX, textY, cw - 4, nullptr, Alignment::left,
                (uint32)DataDisplayFlags::firstField.Set(flags, 1));
      Surface_Clip(surface, &outer);
    } else {
      Surface_TextOpacity(surface, false);
      bool first = true;
      for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next) {
        // A header row writes one cell from the text start to the right edge, then leaves the
        // loop.
        int width = r->isHeader ? cw + 3 - textX : DrawnWidth(list, f);
        uint32 cellFlags = flags;
        if (first) {
          cellFlags = (uint32)DataDisplayFlags::firstField.Set(cellFlags, 1);
          // The first cell loses the indent so later columns stay on their boundaries: width 100,
          // indent 15, text at 18 advances 85 to 103, the second column's x plus 3.
          if (!r->isHeader) width -= indent;
        }
        // Without full-row select only the first cell takes the row's highlight colours.
        const bool own = first || fullRow;
        const uint32 cellBg = own ? bg : windowBg, cellFg = own ? fg : windowFg;
        Surface_SetBackground(surface, cellBg);
        Surface_SetForeground(surface, cellFg);
        if (alwaysEdit && !active && selected && F(f)->editable && !seeThrough)
          Surface_Area(surface, textX - 3, y, textX + width - 1, y + rh - 2);
        Clip(surface, outer, textX - 3, y, textX + width - 4, y + rh - 1);
        Instance *cellRow = row, *cellField = f;
        // Copies are passed so the loop's own row and field are left as they are.
        ListBoxCell * cell = FindCell(list, &cellRow, &cellField);
        Class * type = F(f)->dataType;
        // Unset cells, or columns without a type, show only their background.
        if (cell && cell->isSet && type) {
          SetFont(surface, r->isHeader ? bold : font);
          Display(type, CellValue(type, cell), surface, textX, textY, width - 4, F(f)->userData, F(f)->alignment,
                  cellFlags);
        }
        Surface_Clip(surface, &outer);
        textX += width;
        first = false;
        if (r->isHeader) break;
      }
    }
    // Top-level rows of a tree-branch list get a box only with rootCollapse.
    if (Has(list, ListBoxBits::collapse) && r->subRows.first &&
        (r->parent || !Has(list, ListBoxBits::treeBranch) || Has(list, ListBoxBits::rootCollapse)))
      CollapseBox(list, surface, row, y);
    // The dotted focus frame marks the current row only on an active full-row list that is not
    // alwaysEdit.
    if (fullRow && !alwaysEdit && active && row == d->currentRow) {
      Surface_LineStipple(surface, 0x5555);
      Surface_SetForeground(surface, selected ? 0xFF000000u | d->stippleColor : windowFg);
      Surface_Rectangle(surface, 0, y, cw - 1, y + rh - 1);
      Surface_LineStipple(surface, 0);
    }
  }
}

void DropIndicator(Instance * list, Instance * surface) {
  auto * d = L(list);
  if (!d->dragRow || d->dropIndex == -1) return;
  auto * w = Window::Of(list);
  int index = d->dropIndex;
  // In a single-select list, a drop below the current row moves down one: current at 2 and
  // dropIndex 5 draw at index 6's top.
  if (!Has(list, ListBoxBits::multiSelect) && d->currentRow && R(d->currentRow)->index < index) index++;
  const int y = HeaderHeight(list) + index * d->rowHeight - w->scroll.y;
  if (TextMode()) Surface_DrawingChar(surface, 223);
  Surface_SetForeground(surface, blue);
  Surface_HLine(surface, 0, w->clientSize.w - 1, y);
  Surface_HLine(surface, 0, w->clientSize.w - 1, y + 1);
}

/* The triangle of the sort column: apex at 4 ascending, at 10 descending (the figure mirrored
   about y 7). */
void SortArrow(Instance * surface, int ax, bool ascending) {
  // Mirrors about y 7: 4 becomes 10 and 9 becomes 5; the grey left edge and white right edge give
  // a raised look over the base at y(10).
  auto y = [ascending](int v) { return ascending ? v : 14 - v; };
  Surface_SetForeground(surface, 0xFF808080u);
  Surface_DrawLine(surface, ax + 3, y(4), ax, y(9));
  Surface_PutPixel(surface, ax + 1, y(9));
  Surface_PutPixel(surface, ax + 1, y(7));
  Surface_PutPixel(surface, ax + 2, y(5));
  Surface_SetForeground(surface, 0xFFFFFFFFu);
  Surface_DrawLine(surface, ax + 4, y(4), ax + 7, y(9));
  Surface_PutPixel(surface, ax + 6, y(9));
  Surface_PutPixel(surface, ax + 6, y(7));
  Surface_PutPixel(surface, ax + 5, y(5));
  Surface_HLine(surface, ax, ax + 7, y(10));
}

}  // namespace

namespace listbox {

// The drop indicator comes after the clip is restored so it is drawn over every row.
void ListBox_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * w = Window::Of(self);
  Box outer{};
  Surface_GetBox(surface, &outer);
  if (Has(self, ListBoxBits::alwaysEdit) && Has(self, ListBoxBits::fullRowSelect)) Grid(self, surface);
  Surface_SetForeground(surface, 0xFF000000u | w->foreground);
  Surface_TextOpacity(surface, false);
  if (Has(self, ListBoxBits::treeBranch)) TreeLines(self, surface);
  Rows(self, surface, outer);
  Surface_Clip(surface, &outer);
  DropIndicator(self, surface);
}

void ListBox_OnDrawOverChildren(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * d = L(self);
  auto * w = Window::Of(self);
  // Moving a column right, the two blue lines mark the drop column's right edge: x 100 and width
  // 92 put them at 198 and 200.
  if (d->movingField && d->dropField) {
    int x = F(d->dropField)->x;
    if (F(d->movingField)->x < F(d->dropField)->x) x += F(d->dropField)->width + 8;
    x -= w->scroll.x;
    Surface_SetForeground(surface, blue);
    Surface_VLine(surface, 0, d->rowHeight - 1, x - 2);
    Surface_VLine(surface, 0, d->rowHeight - 1, x);
  }
  Instance * field = d->sortField;
  // No arrow without a header, with clearHeader, in text mode, or when the header text leaves
  // under 8 pixels spare.
  if (!field || !Has(self, ListBoxBits::header) || Has(self, ListBoxBits::clearHeader) || TextMode()) return;
  const char * header = F(field)->header;
  int tw = 0, th = 0;
  if (header) Surface_TextExtent(surface, header, (int)strlen(header), &tw, &th);
  const int fw = DrawnWidth(self, field), fx = F(field)->x;
  if (tw >= fw - 8) return;
  int ax;
  switch (F(field)->alignment) {
    // Left alignment puts the arrow 12 past the text, capped 4 short of the column's end: fx 100,
    // tw 40, fw 100 give 152; right alignment puts it before the text, never left of fx + 2.
    case Alignment::center: ax = std::min(fx + tw + 12 + (fw + 8 - tw) / 2, fx + fw - 4); break;
    case Alignment::right: ax = std::max(fx + 2, fx + fw - tw - 20); break;
    default: ax = std::min(fx + tw + 12, fx + fw - 4); break;
  }
  ax -= w->scroll.x;
  Box outer{};
  Surface_GetBox(surface, &outer);
  // Clipping to the sort column's header cell keeps the arrow out of its neighbours.
  Clip(surface, outer, fx - w->scroll.x, 0, fx + fw - 1 - w->scroll.x, d->rowHeight - 1);
  // A sortOrder of 1 draws the ascending figure; any other value the mirrored one.
  SortArrow(surface, ax, F(field)->sortOrder == 1);
  Surface_Clip(surface, &outer);
}

/* New graphics: the line steps, the header buttons' look, and the layout again. */
void ListBox_OnApplyGraphics(Instance * self) {
  auto * d = L(self);
  // Horizontal scrolling steps 8 pixels, vertical one row.
  Window::Of(self)->scrollLineStep = Point{8, d->rowHeight};
  // Header buttons lose their bevel in text mode or with clearHeader; in text mode they also get a
  // fixed background.
  const bool text = TextMode(), bevel = !text && !Has(self, ListBoxBits::clearHeader);
  for (auto * f = static_cast<Instance *>(d->fields.first); f; f = F(f)->next) {
    if (!F(f)->headButton) continue;
    Button::bevel.Set(F(f)->headButton, bevel);
    if (text) Window::background.Set(F(f)->headButton, 0x00AA00);
  }
  if (d->headerFiller) {
    Button::bevel.Set(d->headerFiller, bevel);
    if (text) Window::background.Set(d->headerFiller, 0x00AA00);
  }
  const Size client = Window::Of(self)->clientSize;
  // Resizing to the current size lays the header and rows out again with the new graphics.
  Window::OnResize(self, client.w, client.h);
}

}  // namespace listbox

}  // namespace zovra::gui::controls
