/* Keyed captions: the hot-key letter's search and its mark. */
#include "gui/core/keyedText.h"

#include <cstring>

#include "graphics/surface.h"
#include "gui/core/guiApplication.h"
#include "gui/core/scanCodes.h"
#include "gui/core/skin.h"

namespace zovra::gui {

using zovra::gfx::OpaqueColor;
using zovra::gfx::SurfaceData;

namespace {

constexpr int tabMargin = 15;                        /* the part after a tab ends this far from the right edge */
constexpr zovra::gfx::Color textModeMark = 0xFFFF55; /* the hot-key letter on a character-cell display */
constexpr int textModeCell = 8;                      /* pixels of one character cell */

/* ASCII letter case only: captions are UTF-8, whose other bytes must never match a letter. */
char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/* The index of the hot key's letter in text[0, length), or -1. A word start is the text's start
   or a character after a space; each search is tried in turn. */
int FindHotKeyLetter(const char * text, int length, Key hotKey) {
  const Key code = KeyCodeOf(hotKey);
  // The sought character is the key's shifted one when that is a letter, else its plain one; a key
  // 'a' whose shifted character is 'A' seeks 'A'.
  const unsigned char plain = TranslateKey(code, false);
  unsigned char sought = TranslateKey(code, true);
  if (!IsLetter(sought)) sought = plain;
  /* A key that types nothing marks nothing (128 would match inside a UTF-8 sequence). */
  if (sought == 0 || sought == noCharacter) return -1;
  struct Search {
    char wanted;
    bool upper;
    bool wordStart;
  };
  // Searches run in this order: sought, upper-cased, at word starts; then anywhere; then plain,
  // lower-cased, at word starts; then anywhere. With hot key s, "Close" has no word-start S, so
  // the second search returns 3.
  const Search searches[] = {
      {(char)sought, true, true}, {(char)sought, true, false}, {(char)plain, false, true}, {(char)plain, false, false}};
  for (const Search & s : searches) {
    // A plain character may type nothing even when the sought one does; that search is skipped
    // rather than matching a zero or noCharacter byte.
    if ((unsigned char)s.wanted == noCharacter || !s.wanted) continue;
    for (int i = 0; i < length; i++) {
      if (s.wordStart && i > 0 && text[i - 1] != ' ') continue;
      if ((s.upper ? Upper(text[i]) : Lower(text[i])) == s.wanted) return i;
    }
  }
  return -1;
}

}  // namespace

KeyedTextLook CurrentKeyedTextLook() {
  // Zero-initialised, so the colours stay 0 without a skin, and textMode stays false without an
  // application.
  KeyedTextLook look{};
  if (!guiApp) return look;
  const GuiApplication::Data * app = GuiApplication::Of(guiApp);
  look.textMode = app->textMode;
  if (Class * skin = app->currentSkin) {
    look.disabledFront = Skin::disabledFrontColor.Get(skin);
    look.disabledBack = Skin::disabledBackColor.Get(skin);
  }
  return look;
}

void WriteKeyedTextWithLook(const KeyedTextLook & look, Instance * surface, int x, int y, const char * text, Key hotKey,
                            bool disabled) {
  if (!text || !surface) return;
  SurfaceData * s = zovra::gfx::Surface::Of(surface);
  // The caller's opacity is saved so that the transparent drawing below can restore it at the end.
  const bool opacity = s->textOpacity;
  const char * tab = strchr(text, '\t');
  const int length = tab ? (int)(tab - text) : (int)strlen(text);
  const char * after = tab ? tab + 1 : nullptr;
  const int afterLength = after ? (int)strlen(after) : 0;
  int afterWidth = 0;
  if (after) zovra::gfx::Surface_TextExtent(surface, after, afterLength, &afterWidth, nullptr);
  // For example, a surface 200 wide with a shortcut text 40 wide puts it at x 145.
  const int afterX = s->width - afterWidth - tabMargin;

  // In text mode the caption is written in the disabled front colour with no shadow pass. Clearing
  // disabled also keeps the shadow underline from being drawn.
  if (look.textMode) {
    zovra::gfx::Surface_SetForeground(surface, OpaqueColor(look.disabledFront));
    disabled = false;
  }
  // Transparent text lets the front pass overlap the shadow pass without erasing it.
  zovra::gfx::Surface_TextOpacity(surface, false);
  if (disabled) {
    zovra::gfx::Surface_SetForeground(surface, OpaqueColor(look.disabledBack));
    zovra::gfx::Surface_WriteText(surface, x + 1, y + 1, text, length);
    if (after) zovra::gfx::Surface_WriteText(surface, afterX + 1, y + 1, after, afterLength);
    zovra::gfx::Surface_SetForeground(surface, OpaqueColor(look.disabledFront));
  }
  zovra::gfx::Surface_WriteText(surface, x, y, text, length);
  if (after) zovra::gfx::Surface_WriteText(surface, afterX, y, after, afterLength);
  zovra::gfx::Surface_TextOpacity(surface, opacity);

  const int i = FindHotKeyLetter(text, length, hotKey);
  if (i < 0) return;
  int offset = 0, w = 0, h = 0;
  // offset is the width of the bytes before the letter; w and h are the letter's size. With x 5, y
  // 3, offset 20, w 7 and h 12, the underline runs from 25 to 31 on row 14.
  zovra::gfx::Surface_TextExtent(surface, text, i, &offset, nullptr);
  zovra::gfx::Surface_TextExtent(surface, text + i, 1, &w, &h);
  if (look.textMode) {
    zovra::gfx::Surface_SetForeground(surface, OpaqueColor(textModeMark));
    // Character cells are a fixed 8 pixels, so the letter's byte index gives its column. The
    // letter is written again over itself in the mark colour.
    zovra::gfx::Surface_WriteText(surface, x + textModeCell * i, y, text + i, 1);
    return;
  }
  if (disabled) {
    zovra::gfx::Surface_SetForeground(surface, OpaqueColor(look.disabledBack));
    // The shadow underline sits one pixel right and down from the front one, as the shadow text
    // does.
    zovra::gfx::Surface_HLine(surface, x + offset + 1, x + offset + w, y + h);
    zovra::gfx::Surface_SetForeground(surface, OpaqueColor(look.disabledFront));
  }
  zovra::gfx::Surface_HLine(surface, x + offset, x + offset + w - 1, y + h - 1);
}

void WriteKeyedTextDisabled(Instance * surface, int x, int y, const char * text, Key hotKey, bool disabled) {
  // The look is read again on every call, so a skin or mode change applies to the next caption
  // drawn.
  WriteKeyedTextWithLook(CurrentKeyedTextLook(), surface, x, y, text, hotKey, disabled);
}

void WriteKeyedText(Instance * surface, int x, int y, const char * text, Key hotKey) {
  WriteKeyedTextDisabled(surface, x, y, text, hotKey, false);
}

bool RegisterKeyedTextFunctions(Module * module) {
  using zovra::com::AsEntry;
  using zovra::com::PublishFunction;
  bool ok = PublishFunction("zovra::gui::WriteKeyedText",
                            "void zovra::gui::WriteKeyedText(zovra::gfx::Surface surface, int x, int y, char * text, "
                            "zovra::gui::Key hotKey)",
                            AsEntry(WriteKeyedText), module, publicAccess);
  // The second publish comes before `&& ok`, so it is still attempted when the first one fails.
  // The result is true only if both succeed.
  return PublishFunction("zovra::gui::WriteKeyedTextDisabled",
                         "void zovra::gui::WriteKeyedTextDisabled(zovra::gfx::Surface surface, int x, int y, "
                         "char * text, zovra::gui::Key hotKey, bool disabled)",
                         AsEntry(WriteKeyedTextDisabled), module, publicAccess) &&
         ok;
}

}  // namespace zovra::gui
