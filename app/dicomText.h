/* The character set of the texts of one page data set.
 *
 * DICOM's default repertoire is ASCII. Texts that are pure ASCII go as they are and the data set
 * names no character set. When every character has an ISO 8859-1 form, the texts go in ISO 8859-1
 * and the data set says "ISO_IR 100" in (0008,0005); when some character has none, every text
 * goes in UTF-8 and the data set says "ISO_IR 192". One set serves the whole data set, so it is
 * chosen from all its texts before any is added. A text that is not valid UTF-8 is taken to be
 * ISO 8859-1 already (as older settings files hold it).
 *
 * Every text of the queue's data sets passes through here, so that the one rule can be replaced
 * in one place.
 */
#pragma once

#include <string>

namespace zovra::app {

enum class TextCharset { ascii, latin1, utf8 };

/* The set needed for `text`; `sofar` is the set the other texts need. */
TextCharset CharsetFor(const char * text, TextCharset sofar = TextCharset::ascii);
/* The value of (0008,0005) for the set; null for ASCII (the element is left out). */
const char * CharsetTerm(TextCharset charset);
/* `text` (UTF-8, or ISO 8859-1 when not valid UTF-8) in the set; null reads as empty. */
std::string EncodeText(const char * text, TextCharset charset);

}  // namespace zovra::app
