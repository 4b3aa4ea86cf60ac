/* Texts in a Windows code page read into UTF-8, by the platform's own tables.
 *
 * The conversion is strict: a byte or a sequence the code page does not define fails the whole
 * text instead of becoming a replacement character, so that a caller never shows wrong letters.
 * A code page the platform does not have fails the same way (CodePageAvailable tells it apart).
 */
#pragma once

#include <string>

namespace zovra::sys {

/* Code pages the readers of outside texts use. */
constexpr unsigned CODE_PAGE_SHIFT_JIS = 932;
constexpr unsigned CODE_PAGE_GBK = 936;
constexpr unsigned CODE_PAGE_KOREAN = 949;
constexpr unsigned CODE_PAGE_THAI = 874;
/* ISO 8859-1 with letters and signs (quotes, dashes, the euro) in 0x80-0x9F. */
constexpr unsigned CODE_PAGE_WESTERN = 1252;
constexpr unsigned CODE_PAGE_EUC_JP = 20932;
constexpr unsigned CODE_PAGE_GB18030 = 54936;
constexpr unsigned CODE_PAGE_UTF8 = 65001;

/* Whether the platform has `codePage`. */
bool CodePageAvailable(unsigned codePage);

/* Appends `length` bytes of `text`, read in `codePage`, to `utf8`; false (and `utf8` as it was)
   when a byte is not defined in it or the platform lacks it. No bytes: true. */
bool AppendCodePageText(unsigned codePage, const char * text, size_t length, std::string * utf8);

}  // namespace zovra::sys
