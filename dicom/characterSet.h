/* The character set of outgoing texts: one choice per object, and its Specific Character Set.
 *
 * An archive reads a text's bytes by the object's (0008,0005), and without one as ASCII. So every
 * object we send chooses once, from all its texts, the set they travel in: plain ASCII needs no
 * declaration; texts whose every character exists in ISO 8859-1 are sent in it and declared
 * "ISO_IR 100"; when some character has no ISO 8859-1 form (Ł, Ω, CJK) the whole object stays
 * UTF-8 and says "ISO_IR 192", so that no letter of a name is ever replaced. The declaration is
 * the object's first element, ahead of every text it governs.
 *
 * Texts come in as UTF-8; one that is not valid UTF-8 is taken to be ISO 8859-1 already (as
 * ConvertToUTF8 reads answers). Every builder of an outgoing data set uses this: the study
 * look-up identifier here, the image queue's Secondary Capture data set.
 */
#pragma once

#include <string>
#include <vector>

#include "object/form/runtime.h"

namespace zovra::dicom {

/* ORDER CharacterSet: the sets an outgoing object's texts travel in. */
enum class CharacterSet { ascii, latin1, utf8 };

/* `text` as valid UTF-8: left alone when it is, read as ISO 8859-1 when it is not. */
std::string TextAsUTF8(const std::string & text);

/* The Specific Character Set term of `set`; null for ASCII (no (0008,0005) is sent). */
const char * CharacterSetTerm(CharacterSet set);

/* The one set that carries every text of `texts` without loss: ISO 8859-1 only for characters of
   its repertoire in DICOM (ASCII and 0xA0-0xFF). */
CharacterSet ChooseCharacterSet(const std::vector<std::string> & texts);

/* `text` in `set`, which must have been chosen with it among the texts. */
std::string EncodeText(const std::string & text, CharacterSet set);

/* Adds (0008,0005) for `set` to `object`, which must hold no element yet; nothing for ASCII. */
void AddSpecificCharacterSet(Instance * object, CharacterSet set);

}  // namespace zovra::dicom
