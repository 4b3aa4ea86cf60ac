/* Received texts read by their object's Specific Character Set (0008,0005), into UTF-8.
 *
 * An archive's answer says in (0008,0005) how its texts are encoded: one set without code
 * extensions (ISO_IR 100 ... ISO_IR 203, ISO_IR 13, ISO_IR 166, ISO_IR 192, GB18030, GBK), or
 * ISO 2022 with escape sequences that switch G0 and G1 within a value (single-byte sets, and
 * JIS X 0208, JIS X 0212, KS X 1001 and GB 2312 as ISO 2022 IR 87, 159, 149, 58). Every set is
 * read by the platform's code page for it (system/codePages.h); ISO_IR 100 without code extensions
 * by the Windows code page that fills its 0x80-0x9F, since archives label such text ISO_IR 100.
 *
 * A text is decoded whole or not at all: a byte its set does not define, an escape sequence we do
 * not know, or a set the platform lacks fails it, so that a name is shown as nothing rather than
 * as wrong letters. An object that declares no set (or ISO_IR 6) keeps the old reading: UTF-8 when
 * the bytes are UTF-8, ISO 8859-1 otherwise, since archives that declare nothing send Latin-1.
 */
#pragma once

#include <string>

namespace zovra::dicom {

/* `bytes`, a value of an object whose (0008,0005) is `specificCharacterSet` (empty when it has
   none; values separated by "\"), as UTF-8 in `utf8`; false, with `utf8` empty, when it cannot be
   decoded. `personName`: the value is a PN, whose "^" and "=" end an ISO 2022 switch, as CR, LF,
   FF and TAB end it in any value. */
bool DecodeReceivedText(const std::string & specificCharacterSet, const std::string & bytes, bool personName,
                        std::string * utf8);

/* The same, empty when it cannot be decoded. */
std::string ReceivedText(const std::string & specificCharacterSet, const std::string & bytes, bool personName);

}  // namespace zovra::dicom
